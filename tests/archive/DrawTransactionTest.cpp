// The draw transaction and what a later writer does with the side file of one that was
// interrupted: it cuts only what the side file proves to be that draw, keeping a copy; on
// Linux, and on Windows under Wine.
#include "DrawTransaction.h"
#include "ArchiveShape.h"
#include "ArchiveWriter.h"
#include "DrawMark.h"
#include "FilesBeside.h"
#include "Repair.h"
#include "Spawn.h"
#include "TempDir.h"
#include "WriterRecords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <vector>

using archive::ArchiveWriter;
using archive::DrawTransaction;
using archive::Failure;
using archive::FileOps;

namespace {

// The records a writer marked `letter` appends, from the `first`-th on, as bytes.
std::string recordBytes(char letter, int count, int first = 0) {
    std::string bytes;
    for (int i = first; i < first + count; ++i)
        bytes += archive::formatRecord(writerRecord(letter, i));
    return bytes;
}

std::string markOf(const std::string& path) {
    return archive::drawMarkPath(FileOps::native().resolve(path));
}

// A draw entry in a process of its own that dies after `records` records.
void dieInsideADraw(const std::string& path, int records) {
    ASSERT_EQ(Spawned({WRITER_HELPER, path, "D", std::to_string(records), "die"}).wait(), 9);
}

const std::string kOld = recordBytes('A', 10);

TEST(DrawTransaction, AnEntryKilledPartWayIsCutBackByTheNextWriterWithACopyBeside) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    struct Case {
        int records;
        std::string after;            // the archive once the next writer opened it
        std::vector<std::string> cut; // the copies kept beside it
    };
    const std::vector<Case> cases = {
        {0, kOld, {}},
        {1, kOld, {recordBytes('D', 1)}},
        {9, kOld, {recordBytes('D', 9)}},
        // All ten written, killed before the commit: a whole draw, which is kept.
        {10, kOld + recordBytes('D', 10), {}},
    };
    for (const Case& c : cases) {
        writeBytes(path, kOld);
        dieInsideADraw(path, c.records);
        ASSERT_TRUE(std::filesystem::exists(markOf(path))) << c.records;
        EXPECT_EQ(readBytes(path), kOld + recordBytes('D', c.records));
        {
            ArchiveWriter next(path);
            EXPECT_EQ(next.recoveredBytes(), c.cut.empty() ? 0 : (std::int64_t)c.cut[0].size());
        }
        EXPECT_EQ(readBytes(path), c.after) << c.records;
        EXPECT_EQ(takeCopies(path), c.cut) << c.records;
        EXPECT_FALSE(std::filesystem::exists(markOf(path))) << c.records;
    }
}

