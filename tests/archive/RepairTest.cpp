// Repair: an archive brought back to whole draws as the reader reads them, and nothing cut
// without its copy kept beside; on Linux, and on Windows under Wine.
#include "Repair.h"
#include "ArchiveShape.h"
#include "ArchiveWriter.h"
#include "DrawMark.h"
#include "FilesBeside.h"
#include "TempDir.h"
#include "WriterRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

using archive::FileOps;
using archive::RepairResult;
using Outcome = archive::RepairResult::Outcome;

namespace {

std::string recordBytes(char letter, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += archive::formatRecord(writerRecord(letter, i));
    return bytes;
}

const std::string kOld = recordBytes('A', 10);

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A disk that fails one step of keeping the copy of a cut.
class FailingCopy final : public archive::ForwardingFileOps {
public:
    enum class Step { Create, Write, Sync };
    explicit FailingCopy(Step step)
        : step_(step) {}
    int createNew(const std::string& p) override {
        const int h = step_ == Step::Create && isCopy(p) ? -1 : ForwardingFileOps::createNew(p);
        if (h >= 0 && isCopy(p))
            copy_ = h;
        return h;
    }
    std::int64_t write(int h, const char* d, std::size_t n) override {
        return step_ == Step::Write && h == copy_ ? -1 : ForwardingFileOps::write(h, d, n);
    }
    bool sync(int h) override {
        return step_ == Step::Sync && h == copy_ ? false : ForwardingFileOps::sync(h);
    }

private:
    static bool isCopy(const std::string& p) { return p.find(".cut-") != std::string::npos; }
    Step step_;
    int copy_ = -1;
};

// Whatever step of keeping the copy fails, nothing is cut and no copy is left half made.
TEST(Repair, NothingIsCutWhenItsCopyCannotBeKept) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    const std::string bytes = kOld + recordBytes('D', 3);
    for (const auto step :
         {FailingCopy::Step::Create, FailingCopy::Step::Write, FailingCopy::Step::Sync}) {
        writeBytes(path, bytes);
        FailingCopy disk(step);
        const RepairResult result = archive::repairArchive(path, disk);
        EXPECT_EQ(result.outcome, Outcome::CannotWrite) << static_cast<int>(step);
        EXPECT_EQ(readBytes(path), bytes) << static_cast<int>(step);
        EXPECT_TRUE(takeCopies(path).empty()) << static_cast<int>(step);
        EXPECT_TRUE(result.copy.empty());
    }
}

// A side file of an interrupted entry that proves nothing is removed once the archive is whole;
// one that cannot be removed is said to be left, not removed.
TEST(Repair, SaysWhetherTheSideFileThatProvedNothingWasRemoved) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    const std::string mark = archive::drawMarkPath(FileOps::native().resolve(path));
    class StuckSideFile final : public archive::ForwardingFileOps {
    public:
        bool removeFile(const std::string& p) override {
            return endsWith(p, ".drawing") ? false : ForwardingFileOps::removeFile(p);
        }
    };
    for (const bool stuck : {false, true}) {
        writeBytes(path, kOld + recordBytes('D', 3));
        writeBytes(mark, "drumo draw entry\nlength 0\n");
        StuckSideFile stuckOps;
        FileOps& ops = stuck ? static_cast<FileOps&>(stuckOps) : FileOps::native();
        const RepairResult result = archive::repairArchive(path, ops);
        EXPECT_EQ(result.outcome, Outcome::Cut) << stuck;
        EXPECT_TRUE(result.sideFileRemoved.has_value()) << stuck;
        EXPECT_EQ(result.sideFileLeft, stuck);
        EXPECT_EQ(std::filesystem::exists(mark), stuck);
        EXPECT_EQ(readBytes(path), kOld);
        takeCopies(path);
    }
}

// A name with no archive but a finished import beside it: the import is the only copy, and
// repair puts it in place; with neither, repair makes no file.
TEST(Repair, PutsAFinishedImportInThePlaceOfAMissingArchive) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    const std::string finished = archive::finishedImportPath(FileOps::native().resolve(path));
    writeBytes(finished, kOld + recordBytes('B', 10));
    const RepairResult result = archive::repairArchive(path);
    EXPECT_EQ(result.outcome, Outcome::NothingToRepair) << result.detail;
    EXPECT_EQ(result.restoredImport, finished);
    EXPECT_EQ(readBytes(path), kOld + recordBytes('B', 10));
    EXPECT_FALSE(std::filesystem::exists(finished));

    std::filesystem::remove(path);
    EXPECT_EQ(archive::repairArchive(path).outcome, Outcome::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Every cut of the last two draws of an archive: repair leaves whole draws, and what it cut,
// appended back, gives the file it started from.
TEST(Repair, EveryCutOfTheLastTwoDrawsIsMendedAndKept) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    std::string full;
    std::vector<std::size_t> drawEnds;
    for (int d = 0; d < 3; ++d) {
        for (int w = 0; w < archive::kRecordsPerDraw; ++w)
            full += archive::formatRecord(
                {std::to_string(d * 50 + w * 5 + 1), "\"q\"", "", "90", std::to_string(w + 1)});
        drawEnds.push_back(full.size());
    }
    const std::size_t firstDraw = drawEnds[0];
    for (std::size_t cut = firstDraw; cut <= full.size(); ++cut) {
        const std::string bytes = full.substr(0, cut);
        writeBytes(path, bytes);
        const archive::RepairResult result = archive::repairArchive(path);
        ASSERT_NE(result.outcome, archive::RepairResult::Outcome::CannotWrite) << result.detail;
        const std::string after = readBytes(path);
        const archive::ArchiveShape shape = archive::readShape(path);
        EXPECT_TRUE(shape.whole()) << "cut at " << cut << ": " << shape.problem;
        const std::vector<std::string> copies = takeCopies(path);
        switch (result.outcome) {
        case archive::RepairResult::Outcome::NothingToRepair:
            EXPECT_EQ(after, bytes) << cut;
            break;
        case archive::RepairResult::Outcome::AddedLineEnd:
            EXPECT_EQ(after, bytes + "\r\n") << cut;
            break;
        default:
            ASSERT_EQ(copies.size(), 1u) << cut;
            EXPECT_EQ(after + copies[0], bytes) << cut;
        }
        // Every draw whose records are all there stays, even one that lacks only its line end.
        std::uint64_t expected = 0;
        for (const std::size_t end : drawEnds)
            expected += cut + 2 >= end;
        EXPECT_EQ(shape.draws(), expected) << cut;
        EXPECT_EQ(result.draws, expected) << cut;
    }
}

} // namespace
