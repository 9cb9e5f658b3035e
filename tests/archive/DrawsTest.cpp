// An archive's draws as the figures read them: read ahead on a thread of their own for a large
// archive, they are the very draws, dates and failures of a reading as asked.
#include "Draws.h"
#include "ArchiveReader.h"
#include "Dates.h"
#include "DrawSelection.h"
#include "HistoryImport.h"
#include "Statistics.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

// Everything a reading gives, in a form to compare.
std::string readingOf(const std::string& path, stats::DrawBlocks::Ahead ahead,
                      std::uint64_t stopAfter = 0) {
    dates::DrawDates dates(archive::FileOps::native().resolve(path));
    std::ostringstream out;
    const stats::Reading reading = stats::readDraws(
        path, dates,
        [&](const stats::DrawNumbers& draw, std::uint64_t d, int records) {
            out << d << ':' << records << ':' << draw.counted;
            for (int w = 0; w < records; ++w) {
                out << ' ' << int{draw.notNumbers[static_cast<std::size_t>(w)]};
                for (const std::uint8_t n : draw.numbers[static_cast<std::size_t>(w)])
                    out << ',' << int{n};
            }
            if (const std::optional<dates::Day> day = dates.day(d))
                out << ' ' << day->text();
            out << '\n';
            return stopAfter == 0 || d < stopAfter;
        },
        ahead);
    out << "records " << reading.records << " ending " << static_cast<int>(reading.lastEnding)
        << " dated " << dates.dated();
    if (reading.failure)
        out << " failure " << reading.failure->what() << " at " << reading.failure->offset();
    return out.str();
}