TEST(DrawTransaction, ASideFileThatProvesNothingCutsNothingUntilRepair) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    const std::string partial = recordBytes('D', 3);
    struct Case {
        const char* name;
        std::function<void()> change; // what happened to the archive after the entry died
        std::string expectedWhy;
    };
    const std::vector<Case> cases = {
        {"the archive replaced by another file with part of a draw",
         [&] {
             writeBytes(path + ".new", kOld + recordBytes('B', 2));
             std::filesystem::rename(path + ".new", path);
         },
         "another file of that name"},
        {"a whole draw appended after the partial one",
         [&] { writeBytes(path, kOld + partial + recordBytes('B', 10)); },
         "the last whole draw ends at byte"},
        {"a byte of the draw before it changed",
         [&] {
             std::string bytes = kOld + partial;
             bytes[kOld.size() - 5] = 'x';
             writeBytes(path, bytes);
         },
         "no longer the ones it recorded"},
        {"the side file made for another archive",
         [&] {
             std::string mark = readBytes(markOf(path));
             writeBytes(markOf(path), mark.substr(0, mark.rfind("archive ")) + "archive " +
                                          dir.file("other.txt"));
         },
         "it was made for"},
        {"the side file cut short", [&] { writeBytes(markOf(path), "drumo draw entry\nlen"); },
         "cannot be read as one"},
    };
    for (const Case& c : cases) {
        writeBytes(path, kOld);
        dieInsideADraw(path, 3);
        c.change();
        const std::string before = readBytes(path);
        try {
            ArchiveWriter next(path);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), Failure::Kind::Interrupted) << c.name;
            EXPECT_NE(std::string(failure.what()).find(c.expectedWhy), std::string::npos)
                << c.name << ": " << failure.what();
        }
        EXPECT_THROW(DrawTransaction{path}, Failure) << c.name;
        EXPECT_EQ(readBytes(path), before) << c.name;
        EXPECT_TRUE(std::filesystem::exists(markOf(path))) << c.name;
        EXPECT_TRUE(takeCopies(path).empty()) << c.name;

        // Repair judges by the records alone, keeps what it cuts, and removes the side file.
        const archive::RepairResult repaired = archive::repairArchive(path);
        EXPECT_TRUE(repaired.sideFileRemoved) << c.name;
        EXPECT_FALSE(std::filesystem::exists(markOf(path))) << c.name;
        const std::vector<std::string> copies = takeCopies(path);
        ASSERT_EQ(copies.size(), 1u) << c.name;
        EXPECT_EQ(readBytes(path) + copies[0], before) << c.name;
        EXPECT_TRUE(archive::readShape(path).whole()) << c.name;
        EXPECT_NO_THROW(DrawTransaction{path}) << c.name;
    }
}

TEST(DrawTransaction, AStaleSideFileOnAnArchiveOfWholeDrawsIsRemovedAndNothingCut) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    writeBytes(path, kOld);
    dieInsideADraw(path, 3);
    // A backup put back over the archive, longer than where the draw began.
    const std::string backup = kOld + recordBytes('B', 70);
    writeBytes(path, backup);
    DrawTransaction draw(path);
    for (int i = 0; i < archive::kRecordsPerDraw; ++i)
        draw.add(writerRecord('E', i));
    EXPECT_TRUE(draw.commit());
    EXPECT_EQ(readBytes(path), backup + recordBytes('E', 10));
    EXPECT_TRUE(takeCopies(path).empty());
    EXPECT_FALSE(std::filesystem::exists(markOf(path)));
}

// A folder where the side file, once made, cannot be removed (another user's, under the
// sticky bit), nor the archive cut.
class StuckSideFile final : public archive::ForwardingFileOps {
public:
    bool removeFile(const std::string& p) override {
        return p.size() > 8 && p.substr(p.size() - 8) == ".drawing"
                   ? false
                   : ForwardingFileOps::removeFile(p);
    }
    bool truncate(int, std::int64_t) override { return false; }
};

TEST(DrawTransaction, ASideFileThatCannotBeRemovedNeverCutsALaterDraw) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    writeBytes(path, kOld);
    StuckSideFile stuck;
    {
        DrawTransaction draw(path, stuck);
        for (int i = 0; i < archive::kRecordsPerDraw; ++i)
            draw.add(writerRecord('E', i));
        EXPECT_FALSE(draw.commit());
    }
    ASSERT_TRUE(std::filesystem::exists(markOf(path)));
    // The next entry cannot make a side file of its own, and fails part-way without being
    // able to cut its part off.
    {
        DrawTransaction draw(path, stuck);
        draw.add(writerRecord('F', 0));
        draw.add(writerRecord('F', 1));
        EXPECT_FALSE(draw.abandon());
    }
    takeCopies(path);
    const std::string left = kOld + recordBytes('E', 10) + recordBytes('F', 2);
    EXPECT_EQ(readBytes(path), left);
    // The side file marks the first draw, which is whole: it proves nothing about the tail.
    EXPECT_THROW(ArchiveWriter{path}, Failure);
    EXPECT_EQ(readBytes(path), left);
}

