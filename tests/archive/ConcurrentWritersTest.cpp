#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRecordsEach = 10000;

archive::Record recordOf(char writer, int i) {
    // Long enough values that a write split anywhere would show.
    return {std::string(1, writer), std::to_string(i), std::string(40, writer), "\"quoted, too\"",
            std::to_string(i * 7)};
}

TEST(ConcurrentWriters, TwoProcessesNeverInterleaveInsideARecord) {
    TempDir dir;
    const std::string path = dir.file("shared.txt");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);

    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            ::close(go[1]);
            char start;
            if (::read(go[0], &start, 1) != 1)
                ::_exit(3);
            try {
                // Without the lock, as a foreign appender would: the appends alone must hold.
                archive::ArchiveWriter writer(path, archive::FileOps::native(),
                                              archive::ArchiveWriter::Locking::None);
                for (int i = 0; i < kRecordsEach; ++i)
                    writer.append(recordOf(c == 0 ? 'A' : 'B', i));
                writer.close();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "GO", 2), 2); // both start at once
    ::close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    archive::ArchiveReader reader(path);
    int next[2] = {0, 0};
    int total = 0;
    while (!reader.atEnd()) {
        const archive::Record record = reader.readRecord();
        ASSERT_TRUE(record[0] == "A" || record[0] == "B") << "record " << total;
        const int c = record[0] == "A" ? 0 : 1;
        ASSERT_EQ(record, recordOf(record[0][0], next[c])) << "record " << total;
        ++next[c];
        ++total;
    }
    EXPECT_EQ(total, 2 * kRecordsEach);
    EXPECT_EQ(next[0], kRecordsEach);
    EXPECT_EQ(next[1], kRecordsEach);
}

TEST(ConcurrentWriters, ASecondWriterIsRefusedAtOnceWhileTheFirstHoldsTheArchive) {
    TempDir dir;
    const std::string path = dir.file("held.txt");
    int locked[2], release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        archive::ArchiveWriter writer(path);
        writer.append(recordOf('H', 0));
        if (::write(locked[1], "L", 1) != 1)
            ::_exit(3);
        char done;
        const bool released = ::read(release[0], &done, 1) == 1;
        writer.close();
        ::_exit(released ? 0 : 4);
    }
    char ready;
    ASSERT_EQ(::read(locked[0], &ready, 1), 1);

    try {
        archive::ArchiveWriter second(path);
        ADD_FAILURE() << "a second writer got the archive";
    } catch (const archive::Failure& failure) {
        EXPECT_EQ(failure.kind(), archive::Failure::Kind::Busy);
    }
    // Readers are never held up by it.
    EXPECT_EQ(archive::ArchiveReader(path).readRecord(), recordOf('H', 0));

    ASSERT_EQ(::write(release[1], "R", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    archive::ArchiveWriter after(path);
    after.append(recordOf('A', 1));
    after.close();
    EXPECT_EQ(readBytes(path),
              archive::formatRecord(recordOf('H', 0)) + archive::formatRecord(recordOf('A', 1)));
}

} // namespace
#endif
