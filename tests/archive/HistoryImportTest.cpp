// The import of the public history into an archive: only what is new, all or nothing, and the
// archive kept its user's file; on Linux, and on Windows under Wine.
#include "HistoryImport.h"
#include "ArchiveReader.h"
#include "ArchiveShape.h"
#include "ArchiveWriter.h"
#include "Dates.h"
#include "DrawMark.h"
#include "DrawTransaction.h"
#include "FilesBeside.h"
#include "History.h"
#include "LetteredHistory.h"
#include "Spawn.h"
#include "TempDir.h"
#include "ZipMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

using archive::ImportRequest;
using archive::ImportResult;
using Outcome = archive::ImportResult::Outcome;

namespace {

// The archive the import writes for every draw of that history.
std::string importedAll(const std::string& history) {
    TempDir dir;
    writeBytes(dir.file("h.txt"), history);
    ImportRequest request{dir.file("h.txt"), dir.file("a.txt"), "", true, {}};
    EXPECT_EQ(archive::importHistory(request).outcome, Outcome::Imported);
    return readBytes(dir.file("a.txt"));
}

// The archive the import writes for those draws.
std::string archiveOf(const std::string& letters) {
    return importedAll(letteredHistory(letters));
}

const std::string kTyped = archive::formatRecord({"1", "2", "3", "4", "5"});

std::string resolved(const std::string& path) {
    return archive::FileOps::native().resolve(path);
}

// Those draws as a player types them: each wheel's numbers in another order than drawn, written
// with two digits.
std::string typedAs(const std::string& letters) {
    std::string bytes;
    for (const history::Draw& draw : history::parse(letteredHistory(letters)))
        for (const auto& numbers : draw.numbers) {
            archive::Record record;
            for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
                char text[8];
                std::snprintf(text, sizeof text, "%02d",
                              numbers[archive::kFieldsPerRecord - 1 - p]);
                record[p] = text;
            }
            bytes += archive::formatRecord(record);
        }
    return bytes;
}

// The draw of that letter with one number of wheel `wheel` typed wrong.
std::string withTypo(char letter, int wheel) {
    std::vector<archive::Record> records =
        history::toRecords(history::parse(letteredHistory(std::string(1, letter))));
    records[static_cast<std::size_t>(wheel)][2] =
        records[static_cast<std::size_t>(wheel)][2] == "1" ? "2" : "1";
    std::string bytes;
    for (const archive::Record& record : records)
        bytes += archive::formatRecord(record);
    return bytes;
}

// The dates the archive's companion gives its whole draws, "-" for none, as one string.
std::string datesOf(const std::string& path) {
    dates::DrawDates dates(archive::FileOps::native().resolve(path));
    archive::ArchiveReader reader(path);
    while (!reader.atEnd())
        dates.add(reader.readRecordView());
    std::string text;
    for (std::uint64_t d = 1; d <= dates.draws(); ++d) {
        text += text.empty() ? "" : " ";
        text += dates.day(d) ? dates.day(d)->text() : std::string("-");
    }
    return text;
}

// The dates of the lettered history's draws at those places (from 0), "-" for none.
std::string daysOf(const std::vector<int>& places) {
    const std::vector<history::Draw> draws = history::parse(letteredHistory(std::string(30, 'A')));
    std::string text;
    for (const int p : places) {
        text += text.empty() ? "" : " ";
        text += p < 0 ? std::string("-") : draws[static_cast<std::size_t>(p)].date();
    }
    return text;
}