// Without a side file nothing proves what lies past the last whole draw: an archive cut short,
// put back from a backup, or written by an entry that could not make its side file. Every
// writer refuses it as it stands, through any of its names, and repair mends it.
TEST(DrawTransaction, EveryWriterRefusesATailThatIsNotWholeDrawsUntilRepair) {
    TempDir dir;
    const std::string path = dir.file("a.txt"), other = dir.file("other name.txt");
    const std::string draw = recordBytes('D', 10);
    struct Case {
        const char* name;
        std::string bytes;
        std::string repaired; // the archive once repair mended it
    };
    const std::vector<Case> cases = {
        {"part of a draw", kOld + recordBytes('D', 3), kOld},
        {"a last record without its line end", kOld.substr(0, kOld.size() - 2), kOld},
        {"an open quote", kOld + "\"1\",\"2", kOld},
        {"one record of a draw cut short", kOld + draw.substr(0, draw.size() - 30), kOld},
    };
    for (const Case& c : cases) {
        for (const std::string& name : {path, other}) {
            std::filesystem::remove(other);
            writeBytes(path, c.bytes);
            std::filesystem::create_hard_link(path, other);
            try {
                DrawTransaction entry(name);
                ADD_FAILURE() << c.name << ": the entry went ahead";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.kind(), Failure::Kind::NotWhole) << c.name;
            }
            EXPECT_EQ(readBytes(path), c.bytes) << c.name;
            EXPECT_FALSE(std::filesystem::exists(markOf(name))) << c.name;
        }
        std::filesystem::remove(other);
        const archive::RepairResult repaired = archive::repairArchive(path);
        EXPECT_NE(repaired.outcome, archive::RepairResult::Outcome::NothingToRepair) << c.name;
        EXPECT_EQ(readBytes(path), c.repaired) << c.name;
        takeCopies(path);
        DrawTransaction entry(path);
        for (int i = 0; i < archive::kRecordsPerDraw; ++i)
            entry.add(writerRecord('E', i));
        EXPECT_TRUE(entry.commit());
        EXPECT_EQ(readBytes(path), c.repaired + recordBytes('E', 10)) << c.name;
    }
}

#ifndef _WIN32
// A name so long that its side file's is too long for the system: the entry goes ahead without
// one, and when it is killed, the next writer finds part of a draw that nothing proves. It
// refuses; repair cannot keep a copy beside a name that long either, so it cuts nothing and says
// why. Under a shorter name, repair cuts it and keeps the copy: nothing is lost or shifted.
TEST(DrawTransaction, AnEntryWithoutItsSideFileKilledPartWayIsRefusedThenRepaired) {
    TempDir dir;
    const std::string path = dir.file(std::string(250, 'n') + ".txt");
    const std::string left = kOld + recordBytes('D', 4);
    writeBytes(path, kOld);
    dieInsideADraw(path, 4);
    std::error_code tooLong;
    EXPECT_FALSE(std::filesystem::exists(markOf(path), tooLong));
    EXPECT_EQ(readBytes(path), left);
    try {
        DrawTransaction entry(path);
        ADD_FAILURE() << "the entry went ahead";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), Failure::Kind::NotWhole);
    }
    archive::RepairResult repaired = archive::repairArchive(path);
    EXPECT_EQ(repaired.outcome, archive::RepairResult::Outcome::CannotWrite);
    EXPECT_EQ(repaired.cause, Failure::Cause::NameTooLong);
    EXPECT_EQ(readBytes(path), left);

    const std::string shorter = dir.file("a.txt");
    std::filesystem::rename(path, shorter);
    repaired = archive::repairArchive(shorter);
    EXPECT_EQ(repaired.outcome, archive::RepairResult::Outcome::Cut);
    EXPECT_EQ(readBytes(shorter), kOld);
    EXPECT_EQ(takeCopies(shorter), std::vector<std::string>{recordBytes('D', 4)});
}
#endif

