// The import of the public history into an archive: only what is new, all or nothing, and the
// archive kept its user's file; on Linux, and on Windows under Wine.
#include "HistoryImport.h"
#include "ArchiveShape.h"
#include "ArchiveWriter.h"
#include "DrawTransaction.h"
#include "LetteredHistory.h"
#include "Spawn.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using archive::ImportRequest;
using archive::ImportResult;
using Outcome = archive::ImportResult::Outcome;

namespace {

// The archive the import writes for those draws.
std::string archiveOf(const std::string& letters) {
    TempDir dir;
    writeBytes(dir.file("h.txt"), letteredHistory(letters));
    ImportRequest request{dir.file("h.txt"), dir.file("a.txt"), "", true, {}};
    EXPECT_EQ(archive::importHistory(request).outcome, Outcome::Imported);
    return readBytes(dir.file("a.txt"));
}

const std::string kTyped = archive::formatRecord({"1", "2", "3", "4", "5"});

TEST(HistoryImport, AppendsOnlyTheDrawsAfterTheArchivesLast) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    std::string typedDraw;
    for (int w = 0; w < 10; ++w)
        typedDraw += kTyped;
    struct Case {
        const char* name;
        std::string archive; // before, as bytes; "-" for none
        std::string history; // letters
        bool all;
        std::string since;
        Outcome outcome;
        std::size_t draws; // appended
        std::string after; // the archive after
    };
    const std::vector<Case> cases = {
        {"no archive", "-", "ABC", false, "", Outcome::Imported, 3, archiveOf("ABC")},
        {"an empty archive", "", "ABC", false, "", Outcome::Imported, 3, archiveOf("ABC")},
        {"the same history again", archiveOf("ABC"), "ABC", false, "", Outcome::NothingNew, 0,
         archiveOf("ABC")},
        {"a newer history", archiveOf("ABC"), "ABCDE", false, "", Outcome::Imported, 2,
         archiveOf("ABCDE")},
        {"an older one", archiveOf("ABCDE"), "ABC", false, "", Outcome::NotFound, 0,
         archiveOf("ABCDE")},
        {"a draw typed by hand last", archiveOf("ABC") + typedDraw, "ABCD", false, "",
         Outcome::NotFound, 0, archiveOf("ABC") + typedDraw},
        {"--all after it", archiveOf("ABC") + typedDraw, "ABCD", true, "", Outcome::Imported, 4,
         archiveOf("ABC") + typedDraw + archiveOf("ABCD")},
        {"typed draws first", typedDraw + archiveOf("AB"), "ABC", false, "", Outcome::Imported, 1,
         typedDraw + archiveOf("ABC")},
        // The archive was started with --since: the rest follows with the same date.
        {"--since with it", archiveOf("CD"), "ABCDE", false, "2020/01/04", Outcome::Imported, 1,
         archiveOf("CDE")},
        {"--since after the archive's last draw", archiveOf("CD"), "ABCDE", false, "2020/01/06",
         Outcome::NotFound, 0, archiveOf("CD")},
        {"--since and --all", archiveOf("CD"), "ABCDE", true, "2020/01/05", Outcome::Imported, 2,
         archiveOf("CD") + archiveOf("DE")},
        // A history whose draws repeat: the match that explains the most of the archive.
        {"a repeating history, archive its start", archiveOf("ABAB"), "ABABABC", false, "",
         Outcome::Imported, 3, archiveOf("ABABABC")},
        {"a repeating history, archive longer", archiveOf("ABABAB"), "ABABABC", false, "",
         Outcome::Imported, 1, archiveOf("ABABABC")},
        {"a repeating history, no telling where", archiveOf("AB"), "XABAB", false, "",
         Outcome::Ambiguous, 0, archiveOf("AB")},
    };
    for (const Case& c : cases) {
        writeBytes(h, letteredHistory(c.history));
        std::filesystem::remove(a);
        if (c.archive != "-")
            writeBytes(a, c.archive);
        const ImportResult result = archive::importHistory(ImportRequest{h, a, c.since, c.all, {}});
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.detail;
        EXPECT_EQ(result.draws, c.draws) << c.name;
        EXPECT_EQ(readBytes(a), c.after) << c.name;
        EXPECT_FALSE(std::filesystem::exists(a + ".importing")) << c.name;
    }
}

