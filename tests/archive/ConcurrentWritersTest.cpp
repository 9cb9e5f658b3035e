// Writers in processes of their own, through the real file system: on Linux, and on Windows
// under Wine.
#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "Spawn.h"
#include "TempDir.h"
#include "WriterRecords.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRecordsEach = 10000;

// Wine 8 puts an append-only handle's write at the end it read just before, not in one step, so
// unlocked appenders lose records there; on Windows itself the system does it in one step.
// Our own writers never append unlocked, which the lock test below shows under Wine too.
#ifndef _WIN32
TEST(ConcurrentWriters, TwoProcessesNeverInterleaveInsideARecord) {
    TempDir dir;
    const std::string path = dir.file("shared.txt");
    // Without the lock, as a foreign appender would: the appends alone must hold.
    Spawned a({WRITER_HELPER, path, "A", std::to_string(kRecordsEach), "nolock"});
    Spawned b({WRITER_HELPER, path, "B", std::to_string(kRecordsEach), "nolock"});
    ASSERT_EQ(a.wait(), 0);
    ASSERT_EQ(b.wait(), 0);

    archive::ArchiveReader reader(path);
    int next[2] = {0, 0};
    int total = 0;
    while (!reader.atEnd()) {
        const archive::Record record = reader.readRecord();
        ASSERT_TRUE(record[0] == "A" || record[0] == "B") << "record " << total;
        const int c = record[0] == "A" ? 0 : 1;
        ASSERT_EQ(record, writerRecord(record[0][0], next[c])) << "record " << total;
        ++next[c];
        ++total;
    }
    EXPECT_EQ(total, 2 * kRecordsEach);
    EXPECT_EQ(next[0], kRecordsEach);
    EXPECT_EQ(next[1], kRecordsEach);
}
#endif

TEST(ConcurrentWriters, LockedWritersInTwoProcessesTakeTurnsAndKeepEveryRecord) {
    TempDir dir;
    const std::string path = dir.file("turns.txt");
    // Each retries until the other lets go, as two users would.
    const auto writeAll = [&](const char* letter) {
        for (int attempt = 0; attempt < 2000; ++attempt) {
            const int code = Spawned({WRITER_HELPER, path, letter, "500"}).wait();
            if (code != 3)
                return code;
        }
        return -1;
    };
    int codes[2] = {-1, -1};
    Spawned first({WRITER_HELPER, path, "A", "500"});
    codes[1] = writeAll("B");
    codes[0] = first.wait();
    ASSERT_EQ(codes[1], 0);
    if (codes[0] == 3)
        codes[0] = writeAll("A");
    ASSERT_EQ(codes[0], 0);
    archive::ArchiveReader reader(path);
    int next[2] = {0, 0};
    while (!reader.atEnd()) {
        const archive::Record record = reader.readRecord();
        const int c = record[0] == "A" ? 0 : 1;
        ASSERT_EQ(record, writerRecord(record[0][0], next[c]));
        ++next[c];
    }
    EXPECT_EQ(next[0], 500);
    EXPECT_EQ(next[1], 500);
}

TEST(ConcurrentWriters, ASecondWriterIsRefusedAtOnceWhileTheFirstHoldsTheArchive) {
    TempDir dir;
    const std::string path = dir.file("held.txt");
    std::string held, after;
    for (int i = 0; i < archive::kRecordsPerDraw; ++i) {
        held += archive::formatRecord(writerRecord('H', i));
        after += archive::formatRecord(writerRecord('A', i));
    }
    {
        archive::ArchiveWriter holder(path);
        holder.append(writerRecord('H', 0));
        EXPECT_EQ(Spawned({WRITER_HELPER, path, "X", "10"}).wait(), 3);
        // In this process too, and readers are never held up by it.
        EXPECT_THROW(archive::ArchiveWriter second(path), archive::Failure);
        EXPECT_EQ(archive::ArchiveReader(path).readRecord(), writerRecord('H', 0));
        for (int i = 1; i < archive::kRecordsPerDraw; ++i)
            holder.append(writerRecord('H', i));
        holder.close();
    }
    EXPECT_EQ(Spawned({WRITER_HELPER, path, "A", "10"}).wait(), 0);
    EXPECT_EQ(readBytes(path), held + after);
}

} // namespace