// The history from standard input, which cannot be read twice: served from memory as the
// import reads handle 0. The scratch file it keeps the draws in fails where asked.
class StandardInput final : public archive::ForwardingFileOps {
public:
    enum class Fault { None, Create, Write, Read };
    explicit StandardInput(std::string bytes, Fault fault = Fault::None)
        : bytes_(std::move(bytes))
        , fault_(fault) {
#ifndef _WIN32
        // Handle 0 stays the test's own, never one of the import's files.
        if (::fcntl(0, F_GETFD) < 0)
            ::open("/dev/null", O_RDONLY);
#endif
    }
    std::int64_t read(int h, char* d, std::size_t n) override {
        if (h != 0)
            return ForwardingFileOps::read(h, d, n);
        n = std::min(n, bytes_.size() - at_);
        std::copy_n(bytes_.data() + at_, n, d);
        at_ += n;
        return static_cast<std::int64_t>(n);
    }
    int createScratch() override {
        ++scratches;
        if (fault_ == Fault::Create)
            return -1;
        return scratch_ = ForwardingFileOps::createScratch();
    }
    std::int64_t write(int h, const char* d, std::size_t n) override {
        return h == scratch_ && fault_ == Fault::Write ? -1 : ForwardingFileOps::write(h, d, n);
    }
    std::int64_t readAt(int h, std::int64_t at, char* d, std::size_t n) override {
        return h == scratch_ && fault_ == Fault::Read ? -1 : ForwardingFileOps::readAt(h, at, d, n);
    }
    bool close(int h) override {
        if (h == scratch_)
            scratch_ = -1;
        return ForwardingFileOps::close(h);
    }
    int scratches = 0; // scratch files asked for

private:
    std::string bytes_;
    std::size_t at_ = 0;
    Fault fault_;
    int scratch_ = -1;
};

