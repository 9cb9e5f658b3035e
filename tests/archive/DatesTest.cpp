// The draws' dates beside the archive: given only while the companion still matches its very
// draws, never wrong; and the dated facts the shipped history gives, on their days.
#include "Dates.h"
#include "ArchiveDraws.h"
#include "ArchiveReader.h"
#include "DrawSelection.h"
#include "HistoryImport.h"
#include "LetteredHistory.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

std::string resolved(const std::string& path) {
    return archive::FileOps::native().resolve(path);
}

// Each whole draw's date as the companion gives it, "-" for none.
std::vector<std::string> datesOf(const std::string& path) {
    dates::DrawDates dates(resolved(path));
    archive::ArchiveReader reader(path);
    while (!reader.atEnd())
        dates.add(reader.readRecordView());
    std::vector<std::string> out;
    for (std::uint64_t d = 1; d <= dates.draws(); ++d)
        out.push_back(dates.day(d) ? dates.day(d)->text() : "-");
    return out;
}

const std::vector<std::string> kDays = {"2020/01/02", "2020/01/03", "2020/01/04", "2020/01/05"};

TEST(Dates, ACompanionThatNoLongerMatchesItsDrawsGivesNoDateNeverAWrongOne) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, letteredHistory("ABCD"));
    ASSERT_EQ(archive::importHistory({h, a, "", false, {}}).outcome,
              archive::ImportResult::Outcome::Imported);
    ASSERT_EQ(datesOf(a), kDays);
    const std::string archived = readBytes(a);
    const std::string companion = readBytes(resolved(a) + ".dates");
    // Where each draw ends: after its tenth line.
    std::vector<std::size_t> ends{0};
    for (std::size_t at = 0, lines = 0; (at = archived.find('\n', at)) != std::string::npos; ++at)
        if (++lines % 10 == 0)
            ends.push_back(at + 1);
    const auto drawBytes = [&](int d) {
        return archived.substr(ends[static_cast<std::size_t>(d)],
                               ends[static_cast<std::size_t>(d) + 1] -
                                   ends[static_cast<std::size_t>(d)]);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a draw typed after them",
         [&] { writeBytes(a, archived + drawBytes(0)); },
         {kDays[0], kDays[1], kDays[2], kDays[3], "-"}},
        {"the second draw edited by hand",
         [&] {
             std::string edited = archived;
             edited[ends[1] + 1] = edited[ends[1] + 1] == '9' ? '8' : '9';
             writeBytes(a, edited);
         },
         {kDays[0], "-", "-", "-"}},
        {"the last draw cut off, a backup's companion",
         [&] { writeBytes(a, archived.substr(0, ends[3])); },
         {kDays[0], kDays[1], kDays[2]}},
        {"the draws in another order",
         [&] { writeBytes(a, drawBytes(1) + drawBytes(0) + archived.substr(ends[2])); },
         {"-", "-", "-", "-"}},
        {"a date edited in the companion",
         [&] {
             std::string edited = companion;
             edited.replace(edited.find(kDays[2]), kDays[2].size(), "2020/01/09");
             writeBytes(resolved(a) + ".dates", edited);
         },
         {kDays[0], kDays[1], "-", kDays[3]}},
        {"a line of the companion lost",
         [&] {
             std::string edited = companion;
             const std::size_t at = edited.find("\n2\t");
             edited.erase(at + 1, edited.find('\n', at + 1) - at);
             writeBytes(resolved(a) + ".dates", edited);
         },
         {kDays[0], "-", kDays[2], kDays[3]}},
        {"its checks in capitals, as an editor may leave them",
         [&] {
             std::string edited = companion;
             for (std::size_t tab = 0; (tab = edited.find('\t', tab + 1)) != std::string::npos;)
                 if (edited.find('\t', tab + 1) > edited.find('\n', tab))
                     std::transform(edited.begin() + static_cast<std::ptrdiff_t>(tab),
                                    edited.begin() + static_cast<std::ptrdiff_t>(tab) + 17,
                                    edited.begin() + static_cast<std::ptrdiff_t>(tab), [](char c) {
                                        return c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c;
                                    });
             writeBytes(resolved(a) + ".dates", edited);
         },
         kDays},
        {"its lines ending CR LF",
         [&] {
             std::string edited;
             for (const char c : companion)
                 edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
             writeBytes(resolved(a) + ".dates", edited);
         },
         {"-", "-", "-", "-"}},
        {"its last line without a line feed",
         [&] { writeBytes(resolved(a) + ".dates", companion.substr(0, companion.size() - 1)); },
         kDays},
        {"no companion",
         [&] { std::filesystem::remove(resolved(a) + ".dates"); },
         {"-", "-", "-", "-"}},
        {"another archive's companion",
         [&] {
             writeBytes(dir.file("h2.txt"), letteredHistory("EFGH"));
             ASSERT_EQ(
                 archive::importHistory({dir.file("h2.txt"), dir.file("b.txt"), "", false, {}})
                     .outcome,
                 archive::ImportResult::Outcome::Imported);
             writeBytes(resolved(a) + ".dates", readBytes(resolved(dir.file("b.txt")) + ".dates"));
         },
         {"-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        writeBytes(a, archived);
        writeBytes(resolved(a) + ".dates", companion);
        c.change();
        EXPECT_EQ(datesOf(a), c.expected) << c.name;
    }
}

