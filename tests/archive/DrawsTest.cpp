// An archive's draws as the figures read them: read ahead on a thread of their own for a large
// archive, they are the very draws, dates and failures of a reading as asked.
#include "Draws.h"
#include "ArchiveReader.h"
#include "ArchiveShape.h"
#include "Dates.h"
#include "DrawSelection.h"
#include "HistoryImport.h"
#include "ReaderWays.h"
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

// The public history as an archive, dated; three times over, large enough to be read ahead.
struct Imported {
    std::string once, whole, companion;
};
Imported importedHistory(const TempDir& dir) {
    const std::string dated = dir.file("dated.txt");
    EXPECT_EQ(archive::importHistory({DRUMO_HISTORY, dated, "", false, {}}).outcome,
              archive::ImportResult::Outcome::Imported);
    Imported imported;
    imported.once = readBytes(dated);
    imported.whole = imported.once + imported.once + imported.once;
    imported.companion = readBytes(archive::FileOps::native().resolve(dated) + ".dates");
    EXPECT_GE(imported.whole.size(), stats::DrawBlocks::kAheadFromBytes);
    return imported;
}

TEST(Draws, ReadAheadTheyAreTheDrawsOfAReadingAsAsked) {
    TempDir dir;
    // The history three times over, dated where it first stands.
    const Imported imported = importedHistory(dir);
    const std::string& whole = imported.whole;
    const std::string& companion = imported.companion;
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

// A shape, and the whole draws a visitor saw as it was judged, in a form to compare.
std::string shapeText(const archive::ArchiveShape& shape, const std::string& draws) {
    std::ostringstream out;
    out << shape.records << ' ' << shape.wholeDrawsEnd << ' ' << shape.recordsEnd << ' '
        << shape.size << ' ' << static_cast<int>(shape.tail) << " '" << shape.problem << "'";
    if (shape.failure)
        out << " failure " << shape.failure->what() << " at " << shape.failure->offset();
    return out.str() + '\n' + draws;
}

std::string drawText(std::uint64_t hash, const stats::DrawNumbers& draw, std::uint64_t lastRecordAt,
                     std::uint64_t end) {
    std::ostringstream out;
    out << hash << ':' << draw.counted << " from " << lastRecordAt << " to " << end;
    for (std::size_t w = 0; w < archive::kRecordsPerDraw; ++w) {
        out << ' ' << int{draw.notNumbers[w]};
        for (const std::uint8_t n : draw.numbers[w])
            out << ',' << int{n};
    }
    return out.str() + '\n';
}

// The shape as a reading of one record after another judges it: each record as it comes, by the
// general reading and the one number rule, the whole draws to the visitor as their last record
// is read whole.
std::string shapeRecordByRecord(const std::string& path) {
    archive::ArchiveShape shape;
    std::string draws;
    archive::ArchiveReader reader(path);
    const auto partial = [&](const std::string& problem) {
        shape.tail = archive::ArchiveShape::Tail::Partial;
        shape.problem = problem;
    };
    stats::DrawNumbers draw;
    dates::DrawHasher hasher;
    try {
        while (!reader.atEnd()) {
            std::array<std::uint8_t, archive::kFieldsPerRecord> numbers{};
            const std::uint64_t recordAt = reader.offset();
            const archive::RecordView& values = reader.readRecordView();
            const archive::RecordNumbers read = archive::toNumbers(values, numbers);
            const std::uint64_t identity = archive::recordIdentity(values);
            const archive::RecordEnding ending = reader.lastEnding();
            if (ending == archive::RecordEnding::OpenQuote) {
                partial("its last record ends inside an open quote");
                break;
            }
            ++shape.records;
            const auto inDraw = static_cast<int>(shape.records % archive::kRecordsPerDraw);
            if (ending == archive::RecordEnding::NoLineEnd) {
                if (inDraw == 0) {
                    shape.tail = archive::ArchiveShape::Tail::NoLineEnd;
                    shape.problem = "its last record lacks its line end (CR LF)";
                } else {
                    partial("the last draw has only " + std::to_string(inDraw) +
                            " of its ten records, the last without its line end");
                }
                break;
            }
            shape.recordsEnd = reader.offset();
            const int wheel = (inDraw + archive::kRecordsPerDraw - 1) % archive::kRecordsPerDraw;
            if (wheel == 0)
                draw = stats::DrawNumbers{};
            draw.numbers[static_cast<std::size_t>(wheel)] = numbers;
            draw.take(wheel, read);
            if (hasher.add(identity)) {
                shape.wholeDrawsEnd = shape.recordsEnd;
                draws += drawText(hasher.drawHash(), draw, recordAt, reader.offset());
            }
        }
    } catch (const archive::Failure& failure) {
        shape.failure = failure;
        partial("reading fails at record " + std::to_string(shape.records + 1) + ", byte offset " +
                std::to_string(failure.offset()) + ": " + failure.what());
    }
    if (shape.whole() && shape.records % archive::kRecordsPerDraw != 0)
        partial("the last draw has only " +
                std::to_string(shape.records % archive::kRecordsPerDraw) + " of its ten records");
    shape.size = shape.failure ? reader.fileSize() : reader.offset();
    return shapeText(shape, draws);
}

// An archive's shape, judged as its draws are read ahead for a visitor or in place without one,
// is the one a reading of each record in turn judges, and the visitor sees its whole draws.
TEST(Draws, TheShapeOfAnArchiveReadAheadIsItsShape) {
    TempDir dir;
    const Imported imported = importedHistory(dir);
    const std::string& once = imported.once;
    const std::string& whole = imported.whole;
    const std::string draw = once.substr(0, once.find('\n', 9 * 26) + 1);
    ASSERT_EQ(std::count(draw.begin(), draw.end(), '\n'), archive::kRecordsPerDraw);
    const std::string nine = draw.substr(0, draw.rfind('\n', draw.size() - 2) + 1);
    const std::string two = draw.substr(0, draw.find('\n', draw.find('\n') + 1) + 1);
    const std::string open = "\"1\",\"2\",\"3\",\"4\",\"5";
    const std::string wide = open + std::string(1 << 20, '1') + "\"\r\n";
    for (const std::string& before : {std::string(), draw, whole}) {
        const std::vector<std::pair<const char*, std::string>> ends = {
            {"whole draws", ""},
            {"a partial last draw", two},
            {"a last draw without its last line end", draw.substr(0, draw.size() - 2)},
            {"a last draw whose last record is an open quote", nine + open},
            {"a partial draw without its last line end", two + "\"1\",\"2\",\"3\",\"4\",\"5\""},
            {"a partial draw ending in an open quote", two + open},
            {"an end inside a record", two + "\"1\",\"2\","},
            {"a record of a megabyte among the draws", nine + wide + draw},
            {"an end in the middle of a line end", two + "\"1\",\"2\",\"3\",\"4\",\"5\"\r"},
        };
        for (const auto& [name, end] : ends) {
            const std::string path = dir.file("a.txt");
            writeBytes(path, before + end);
            for (const bool wideWay : ReaderWay::onThisMachine()) {
                const ReaderWay way(wideWay);
                const std::string expected = shapeRecordByRecord(path);
                std::string seen;
                const archive::ArchiveShape visited = archive::readShape(
                    path, archive::FileOps::native(), [&](const stats::ReadDraw& d) {
                        seen += drawText(d.hash, d.draw, d.lastRecordAt, d.end);
                    });
                EXPECT_EQ(shapeText(visited, seen), expected)
                    << name << " after " << before.size() << ", " << way.name();
                const std::string unvisited = shapeText(archive::readShape(path), "");
                EXPECT_EQ(unvisited, expected.substr(0, expected.find('\n') + 1))
                    << name << " after " << before.size() << ", " << way.name();
            }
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