// The archive's draws are recognised by their numbers and matched to the history's as one run,
// laid where most of them are the history's.
TEST(HistoryImport, TheArchiveIsMatchedToTheHistoryAsOneRun) {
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
        std::size_t draws;      // appended
        std::string after;      // the archive after
        std::vector<int> dated; // the history's draw each archive draw is dated by, -1 for none
    };
    const std::vector<Case> cases = {
        {"no archive", "-", "ABC", false, "", Outcome::Imported, 3, archiveOf("ABC"), {0, 1, 2}},
        {"an empty archive",
         "",
         "ABC",
         false,
         "",
         Outcome::Imported,
         3,
         archiveOf("ABC"),
         {0, 1, 2}},
        {"the same history again",
         archiveOf("ABC"),
         "ABC",
         false,
         "",
         Outcome::NothingNew,
         0,
         archiveOf("ABC"),
         {0, 1, 2}},
        {"a newer history",
         archiveOf("ABC"),
         "ABCDE",
         false,
         "",
         Outcome::Imported,
         2,
         archiveOf("ABCDE"),
         {0, 1, 2, 3, 4}},
        // The archive goes beyond the history: its draws known to the history are dated.
        {"an older one",
         archiveOf("ABCDE"),
         "ABC",
         false,
         "",
         Outcome::NothingNew,
         0,
         archiveOf("ABCDE"),
         {0, 1, 2, -1, -1}},
        {"typed as the official ones",
         archiveOf("AB") + typedAs("C"),
         "ABCD",
         false,
         "",
         Outcome::Imported,
         1,
         archiveOf("AB") + typedAs("C") + archiveOf("D").substr(0),
         {0, 1, 2, 3}},
        {"a draw typed by hand last",
         archiveOf("ABC") + typedDraw,
         "ABCD",
         false,
         "",
         Outcome::Differs,
         0,
         archiveOf("ABC") + typedDraw,
         {}},
        {"--all after it",
         archiveOf("ABC") + typedDraw,
         "ABCD",
         true,
         "",
         Outcome::AllRefused,
         0,
         archiveOf("ABC") + typedDraw,
         {}},
        {"typed draws first",
         typedDraw + archiveOf("AB"),
         "ABC",
         false,
         "",
         Outcome::Imported,
         1,
         typedDraw + archiveOf("ABC"),
         {-1, 0, 1, 2}},
        {"none of its draws in the history",
         typedDraw,
         "ABC",
         false,
         "",
         Outcome::NotFound,
         0,
         typedDraw,
         {}},
        {"--all for it",
         typedDraw,
         "ABC",
         true,
         "",
         Outcome::Imported,
         3,
         typedDraw + archiveOf("ABC"),
         {-1, 0, 1, 2}},
        // The archive was started with --since: the rest follows, with or without it.
        {"--since with it",
         archiveOf("CD"),
         "ABCDE",
         false,
         "2020/01/04",
         Outcome::Imported,
         1,
         archiveOf("CDE"),
         {0, 1, 2}},
        {"without --since",
         archiveOf("CD"),
         "ABCDE",
         false,
         "",
         Outcome::Imported,
         1,
         archiveOf("CDE"),
         {2, 3, 4}},
        {"--since after the archive's last draw",
         archiveOf("CD"),
         "ABCDE",
         false,
         "2020/01/06",
         Outcome::NotFound,
         0,
         archiveOf("CD"),
         {}},
        {"--since and --all",
         archiveOf("CD"),
         "ABCDE",
         true,
         "2020/01/05",
         Outcome::AllRefused,
         0,
         archiveOf("CD"),
         {}},
        // A history whose draws repeat: the match that explains the most of the archive.
        {"a repeating history, archive its start",
         archiveOf("ABAB"),
         "ABABABC",
         false,
         "",
         Outcome::Imported,
         3,
         archiveOf("ABABABC"),
         {0, 1, 2, 3, 4, 5, 6}},
        {"a repeating history, archive longer",
         archiveOf("ABABAB"),
         "ABABABC",
         false,
         "",
         Outcome::Imported,
         1,
         archiveOf("ABABABC"),
         {0, 1, 2, 3, 4, 5, 6}},
        {"a repeating history, no telling where",
         archiveOf("AB"),
         "XABAB",
         false,
         "",
         Outcome::Ambiguous,
         0,
         archiveOf("AB"),
         {}},
        // Where most of the archive is, not where its last draw alone is: it was typed wrong.
        {"the last draw matching elsewhere",
         archiveOf("ABCD") + archiveOf("Z"),
         "ZABCDEF",
         false,
         "",
         Outcome::Differs,
         0,
         archiveOf("ABCDZ"),
         {}},
        {"the first place of several that fit less",
         archiveOf("ABC"),
         "ABCABD",
         false,
         "",
         Outcome::Imported,
         3,
         archiveOf("ABCABD"),
         {0, 1, 2, 3, 4, 5}},
    };
    // From the file, and the same from standard input, read only once.
    for (const Case& c : cases)
        for (const bool fromInput : {false, true}) {
            writeBytes(h, letteredHistory(c.history));
            std::filesystem::remove(a);
            std::filesystem::remove(resolved(a) + ".dates");
            if (c.archive != "-")
                writeBytes(a, c.archive);
            StandardInput input(letteredHistory(c.history));
            const ImportResult result =
                fromInput ? archive::importHistory(ImportRequest{"-", a, c.since, c.all, {}}, input)
                          : archive::importHistory(ImportRequest{h, a, c.since, c.all, {}});
            const std::string name = c.name + std::string(fromInput ? " (standard input)" : "");
            EXPECT_EQ(result.outcome, c.outcome) << name << ": " << result.detail;
            EXPECT_EQ(result.draws, c.draws) << name;
            EXPECT_EQ(readBytes(a), c.after) << name;
            EXPECT_FALSE(std::filesystem::exists(a + ".importing")) << name;
            // The history's days are those of its letters' places; --since keeps the later ones.
            std::vector<int> places = c.dated;
            if (!c.since.empty())
                for (int& p : places)
                    p += p < 0 ? 0 : 2;
            // Where nothing was written, nothing is dated.
            if (places.empty())
                places.assign(archive::readShape(a).draws(), -1);
            EXPECT_EQ(datesOf(a), daysOf(places)) << name;
            EXPECT_EQ(result.dated,
                      static_cast<std::uint64_t>(std::count_if(c.dated.begin(), c.dated.end(),
                                                               [](int p) { return p >= 0; })))
                << name;
            // Histories this short stay in memory.
            EXPECT_EQ(input.scratches, 0) << name;
        }
}