// The side file records the 32 bytes just before where its draw began, and a change to any one
// of them, and to none before them, takes its proof away.
TEST(DrawMark, RecordsAndProvesTheThirtyTwoBytesBeforeItsDraw) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    writeBytes(path, kOld);
    dieInsideADraw(path, 3);
    const std::string mark = readBytes(markOf(path));
    const std::optional<archive::DrawMark> parsed = archive::parseDrawMark(mark);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->length, static_cast<std::int64_t>(kOld.size()));
    EXPECT_EQ(parsed->lastBytes, kOld.substr(kOld.size() - archive::kMarkLastBytes));
    const std::string tail = recordBytes('D', 3);
    for (std::size_t back = 1; back <= 40; ++back) {
        std::string changed = kOld;
        char& byte = changed[kOld.size() - back];
        // Letters and digits only, so that the records read the same.
        if (!std::isalnum(static_cast<unsigned char>(byte)))
            continue;
        byte = byte == '0' ? '1' : std::isdigit(static_cast<unsigned char>(byte)) ? '0' : 'z';
        writeBytes(path, changed + tail);
        writeBytes(markOf(path), mark);
        const bool proved = back > archive::kMarkLastBytes;
        try {
            ArchiveWriter next(path);
            EXPECT_TRUE(proved) << back << " bytes back";
            EXPECT_EQ(next.recoveredBytes(), static_cast<std::int64_t>(tail.size()));
        } catch (const Failure& failure) {
            EXPECT_FALSE(proved) << back << " bytes back";
            EXPECT_EQ(failure.kind(), Failure::Kind::Interrupted);
        }
        EXPECT_EQ(readBytes(path), proved ? changed : changed + tail) << back;
        takeCopies(path);
        std::filesystem::remove(markOf(path));
    }
}

// Somebody appends between our records: nothing of ours can be cut without theirs.
TEST(DrawTransaction, AbandonCutsOnlyWhatItWroteItself) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    for (const bool foreign : {false, true}) {
        writeBytes(path, kOld);
        DrawTransaction draw(path);
        for (int i = 0; i < 3; ++i)
            draw.add(writerRecord('D', i));
        if (foreign) {
            ArchiveWriter other(path, FileOps::native(), ArchiveWriter::Locking::None);
            other.append(writerRecord('X', 0));
        }
        EXPECT_EQ(draw.abandon(), !foreign);
        EXPECT_EQ(readBytes(path),
                  foreign ? kOld + recordBytes('D', 3) + recordBytes('X', 1) : kOld);
        EXPECT_EQ(takeCopies(path),
                  foreign ? std::vector<std::string>{} : std::vector{recordBytes('D', 3)});
        EXPECT_FALSE(std::filesystem::exists(markOf(path)));
    }
}

// An import that replaces the archive between our open and our lock: the lock we got is on the
// old file, so the writer opens the name again.
class ReplacedBeforeTheLock final : public archive::ForwardingFileOps {
public:
    explicit ReplacedBeforeTheLock(std::string path)
        : path_(std::move(path)) {}
    bool tryLock(int h) override {
        if (!replaced_) {
            replaced_ = true;
            writeBytes(path_ + ".new", recordBytes('N', archive::kRecordsPerDraw));
            std::filesystem::rename(path_, path_ + ".old");
            std::filesystem::rename(path_ + ".new", path_);
        }
        return ForwardingFileOps::tryLock(h);
    }

private:
    std::string path_;
    bool replaced_ = false;
};

TEST(DrawTransaction, ALockOnAFileRenamedAwayIsTakenAgainOnTheNewOne) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    writeBytes(path, kOld);
    ReplacedBeforeTheLock ops(path);
    {
        ArchiveWriter writer(path, ops);
        writer.append(writerRecord('W', 0));
        writer.close();
    }
    EXPECT_EQ(readBytes(path + ".old"), kOld);
    EXPECT_EQ(readBytes(path), recordBytes('N', archive::kRecordsPerDraw) + recordBytes('W', 1));
}

} // namespace