// The 53 on Venezia, out on 9 February 2005 after 182 draws without it, the longest wait of the
// ten wheels' numbers in the years around; and the pair 1-33 on Venezia, out on 4 October 2018
// after 2,542 draws. Both as the press published them, from the shipped history's dates.
TEST(Dates, TheHistoricDelaysEndOnTheirPublishedDays) {
    TempDir dir;
    const std::string a = dir.file("storico.txt");
    dates::DrawDates dates;
    stats::DrawLog log;
    ASSERT_TRUE(importAndRead(DRUMO_HISTORY, a, dates, log));
    ASSERT_EQ(dates.dated(), dates.draws());
    struct Case {
        const char* day; // the draw it came out in
        int wheel, a, b; // b = 0 for a number
        std::uint64_t delay;
    };
    for (const Case& c : {Case{"2005/02/09", 9, 53, 0, 182}, Case{"2018/10/04", 9, 1, 33, 2542}}) {
        const dates::Day out = *dates::parseDay(c.day);
        const dates::Day before{out.ymd - 1};
        const stats::DatedDraws upTo = stats::drawsBetween(dates, std::nullopt, before);
        // As the tool takes them: the dated draws up to the day before, read once.
        dates::DrawDates read(resolved(a));
        const stats::Figures figures =
            stats::readFigures(a, {false, c.b != 0, 0}, {0, std::nullopt, before}, read);
        const stats::Statistics& s = figures.statistics;
        EXPECT_EQ(figures.lastTaken(), upTo.draws.back()) << c.day;
        const std::uint64_t delay = c.b == 0 ? s.wheels[static_cast<std::size_t>(c.wheel)]
                                                   .numbers[static_cast<std::size_t>(c.a)]
                                                   .currentDelay
                                             : s.pair(c.wheel, c.a, c.b).currentDelay;
        EXPECT_EQ(delay, c.delay) << c.day;
        // The next draw is of that day, and holds it.
        const std::uint64_t next = upTo.draws.back() + 1;
        EXPECT_EQ(dates.day(next)->text(), c.day);
        const stats::DrawNumbers* draw = log.draw(next);
        const auto& venezia = draw->numbers[static_cast<std::size_t>(c.wheel)];
        EXPECT_NE(std::find(venezia.begin(), venezia.end(), c.a), venezia.end()) << c.day;
        if (c.b != 0) {
            EXPECT_NE(std::find(venezia.begin(), venezia.end(), c.b), venezia.end()) << c.day;
        }
    }
}

} // namespace