TEST(HistoryImport, TakesOnlyAnArchiveThatEndsWithAWholeDrawAsTheReaderReadsIt) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, letteredHistory("AB"));
    const std::string draw = archiveOf("A");
    const std::string last = archive::formatRecord({"46", "47", "48", "49", "50"});
    struct Case {
        const char* name;
        std::string archive;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        // The quote is left open, and the line end is part of the value.
        {"an open quote before the line end",
         draw.substr(0, draw.size() - last.size()) + "\"46\",\"47\",\"48\",\"49\",\"50\r\n",
         Outcome::PartialTail},
        {"a last record without its line end", draw.substr(0, draw.size() - 2),
         Outcome::PartialTail},
        {"part of a draw", draw + kTyped, Outcome::PartialTail},
        {"a lone CR ending the last record", draw.substr(0, draw.size() - 1), Outcome::Imported},
    };
    for (const Case& c : cases) {
        writeBytes(a, c.archive);
        const ImportResult result = archive::importHistory(ImportRequest{h, a, "", false, {}});
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.detail;
        if (c.outcome != Outcome::Imported) {
            EXPECT_EQ(readBytes(a), c.archive) << c.name;
            continue;
        }
        EXPECT_EQ(result.draws, 1u) << c.name;
        const archive::ArchiveShape shape = archive::readShape(a);
        EXPECT_TRUE(shape.whole()) << c.name;
        EXPECT_EQ(shape.records, 20u) << c.name;
        EXPECT_EQ(readBytes(a), c.archive + archiveOf("AB").substr(draw.size())) << c.name;
    }
}

TEST(HistoryImport, AFailedImportLeavesNoNewFileBehind) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    for (const std::string& text :
         {letteredHistory("A") + "2020/13/01\tBA\t1\t2\t3\t4\t5\n", std::string()}) {
        writeBytes(h, text);
        const ImportResult result = archive::importHistory(ImportRequest{h, a, "", false, {}});
        EXPECT_NE(result.outcome, Outcome::Imported);
        EXPECT_FALSE(std::filesystem::exists(a)) << result.detail;
        EXPECT_FALSE(std::filesystem::exists(a + ".importing"));
    }
}

TEST(HistoryImport, AnInterruptedDrawEntryIsCutBackFirstAndKept) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, letteredHistory("ABC"));
    writeBytes(a, archiveOf("AB"));
    ASSERT_EQ(Spawned({WRITER_HELPER, a, "D", "3", "die"}).wait(), 9);
    const ImportResult result = archive::importHistory(ImportRequest{h, a, "", false, {}});
    EXPECT_EQ(result.outcome, Outcome::Imported) << result.detail;
    EXPECT_EQ(result.draws, 1u);
    EXPECT_GT(result.recoveredBytes, 0);
    EXPECT_EQ(readBytes(a), archiveOf("ABC"));
    EXPECT_EQ(static_cast<std::int64_t>(readBytes(result.recoveredCopy).size()),
              result.recoveredBytes);
}

TEST(HistoryImport, AnArchiveWithOtherNamesIsRefusedRatherThanSplit) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, letteredHistory("ABC"));
    writeBytes(a, archiveOf("AB"));
    std::filesystem::create_hard_link(a, dir.file("other.txt"));
    const ImportResult result = archive::importHistory(ImportRequest{h, a, "", false, {}});
    EXPECT_EQ(result.outcome, Outcome::Linked);
    EXPECT_EQ(readBytes(a), archiveOf("AB"));
    EXPECT_EQ(readBytes(dir.file("other.txt")), archiveOf("AB"));
}

#ifndef _WIN32
TEST(HistoryImport, ThroughASymbolicLinkTheTargetIsReplacedAndKeepsItsRightsAndOwner) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), real = dir.file("real.txt"),
                      link = dir.file("link.txt");
    writeBytes(h, letteredHistory("ABC"));
    writeBytes(real, archiveOf("AB"));
    ::chmod(real.c_str(), 0640);
    // Root may give the archive to anybody: then the owner and group are checked too.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(real.c_str(), 4321, 4322), 0);
    }
    std::filesystem::create_symlink(real, link);
    const ImportResult result = archive::importHistory(ImportRequest{h, link, "", false, {}});
    ASSERT_EQ(result.outcome, Outcome::Imported) << result.detail;
    EXPECT_FALSE(result.ownerChanged);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(real), archiveOf("ABC"));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
}
#endif

} // namespace