// A history of draws `from` to `to` (not included) of a long one whose draws never repeat, each
// on its own day from 1900 on; draw `other`, if among them, has numbers of another draw.
std::string longHistory(std::size_t from, std::size_t to, std::size_t other = SIZE_MAX) {
    static constexpr const char* kCodes[] = {"BA", "CA", "FI", "GE", "MI",
                                             "NA", "PA", "RM", "TO", "VE"};
    std::string text;
    for (std::size_t d = from; d < to; ++d) {
        char date[32];
        std::snprintf(date, sizeof date, "%04zu/%02zu/%02zu", 1900 + d / 336, 1 + d % 336 / 28,
                      1 + d % 28);
        std::mt19937 numbers(static_cast<std::uint32_t>(d == other ? d + 1000000 : d));
        for (const char* code : kCodes) {
            text += std::string(date) + '\t' + code;
            std::vector<unsigned> drawn;
            while (drawn.size() < 5) {
                const unsigned n = 1 + numbers() % 90;
                if (std::find(drawn.begin(), drawn.end(), n) == drawn.end())
                    drawn.push_back(n);
            }
            for (const unsigned n : drawn)
                text += '\t' + std::to_string(n);
            text += '\n';
        }
    }
    return text;
}

// A history from standard input too long for memory is kept in a scratch file until the import
// knows where the archive lies, then read back from it: the same import as from the file. A
// scratch file that cannot be made, written or read back ends the import with nothing written.
TEST(HistoryImport, ALongHistoryFromStandardInputIsKeptInAScratchFile) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    constexpr std::size_t kDraws = 6000;
    const std::string history = longHistory(0, kDraws);
    writeBytes(h, history);
    using Fault = StandardInput::Fault;
    struct Case {
        const char* name;
        std::string archive;
        bool replace;
        Fault fault;
        const char* failure; // what the message says, or nothing when it imports
    };
    const std::string later = importedAll(longHistory(1, 11));
    const std::vector<Case> cases = {
        {"the archive its start, the rest as it comes", importedAll(longHistory(0, 5000)), false,
         Fault::None, nullptr},
        {"the archive further on, read back", later, false, Fault::None, nullptr},
        {"a draw replaced, read back twice", importedAll(longHistory(1, 11, 5)), true, Fault::None,
         nullptr},
        // Without a scratch file the draws stay in memory: the import still happens.
        {"no scratch file", later, false, Fault::Create, nullptr},
        {"a scratch file not written", later, false, Fault::Write, nullptr},
        {"a scratch file not read back", later, false, Fault::Read,
         "cannot be read back from a temporary file"},
    };
    const std::string companion = resolved(a) + ".dates";
    for (const Case& c : cases) {
        // As the same import from the file leaves it.
        writeBytes(a, c.archive);
        std::filesystem::remove(companion);
        ImportRequest fromFile{h, a, "", false, {}};
        fromFile.replace = c.replace;
        const ImportResult expected = archive::importHistory(fromFile);
        ASSERT_EQ(expected.outcome, Outcome::Imported) << c.name << ": " << expected.detail;
        const std::string after = readBytes(a), dated = readBytes(companion);
        for (const std::string& copy : takeFilesBeside(a, ".replaced-"))
            EXPECT_EQ(copy, c.archive) << c.name;

        writeBytes(a, c.archive);
        std::filesystem::remove(companion);
        StandardInput input(history, c.fault);
        ImportRequest fromInput{"-", a, "", false, {}};
        fromInput.replace = c.replace;
        const ImportResult result = archive::importHistory(fromInput, input);
        EXPECT_EQ(input.scratches, 1) << c.name;
        EXPECT_FALSE(std::filesystem::exists(resolved(a) + ".importing")) << c.name;
        if (c.failure) {
            EXPECT_EQ(result.outcome, Outcome::HistoryUnreadable) << c.name;
            EXPECT_EQ(result.detail.rfind("standard input: too long to keep in memory, and " +
                                              std::string(c.failure) + ": ",
                                          0),
                      0u)
                << c.name << ": " << result.detail;
            EXPECT_EQ(readBytes(a), c.archive) << c.name;
            EXPECT_FALSE(std::filesystem::exists(companion)) << c.name;
            EXPECT_TRUE(takeFilesBeside(a, ".replaced-").empty()) << c.name;
            continue;
        }
        EXPECT_EQ(result.outcome, Outcome::Imported) << c.name << ": " << result.detail;
        EXPECT_EQ(result.draws, expected.draws) << c.name;
        EXPECT_EQ(result.replaced, expected.replaced) << c.name;
        EXPECT_EQ(result.dated, expected.dated) << c.name;
        EXPECT_EQ(readBytes(a), after) << c.name;
        EXPECT_EQ(readBytes(companion), dated) << c.name;
        for (const std::string& copy : takeFilesBeside(a, ".replaced-"))
            EXPECT_EQ(copy, c.archive) << c.name;
    }
}

