// An archive's draws as the figures read them: read ahead on a thread of their own for a large
// archive, they are the very draws, dates and failures of a reading as asked.
#include "Draws.h"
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
    struct Case {
        const char* name;
        std::string archive;
        bool withCompanion;
        std::uint64_t stopAfter;
    };
    const std::vector<Case> cases = {
        {"whole draws, dated", whole, true, 0},
        {"draws typed after the dated ones", whole + whole.substr(0, 300'000), true, 0},
        {"a partial last draw", whole.substr(0, whole.size() - 3 * 26), true, 0},
        {"records of every form", whole + odd + whole.substr(0, 200'000) + odd, false, 0},
        {"an end inside a record", whole + "\"1\",\"2\",", true, 0},
        {"an end inside a quoted value", whole + "\"1\",\"2", false, 0},
        {"no line end at the end", whole + "\"1\",\"2\",\"3\",\"4\",\"5\"", false, 0},
        {"a reading stopped by its taker", whole, true, 4'321},
        {"a reading stopped on its last draw", whole, true, draws},
        {"an empty archive", "", false, 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("a.txt");
        writeBytes(path, c.archive);
        const std::string companionPath = archive::FileOps::native().resolve(path) + ".dates";
        std::remove(companionPath.c_str());
        if (c.withCompanion)
            writeBytes(companionPath, companion);
        const std::string asked = readingOf(path, stats::DrawBlocks::Ahead::Never, c.stopAfter);
        EXPECT_EQ(readingOf(path, stats::DrawBlocks::Ahead::WhenLarge, c.stopAfter), asked)
            << c.name;
        EXPECT_NE(asked.find("records"), std::string::npos) << c.name;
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

// The figures a log's reading counts as it reads are those the log counts of itself, asked for
// as they were counted or for less of them, and they follow the records added after.
TEST(Draws, TheFiguresCountedAsALogIsReadAreItsOwn) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    ASSERT_EQ(archive::importHistory({DRUMO_HISTORY, path, "", false, {}}).outcome,
              archive::ImportResult::Outcome::Imported);
    const std::string once = readBytes(path);
    const std::vector<stats::Options> asked = {{true, false, 0},        {true, true, 0},
                                               {true, true, 0, false},  {false, false, 0},
                                               {false, true, 0, false}, {false, false, 0, false}};
    for (const std::string& archive :
         {once + once + once, once + "\"1\",\"2\",\"x\",\"\",\"4\"\r\n"}) {
        writeBytes(path, archive);
        for (const stats::Options& options : asked) {
            dates::DrawDates dates(archive::FileOps::native().resolve(path)), plainDates = dates;
            stats::DrawLog counted = stats::readDrawLog(path, dates, options);
            stats::DrawLog plain = stats::readDrawLog(path, plainDates);
            for (const stats::Options& wanted : asked)
                ASSERT_EQ(figuresOf(counted.statistics(wanted)),
                          figuresOf(plain.statistics(wanted)))
                    << archive.size() << " bytes, pairs " << options.pairs << " then "
                    << wanted.pairs << ", numbers " << options.numbers << " then " << wanted.numbers
                    << ", all wheels " << options.allWheels;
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

// A log that keeps only its last draws holds exactly those, in order, however many have come
// and wherever they fall among the log's chunks, and so does a copy of it.
TEST(Draws, ALogKeepsItsLastDrawsExactly) {
    const auto drawOf = [](std::uint64_t d) {
        stats::DrawNumbers draw;
        draw.counted = 1;
        draw.numbers[0] = {static_cast<std::uint8_t>(d % 90 + 1),
                           static_cast<std::uint8_t>(d / 90 % 90 + 1), 0, 0, 0};
        return draw;
    };
    for (const std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{1023},
                                   std::size_t{1024}, std::size_t{1025}, std::size_t{3000}}) {
        for (const std::uint64_t added :
             {std::uint64_t{1}, std::uint64_t{1024}, std::uint64_t{2049}, std::uint64_t{5000}}) {
            stats::DrawLog log(keep);
            for (std::uint64_t d = 1; d <= added; ++d)
                log.addDraw(drawOf(d));
            for (const stats::DrawLog& held : {log, stats::DrawLog(log)}) {
                const std::uint64_t first = keep == 0 || added <= keep ? 1 : added - keep + 1;
                ASSERT_EQ(held.draws(), added) << keep << " of " << added;
                EXPECT_EQ(held.draw(first - 1), nullptr) << keep << " of " << added;
                EXPECT_EQ(held.draw(added + 1), nullptr) << keep << " of " << added;
                for (std::uint64_t d = first; d <= added; ++d) {
                    const stats::DrawNumbers* kept = held.draw(d);
                    ASSERT_TRUE(kept) << keep << " of " << added << ": " << d;
                    ASSERT_EQ(kept->numbers[0], drawOf(d).numbers[0])
                        << keep << " of " << added << ": " << d;
                }
            }
            // One more after a copy is kept as in the log itself.
            stats::DrawLog copy = log;
            copy.addDraw(drawOf(added + 1));
            ASSERT_TRUE(copy.draw(added + 1));
            EXPECT_EQ(copy.draw(added + 1)->numbers[0], drawOf(added + 1).numbers[0]);
        }
    }
}

} // namespace