TEST(Draws, ReadAheadTheyAreTheDrawsOfAReadingAsAsked) {
    TempDir dir;
    const std::string dated = dir.file("dated.txt");
    ASSERT_EQ(archive::importHistory({DRUMO_HISTORY, dated, "", false, {}}).outcome,
              archive::ImportResult::Outcome::Imported);
    // The history three times over, dated where it first stands: large enough to be read ahead.
    const std::string once = readBytes(dated);
    const std::string whole = once + once + once;
    const std::string companion = readBytes(archive::FileOps::native().resolve(dated) + ".dates");
    ASSERT_GE(whole.size(), stats::DrawBlocks::kAheadFromBytes);
    const auto draws = static_cast<std::uint64_t>(std::count(whole.begin(), whole.end(), '\n') /
                                                  archive::kRecordsPerDraw);
    // Records the quick reading declines, among those it takes.
    std::string odd;
    for (const char* record :
         {"\"05\",\" 7 \",\"\",\"91\",\"x\"\r\n", "1,2,3,4,5\n",
          "\"1\"\"\",\"2\",\"3\",\"4\",\"5\"\r\n", "\"\",\"\",\"\",\"\",\"\"\r\n"})
        odd += record;
    // Whole draws of them among those it takes: ten times over, five draws.
    std::string oddDraws;
    for (int i = 0; i < 10; ++i)
        oddDraws += odd + "\"90\",\"\",\"7\",\"100\",\"00\"\r\n";
    // The history's companion, none, or one made for the very archive from each record's values
    // (recordIdentity), which dates every whole draw when the reading hashes as it should.
    enum class Companion { History, None, Own };
    struct Case {
        const char* name;
        std::string archive;
        Companion companion;
        std::uint64_t stopAfter;
    };
    const std::vector<Case> cases = {
        {"whole draws, dated", whole, Companion::History, 0},
        {"draws typed after the dated ones", whole + whole.substr(0, 300'000), Companion::History,
         0},
        {"a partial last draw", whole.substr(0, whole.size() - 3 * 26), Companion::History, 0},
        {"records of every form", whole + odd + whole.substr(0, 200'000) + odd, Companion::None, 0},
        {"records of every form, dated", oddDraws + whole + oddDraws, Companion::Own, 0},
        {"a partial draw, dated before", whole + oddDraws + odd, Companion::Own, 0},
        {"an end inside a record", whole + "\"1\",\"2\",", Companion::History, 0},
        {"an end inside a quoted value", whole + "\"1\",\"2", Companion::None, 0},
        {"no line end at the end", whole + "\"1\",\"2\",\"3\",\"4\",\"5\"", Companion::None, 0},
        {"a reading stopped by its taker", whole, Companion::History, 4'321},
        {"a reading stopped on its last draw", whole, Companion::History, draws},
        {"an empty archive", "", Companion::None, 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("a.txt");
        writeBytes(path, c.archive);
        const std::string resolved = archive::FileOps::native().resolve(path);
        const std::string companionPath = resolved + ".dates";
        std::remove(companionPath.c_str());
        std::uint64_t own = 0; // draws that the own companion dates
        if (c.companion == Companion::History)
            writeBytes(companionPath, companion);
        if (c.companion == Companion::Own) {
            std::vector<dates::DatedDraw> lines;
            dates::DrawHasher hasher;
            archive::ArchiveReader reader(path);
            while (!reader.atEnd()) {
                if (hasher.add(reader.readRecordView()))
                    lines.push_back({++own, hasher.chain(), dates::Day{20000101}, {}});
            }
            ASSERT_TRUE(dates::writeCompanion(archive::FileOps::native(), resolved, lines));
        }
        const std::string asked = readingOf(path, stats::DrawBlocks::Ahead::Never, c.stopAfter);
        EXPECT_EQ(readingOf(path, stats::DrawBlocks::Ahead::WhenLarge, c.stopAfter), asked)
            << c.name;
        EXPECT_NE(asked.find("records"), std::string::npos) << c.name;
        if (c.companion == Companion::Own) {
            EXPECT_NE(asked.find(" dated " + std::to_string(own)), std::string::npos) << c.name;
        }
    }
}

// Every figure, in a form to compare.
std::string figuresOf(const stats::Statistics& s) {
    std::ostringstream out;
    out << s.records << ' ' << s.firstDraw << ' ' << s.failure.value_or("-") << '\n';
    const auto put = [&](const auto& f) {
        out << f.frequency << ',' << f.currentDelay << ',' << f.maxDelay << ','
            << f.lastDraw.value_or(0) << ' ';
    };
    for (const stats::WheelStats& w : s.wheels) {
        out << w.draws << ' ' << w.notNumbers << ' '
            << (w.firstNotNumber ? w.firstNotNumber->draw : 0) << ':';
        for (const stats::NumberStats& n : w.numbers)
            put(n);
        out << '\n';
    }
    for (const stats::PairStats& p : s.pairs)
        put(p);
    return out.str();
}

// The figures a log's reading counts as it reads are those the log counts of itself, and they
// follow the records added after.
TEST(Draws, TheFiguresCountedAsALogIsReadAreItsOwn) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    ASSERT_EQ(archive::importHistory({DRUMO_HISTORY, path, "", false, {}}).outcome,
              archive::ImportResult::Outcome::Imported);
    const std::string once = readBytes(path);
    const std::vector<stats::Options> asked = {
        {true, false, 0}, {true, true, 0}, {false, false, 0}, {false, true, 0, false}};
    for (const std::string& archive :
         {once + once + once, once + "\"1\",\"2\",\"x\",\"\",\"4\"\r\n"}) {
        writeBytes(path, archive);
        for (const stats::Options& options : asked) {
            dates::DrawDates dates(archive::FileOps::native().resolve(path)), plainDates = dates;
            stats::DrawLog counted = stats::readDrawLog(path, dates, options);
            stats::DrawLog plain = stats::readDrawLog(path, plainDates);
            ASSERT_EQ(figuresOf(counted.statistics(options)), figuresOf(plain.statistics(options)))
                << archive.size() << " bytes, pairs " << options.pairs;
            // Other figures are counted as ever.
            const stats::Options last{options.allWheels, options.pairs, 50, options.numbers};
            EXPECT_EQ(figuresOf(counted.statistics(last)), figuresOf(plain.statistics(last)));
            const archive::Record typed{"1", "2", "3", "4", "5"};
            counted.add(typed);
            plain.add(typed);
            EXPECT_EQ(figuresOf(counted.statistics(options)), figuresOf(plain.statistics(options)))
                << "after an entry, pairs " << options.pairs;
        }
    }
}

} // namespace