// A refresh that finds nothing new leaves the companion as it is, the same file, rather than
// write it again with the same lines: past nine draws, and with national numbers of one and two
// digits.
TEST(HistoryImport, NothingNewLeavesTheCompanionAsItIs) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    const std::string companion = resolved(a) + ".dates";
    std::string history;
    const std::string lettered = letteredHistory("ABCDEFGHIJKL");
    for (std::size_t start = 0, lines = 0, end;
         (end = lettered.find('\n', start)) != std::string::npos; start = end + 1) {
        history += lettered.substr(start, end + 1 - start);
        if (++lines % 10 == 0 && lines % 20 != 0)
            history += lettered.substr(start, 10) + "\tRN\t7\t18\t29\t40\t90\n";
    }
    writeBytes(h, history);
    const auto identity = [&] {
        archive::FileOps& ops = archive::FileOps::native();
        const int handle = ops.openForRead(companion);
        const std::optional<archive::FileIdentity> id = ops.identity(handle);
        ops.close(handle);
        return id;
    };
    ASSERT_EQ(archive::importHistory(ImportRequest{h, a, "", false, {}}).outcome,
              Outcome::Imported);
    const std::string dated = readBytes(companion);
    const std::optional<archive::FileIdentity> before = identity();
    ASSERT_TRUE(before.has_value());
    const ImportResult again = archive::importHistory(ImportRequest{h, a, "", false, {}});
    EXPECT_EQ(again.outcome, Outcome::NothingNew) << again.detail;
    EXPECT_EQ(again.dated, 12u);
    EXPECT_EQ(identity(), before);
    EXPECT_EQ(readBytes(companion), dated);
}

// A draw typed with a typo, or one the history has corrected since: nothing is written, and the
// first difference is named; asked to, the history's draws take the place of those that differ,
// the archive as it was kept beside it.
TEST(HistoryImport, ADrawThatDiffersStopsTheImportUntilTheHistorysIsTaken) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, letteredHistory("ABCD"));
    const std::string before = archiveOf("AB") + withTypo('C', 7);
    writeBytes(a, before);
    ImportRequest request{h, a, "", false, {}};
    ImportResult result = archive::importHistory(request);
    EXPECT_EQ(result.outcome, Outcome::Differs);
    EXPECT_EQ(result.differences, 1u);
    EXPECT_EQ(result.difference.draw, 3u);
    EXPECT_EQ(result.difference.date, daysOf({2}));
    EXPECT_EQ(result.difference.wheel, 7);
    const std::vector<archive::Record> official =
        history::toRecords(history::parse(letteredHistory("C")));
    std::string officialText;
    for (const std::string& n : official[7]) {
        officialText += officialText.empty() ? "" : " ";
        officialText += n;
    }
    EXPECT_EQ(result.difference.history, officialText);
    EXPECT_NE(result.difference.archive, officialText);
    EXPECT_EQ(readBytes(a), before);
    EXPECT_FALSE(std::filesystem::exists(resolved(a) + ".dates"));

    request.replace = true;
    result = archive::importHistory(request);
    EXPECT_EQ(result.outcome, Outcome::Imported) << result.detail;
    EXPECT_EQ(result.replaced, 1u);
    EXPECT_EQ(result.draws, 1u);
    EXPECT_EQ(readBytes(a), archiveOf("ABCD"));
    EXPECT_EQ(readBytes(result.replacedCopy), before);
    EXPECT_EQ(datesOf(a), daysOf({0, 1, 2, 3}));

    // A history that corrected one of its old draws since the archive was imported from it.
    const std::string imported = readBytes(a);
    std::string corrected = letteredHistory("ABCDE");
    const std::size_t line = corrected.find("2020/01/03\tRM\t");
    const std::size_t last = corrected.find('\n', line);
    corrected.replace(corrected.rfind('\t', last) + 1, last - corrected.rfind('\t', last) - 1,
                      "89");
    writeBytes(h, corrected);
    request.replace = false;
    result = archive::importHistory(request);
    EXPECT_EQ(result.outcome, Outcome::Differs);
    EXPECT_EQ(result.difference.draw, 2u);
    EXPECT_EQ(result.difference.wheel, 7);
    EXPECT_NE(result.difference.history.find("89"), std::string::npos) << result.difference.history;
    EXPECT_EQ(readBytes(a), imported);
    request.replace = true;
    result = archive::importHistory(request);
    EXPECT_EQ(result.outcome, Outcome::Imported) << result.detail;
    EXPECT_EQ(result.replaced, 1u);
    EXPECT_EQ(result.draws, 1u);
    EXPECT_EQ(datesOf(a), daysOf({0, 1, 2, 3, 4}));
}

// The history as the official site gives it: a zip of one text file, taken as the file itself.
TEST(HistoryImport, TakesTheHistoryInItsOfficialZip) {
    TempDir dir;
    const std::string h = dir.file("storico.zip"), a = dir.file("a.txt");
    for (const bool descriptor : {false, true}) {
        std::filesystem::remove(a);
        writeBytes(h, zipOf({{"storico.txt", letteredHistory("ABC")}}, true, descriptor));
        const ImportResult result = archive::importHistory(ImportRequest{h, a, "", false, {}});
        EXPECT_EQ(result.outcome, Outcome::Imported) << result.detail;
        EXPECT_EQ(readBytes(a), archiveOf("ABC"));
    }
    writeBytes(h, zipOf({{"storico.txt", letteredHistory("ABC")}, {"leggimi.txt", "x"}}));
    const ImportResult two = archive::importHistory(ImportRequest{h, a, "", false, {}});
    EXPECT_EQ(two.outcome, Outcome::BadHistory);
    EXPECT_NE(two.detail.find("more than one file"), std::string::npos) << two.detail;
    EXPECT_EQ(readBytes(a), archiveOf("ABC"));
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

// What an earlier import left beside the archive, killed before or after finishing its new
// archive: removed only while it holds nothing but the archive's bytes and this history's
// draws; otherwise moved aside, whole. A finished one beside a missing archive is the only copy
// of it: every writer refuses the name until repair puts it in place.
TEST(HistoryImport, WhatAKilledImportLeftIsRemovedOnlyWhenItHoldsNothingNew) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    const std::string importing = resolved(a) + ".importing", imported = resolved(a) + ".imported";
    writeBytes(h, letteredHistory("ABCD"));
    std::string typed;
    for (int w = 0; w < 10; ++w)
        typed += kTyped;
    const std::string abc = archiveOf("ABC");
    struct Case {
        const char* name;
        std::string archive; // "-" for none
        std::string leftover;
        bool finished;
        Outcome outcome;
        std::string after;
        bool kept; // the leftover moved aside, whole
    };
    const std::vector<Case> cases = {
        {"killed while copying the archive", archiveOf("AB"), archiveOf("AB").substr(0, 100), false,
         Outcome::Imported, archiveOf("ABCD"), false},
        {"killed while writing a draw", archiveOf("AB"), abc.substr(0, abc.size() - 7), false,
         Outcome::Imported, archiveOf("ABCD"), false},
        {"killed before the replace", archiveOf("AB"), archiveOf("ABCD"), true, Outcome::Imported,
         archiveOf("ABCD"), false},
        {"a draw the archive holds too", archiveOf("AB"), archiveOf("AB") + archiveOf("A"), false,
         Outcome::Imported, archiveOf("ABCD"), false},
        {"the same history, nothing new", archiveOf("ABCD"), archiveOf("ABCD").substr(0, 300),
         false, Outcome::NothingNew, archiveOf("ABCD"), false},
        {"a typed draw the archive lost since", archiveOf("AB"), archiveOf("AB") + typed, true,
         Outcome::Imported, archiveOf("ABCD"), true},
        {"the archive changed since", archiveOf("AB"), archiveOf("AC") + archiveOf("D"), false,
         Outcome::Imported, archiveOf("ABCD"), true},
        {"no archive, an unfinished import of the history alone", "-", abc, false,
         Outcome::Imported, archiveOf("ABCD"), false},
        {"no archive, an unfinished import with a typed draw", "-", typed + abc, false,
         Outcome::Imported, archiveOf("ABCD"), true},
        {"no archive, a finished import", "-", abc, true, Outcome::ImportLeft, "-", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(a);
        if (c.archive != "-")
            writeBytes(a, c.archive);
        writeBytes(c.finished ? imported : importing, c.leftover);
        const ImportResult result = archive::importHistory(ImportRequest{h, a, "", false, {}});
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.detail;
        EXPECT_EQ(c.after == "-" ? !std::filesystem::exists(a) : readBytes(a) == c.after, true)
            << c.name;
        const std::vector<std::string> kept = takeFilesBeside(a, ".importing-kept-");
        EXPECT_EQ(kept, c.kept ? std::vector<std::string>{c.leftover} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(result.keptLeftovers.size(), kept.size()) << c.name;
        if (c.outcome == Outcome::ImportLeft) {
            // Nor does a draw entry make an empty archive in its place.
            EXPECT_THROW(archive::DrawTransaction{a}, archive::Failure) << c.name;
            EXPECT_FALSE(std::filesystem::exists(a)) << c.name;
            EXPECT_EQ(readBytes(imported), c.leftover) << c.name;
            std::filesystem::remove(imported);
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists(importing)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(imported)) << c.name;
    }
}

// A program that appends without the lock (a script, an editor, an older program) while the
// import runs: the archive is no longer what the import read, so nothing is replaced and what
// that program wrote stays.
class AppendsBehindTheLock final : public archive::ForwardingFileOps {
public:
    explicit AppendsBehindTheLock(std::string path)
        : path_(std::move(path)) {}
    bool renameNew(const std::string& from, const std::string& to) override {
        if (to.size() > 9 && to.compare(to.size() - 9, 9, ".imported") == 0) {
            const int h = ForwardingFileOps::openForAppend(path_);
            ForwardingFileOps::write(h, kTyped.data(), kTyped.size());
            ForwardingFileOps::close(h);
        }
        return ForwardingFileOps::renameNew(from, to);
    }

private:
    std::string path_;
};

TEST(HistoryImport, AnArchiveThatChangedWhileImportingIsNotReplaced) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, letteredHistory("ABC"));
    writeBytes(a, archiveOf("A"));
    AppendsBehindTheLock ops(a);
    const ImportResult result = archive::importHistory(ImportRequest{h, a, "", false, {}}, ops);
    EXPECT_EQ(result.outcome, Outcome::Changed) << result.detail;
    EXPECT_EQ(result.draws, 0u);
    EXPECT_EQ(readBytes(a), archiveOf("A") + kTyped);
    EXPECT_FALSE(std::filesystem::exists(resolved(a) + ".importing"));
    EXPECT_FALSE(std::filesystem::exists(resolved(a) + ".imported"));
}

// Once the new archive is in place the import has happened, whatever fails after it.
class FolderNotSynced final : public archive::ForwardingFileOps {
public:
    archive::Replaced replaceHeld(int& held, const std::string& from, const std::string& to,
                                  const std::function<bool()>& unchanged) override {
        const archive::Replaced done = ForwardingFileOps::replaceHeld(held, from, to, unchanged);
        return done == archive::Replaced::Yes ? archive::Replaced::YesUnsynced : done;
    }
};

TEST(HistoryImport, AnImportInPlaceIsReportedAsDoneEvenIfItsFolderCannotBeSynced) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, letteredHistory("ABC"));
    writeBytes(a, archiveOf("A"));
    FolderNotSynced ops;
    const ImportResult result = archive::importHistory(ImportRequest{h, a, "", false, {}}, ops);
    EXPECT_EQ(result.outcome, Outcome::Imported);
    EXPECT_EQ(result.draws, 2u);
    EXPECT_FALSE(result.unsynced.empty());
    EXPECT_EQ(readBytes(a), archiveOf("ABC"));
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

// The new archive keeps the old one's extended attributes, its POSIX access list among them, and
// its mode exactly: with an access list, the mode's group bits are its mask, not the group's.
TEST(HistoryImport, TheNewArchiveKeepsTheAccessListAndAttributesOfTheOld) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, letteredHistory("ABC"));
    writeBytes(a, archiveOf("AB"));
    ::chmod(a.c_str(), 0640);
    // user::rw-, user 4321 rw-, group::r--, mask::rw-, other::---, as the kernel stores them.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const std::uint32_t header = 2;
    const Entry entries[] = {
        {0x01, 6, ~0u}, {0x02, 6, 4321}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    std::string acl(reinterpret_cast<const char*>(&header), sizeof header);
    acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
    if (::setxattr(a.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(a.c_str(), "user.drumo", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system keeps no access lists or attributes";
    struct stat before {};
    ASSERT_EQ(::stat(a.c_str(), &before), 0);
    const ImportResult result = archive::importHistory(ImportRequest{h, a, "", false, {}});
    ASSERT_EQ(result.outcome, Outcome::Imported) << result.detail;
    EXPECT_EQ(readBytes(a), archiveOf("ABC"));
    struct stat after {};
    ASSERT_EQ(::stat(a.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    std::string got(256, '\0');
    const ssize_t n = ::getxattr(a.c_str(), "system.posix_acl_access", got.data(), got.size());
    ASSERT_GT(n, 0);
    EXPECT_EQ(got.substr(0, static_cast<std::size_t>(n)), acl);
    char user[8] = {};
    EXPECT_EQ(::getxattr(a.c_str(), "user.drumo", user, sizeof user), 4);
    EXPECT_EQ(std::string(user, 4), "kept");
}

// A failed import through a link to a file not made yet leaves no file there.
TEST(HistoryImport, AFailedImportThroughADanglingLinkMakesNoFile) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), link = dir.file("link.txt");
    writeBytes(h, "not a history\n");
    std::filesystem::create_symlink(dir.file("target.txt"), link);
    const ImportResult result = archive::importHistory(ImportRequest{h, link, "", false, {}});
    EXPECT_EQ(result.outcome, Outcome::BadHistory);
    EXPECT_FALSE(std::filesystem::exists(dir.file("target.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}
#endif

} // namespace
