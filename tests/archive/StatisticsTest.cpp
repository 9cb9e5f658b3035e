#include "Statistics.h"
#include "DrawSelection.h"
#include "Draws.h"
#include "History.h"
#include "HistoryCounts.h"
#include "Number.h"
#include "StatisticsBuilder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

using archive::Record;

// The figures as the programs take them from an archive file, read once.
stats::Statistics readFrom(const std::string& path, const stats::Options& options,
                           const stats::DrawRange& range = {}) {
    dates::DrawDates dates;
    return stats::readFigures(path, options, range, dates).statistics;
}

std::string archived(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& record : records)
        archive::appendFormattedRecord(bytes, record);
    return bytes;
}

// Those records as an archive's, every wheel and all of them.
stats::Statistics of(const std::vector<Record>& records, bool pairs = false) {
    TempDir dir;
    writeBytes(dir.file("a.txt"), archived(records));
    return readFrom(dir.file("a.txt"), {true, pairs, 0});
}

// Three draws; Bari is wheel 0, Cagliari wheel 1, the other wheels empty unless given.
std::vector<Record> threeDraws() {
    std::vector<Record> records(30);
    records[0] = {"1", "2", "3", "4", "5"};      // Bari, draw 1
    records[1] = {"1", " 07 ", "x", "", "91"};   // Cagliari, draw 1: 1 and 7 count
    records[10] = {"1", "6", "7", "8", "1"};     // Bari, draw 2: 1 twice counts once
    records[11] = {"", "", "", "", ""};          // Cagliari misses draw 2
    records[20] = {"9", "10", "11", "12", "13"}; // Bari, draw 3
    records[21] = {"7", "2", "3", "4", "5"};     // Cagliari, draw 3
    return records;
}

TEST(Statistics, HandComputedFigures) {
    const stats::Statistics s = of(threeDraws());
    const auto& bari = s.wheels[0];
    EXPECT_EQ(bari.draws, 3u);
    struct Row {
        int wheel, number;
        std::uint64_t frequency, current, longest;
        std::optional<std::uint64_t> last;
    };
    const Row rows[] = {
        {0, 1, 2, 1, 1, 2},
        {0, 2, 1, 2, 2, 1},
        {0, 9, 1, 0, 2, 3},
        {0, 90, 0, 3, 3, {}},
        {1, 1, 1, 1, 1, 1},
        {1, 7, 2, 0, 0, 3},
        {1, 2, 1, 0, 1, 3},
        // All wheels: three draws; 1 came out on two wheels in draw 1 and on one in draw 2.
        {stats::kAllWheels, 1, 3, 1, 1, 2},
        {stats::kAllWheels, 7, 3, 0, 0, 3},
        {stats::kAllWheels, 13, 1, 0, 2, 3},
    };
    for (const Row& r : rows) {
        const auto& n = s.wheels[r.wheel].numbers[r.number];
        EXPECT_EQ(n.frequency, r.frequency) << r.wheel << "/" << r.number;
        EXPECT_EQ(n.currentDelay, r.current) << r.wheel << "/" << r.number;
        EXPECT_EQ(n.maxDelay, r.longest) << r.wheel << "/" << r.number;
        EXPECT_EQ(n.lastDraw, r.last) << r.wheel << "/" << r.number;
    }
    // Cagliari's empty record does not count; "x", "" and "91" are not numbers.
    EXPECT_EQ(s.wheels[1].draws, 2u);
    EXPECT_EQ(s.wheels[1].notNumbers, 3u);
    EXPECT_EQ(s.wheels[2].draws, 0u);
    EXPECT_EQ(s.wheels[2].numbers[5].currentDelay, 0u);
    EXPECT_EQ(s.wheels[stats::kAllWheels].draws, 3u);
}

// The values left out of the figures are counted, and the first of them is found by its draw and
// wheel, however the figures are taken: from the file's bytes, from the records an entry adds,
// over the last draws, with or without the numbers and all wheels.
TEST(Statistics, TheFiguresSayWhatTheyLeftOut) {
    std::vector<Record> records(30, Record{"1", "2", "3", "4", "5"});
    records[15] = {"1", "abc", "3", "4", "5"}; // Napoli, draw 2
    records[20] = {"0", "2", "3", "4", "5"};   // Bari, draw 3
    records[27] = {"", "", "", "", ""};        // Roma not drawn in draw 3: nothing left out
    records[29] = {"1", "2", "+9", "455", ""}; // Venezia, draw 3
    using stats::Place;
    struct Case {
        const char* how;
        stats::Statistics figures;
        std::uint64_t notNumbers;
        std::optional<Place> first;
    };
    TempDir dir;
    const std::string path = dir.file("a.txt");
    writeBytes(path, archived(records));
    stats::DrawLog log;
    for (const Record& record : records)
        log.add(record);
    stats::Options bare;
    bare.allWheels = false;
    bare.numbers = false;
    const std::vector<Case> cases = {
        {"from the bytes", of(records), 5, Place{2, 5}},
        {"record by record, as entries add them", log.statistics({}), 5, Place{2, 5}},
        {"from the bytes, bare", readFrom(path, bare), 5, Place{2, 5}},
        {"the last draw", log.statistics({true, true, 1}), 4, Place{3, 0}},
        {"the last two", log.statistics({false, false, 2, false}), 5, Place{2, 5}},
        {"the last three, from the file", readFrom(path, {true, false, 3}, {3, {}, {}}), 5,
         Place{2, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.figures.notNumbers(), c.notNumbers) << c.how;
        EXPECT_EQ(c.figures.firstNotNumber(), c.first) << c.how;
    }
    const stats::Statistics& s = cases[0].figures;
    EXPECT_EQ(s.wheels[0].notNumbers, 1u);
    EXPECT_EQ(s.wheels[0].firstNotNumber, (Place{3, 0}));
    EXPECT_EQ(s.wheels[9].notNumbers, 3u);
    EXPECT_EQ(s.wheels[9].firstNotNumber, (Place{3, 9}));
    EXPECT_FALSE(s.wheels[7].firstNotNumber);
    EXPECT_EQ(s.wheels[stats::kAllWheels].notNumbers, 5u);
    EXPECT_EQ(s.wheels[stats::kAllWheels].firstNotNumber, (Place{2, 5}));
}

TEST(Statistics, APartialLastDrawCountsAsFarAsItGoes) {
    std::vector<Record> records = threeDraws();
    records.push_back({"90", "1", "2", "3", "4"}); // Bari of a fourth draw, and nothing more
    const stats::Statistics s = of(records);
    EXPECT_EQ(s.wheels[0].draws, 4u);
    EXPECT_EQ(s.wheels[0].numbers[90].lastDraw, 4u);
    EXPECT_EQ(s.wheels[0].numbers[90].maxDelay, 3u);
    EXPECT_EQ(s.wheels[1].draws, 2u);
    EXPECT_EQ(s.wheels[stats::kAllWheels].draws, 4u);
    EXPECT_EQ(s.wheels[stats::kAllWheels].numbers[7].currentDelay, 1u);
}

TEST(Statistics, ADrawWithEveryRecordEmptyCountsForNoWheel) {
    std::vector<Record> records = threeDraws();
    records.resize(40); // a fourth draw, all empty
    records.push_back({"1", "", "", "", ""});
    const stats::Statistics s = of(records);
    EXPECT_EQ(s.wheels[0].draws, 4u);
    EXPECT_EQ(s.wheels[stats::kAllWheels].draws, 4u);
    // 1 came out in draws 1, 2 and 5: one counted draw without it, not two.
    for (const std::size_t w : {std::size_t{0}, std::size_t{stats::kAllWheels}}) {
        const stats::NumberStats& one = s.wheels[w].numbers[1];
        EXPECT_EQ(one.maxDelay, 1u) << w;
        EXPECT_EQ(one.currentDelay, 0u) << w;
        EXPECT_EQ(one.lastDraw, 5u) << w;
    }
}

// The whole history, against figures computed here straight from the history file.
TEST(Statistics, TheWholeHistoryAgreesWithAnIndependentCount) {
    std::ifstream in(DRUMO_HISTORY);
    ASSERT_TRUE(in) << DRUMO_HISTORY;
    std::stringstream text;
    text << in.rdbuf();
    const auto draws = history::parse(text.str());
    const stats::Statistics s = of(history::toRecords(draws));

    const std::string codes = "BA CA FI GE MI NA PA RM TO VE";
    // Per wheel, the list of the wheel's own draws (as sets of numbers) in order.
    std::map<std::string, std::vector<std::vector<int>>> byWheel;
    // Over all wheels, each draw (one date) as the numbers of all its wheels.
    std::vector<std::vector<int>> byDate;
    std::istringstream lines(text.str());
    std::string date, code, lastDate;
    int n[5];
    while (lines >> date >> code >> n[0] >> n[1] >> n[2] >> n[3] >> n[4]) {
        if (code == "RN")
            continue;
        byWheel[code].push_back({n[0], n[1], n[2], n[3], n[4]});
        if (date != lastDate)
            byDate.emplace_back();
        lastDate = date;
        byDate.back().insert(byDate.back().end(), n, n + 5);
    }
    for (std::size_t w = 0; w < 10; ++w) {
        const auto& wheelDraws = byWheel[codes.substr(3 * w, 2)];
        ASSERT_EQ(s.wheels[w].draws, wheelDraws.size());
        for (int number = 1; number <= 90; ++number) {
            std::uint64_t frequency = 0, run = 0, longest = 0;
            for (const auto& d : wheelDraws) {
                if (std::find(d.begin(), d.end(), number) != d.end()) {
                    ++frequency;
                    run = 0;
                } else {
                    longest = std::max(longest, ++run);
                }
            }
            const auto& got = s.wheels[w].numbers[number];
            ASSERT_EQ(got.frequency, frequency) << w << "/" << number;
            ASSERT_EQ(got.currentDelay, run) << w << "/" << number;
            ASSERT_EQ(got.maxDelay, longest) << w << "/" << number;
        }
    }
    const auto& all = s.wheels[stats::kAllWheels];
    ASSERT_EQ(all.draws, byDate.size());
    EXPECT_EQ(all.draws, kHistoryDraws);
    for (int number = 1; number <= 90; ++number) {
        std::uint64_t frequency = 0, run = 0, longest = 0, last = 0;
        for (std::size_t d = 0; d < byDate.size(); ++d) {
            const auto times = std::count(byDate[d].begin(), byDate[d].end(), number);
            frequency += static_cast<std::uint64_t>(times);
            if (times > 0) {
                run = 0;
                last = d + 1;
            } else {
                longest = std::max(longest, ++run);
            }
        }
        const auto& got = all.numbers[number];
        ASSERT_EQ(got.frequency, frequency) << number;
        ASSERT_EQ(got.currentDelay, run) << number;
        ASSERT_EQ(got.maxDelay, longest) << number;
        ASSERT_EQ(got.lastDraw, last > 0 ? std::optional<std::uint64_t>(last) : std::nullopt)
            << number;
    }
}

// All wheels over runs longer than a few hundred draws, which real draws never have: a few
// frequent numbers and many rare ones, empty records, and stretches of draws with every record
// empty. The figures at every checkpoint (a partial draw among them) against a count made here.
TEST(Statistics, AllWheelsOverLongRunsAgreesWithAnIndependentCount) {
    std::mt19937 random(7); // the engine is the same everywhere; its raw output only
    std::vector<Record> records;
    for (int d = 1; d <= 1300; ++d) {
        const bool silent = (d >= 400 && d < 700) || d % 97 == 0;
        for (int w = 0; w < 10; ++w) {
            Record r{"", "", "", "", ""};
            if (!silent && random() % 3 != 0)
                for (auto& value : r) {
                    // Smaller numbers far more often: 90 comes out about once in 300 draws.
                    const auto n = 1 + random() % (1 + random() % 90);
                    value = random() % 4 == 0 ? "x" : std::to_string(n);
                }
            records.push_back(r);
        }
    }
    records[0] = {"86", "87", "88", "89", "90"}; // rare numbers at the very start
    for (const std::size_t checkpoint :
         {10u, 2540u, 2550u, 2560u, 5100u, 5103u, 5110u, 7650u, 9990u, 13000u}) {
        const std::vector<Record> read(records.begin(),
                                       records.begin() + static_cast<long>(checkpoint));
        std::vector<std::set<int>> draws; // the numbers of each draw that counts
        for (std::size_t at = 0; at < read.size(); at += 10) {
            std::set<int> numbers;
            bool counts = false;
            for (std::size_t r = at; r < std::min(at + 10, read.size()); ++r)
                for (const std::string& value : read[r]) {
                    counts = counts || !value.empty();
                    if (const auto n = archive::lottoNumber(value))
                        numbers.insert(*n);
                }
            if (counts)
                draws.push_back(numbers);
        }
        const stats::Statistics s = of(read);
        const auto& all = s.wheels[stats::kAllWheels];
        ASSERT_EQ(all.draws, draws.size()) << checkpoint;
        for (int number = 1; number <= 90; ++number) {
            std::uint64_t run = 0, longest = 0;
            for (const auto& d : draws) {
                run = d.count(number) ? 0 : run + 1;
                longest = std::max(longest, run);
            }
            const auto& got = all.numbers[static_cast<std::size_t>(number)];
            ASSERT_EQ(got.currentDelay, run) << checkpoint << "/" << number;
            ASSERT_EQ(got.maxDelay, longest) << checkpoint << "/" << number;
        }
    }
    // The rare numbers came out now and then, with runs between longer than a byte counts.
    const stats::Statistics whole = of(records);
    const stats::NumberStats& rare = whole.wheels[stats::kAllWheels].numbers[90];
    EXPECT_GT(rare.frequency, 1u);
    EXPECT_GT(rare.maxDelay, 255u);
}

} // namespace

namespace {

// A value counts as a number from 1 to 90 only by its value (Number.h): one outside the table
// must not land in it.
TEST(Statistics, ValuesCountAsTheNumbersTheyAre) {
    std::vector<Record> records(10);
    records[0] = {"091", "00", "0090", "000", "9"};
    const stats::Statistics s = of(records);
    EXPECT_EQ(s.wheels[0].notNumbers, 3u);
    EXPECT_EQ(s.wheels[0].numbers[90].frequency, 1u);
    EXPECT_EQ(s.wheels[0].numbers[9].frequency, 1u);
    EXPECT_EQ(s.wheels[0].numbers[91 % 90].frequency, 0u);
}

} // namespace

namespace {

TEST(Pairs, EveryPairHasItsOwnIndexInOrder) {
    int expected = 0;
    for (int a = 1; a <= 90; ++a)
        for (int b = a + 1; b <= 90; ++b) {
            ASSERT_EQ(stats::pairIndex(a, b), expected) << a << "-" << b;
            ASSERT_EQ(stats::pairAt(expected), std::make_pair(a, b));
            ++expected;
        }
    EXPECT_EQ(expected, stats::kPairs);
}

stats::Statistics withPairs(const std::vector<Record>& records) {
    return of(records, true);
}

// A pair's figures on a wheel, as a test expects them.
struct PairRow {
    int wheel, a, b;
    std::uint64_t frequency, current, longest;
};
void expectPairs(const stats::Statistics& s, std::initializer_list<PairRow> rows) {
    for (const PairRow& r : rows) {
        const stats::PairStats& p = s.pair(r.wheel, r.a, r.b);
        EXPECT_EQ(p.frequency, r.frequency) << r.wheel << ": " << r.a << "-" << r.b;
        EXPECT_EQ(p.currentDelay, r.current) << r.wheel << ": " << r.a << "-" << r.b;
        EXPECT_EQ(p.maxDelay, r.longest) << r.wheel << ": " << r.a << "-" << r.b;
    }
}

TEST(Pairs, HandComputedFigures) {
    std::vector<Record> records = threeDraws();
    records[12] = {"1", "2", "50", "51", "52"}; // Firenze, draw 2: 1-2 on another wheel
    const stats::Statistics s = withPairs(records);
    expectPairs(
        s, {
               // Bari: 1 2 3 4 5, then 1 6 7 8 1, then 9 10 11 12 13.
               {0, 1, 2, 1, 2, 2},
               {0, 1, 6, 1, 1, 1},
               {0, 6, 8, 1, 1, 1},
               {0, 9, 13, 1, 0, 2},
               {0, 89, 90, 0, 3, 3},
               // Cagliari counts two draws: 1 7 (and values that are not numbers), then 7 2 3 4 5.
               {1, 1, 7, 1, 1, 1},
               {1, 2, 7, 1, 0, 1},
               // Firenze counts its one draw.
               {2, 1, 2, 1, 0, 0},
               // All wheels: 1-2 out in draw 1 (Bari) and draw 2 (Firenze), not in draw 3.
               {stats::kAllWheels, 1, 2, 2, 1, 1},
               // 2-3: Bari in draw 1, Cagliari in draw 3, twice in the sum.
               {stats::kAllWheels, 2, 3, 2, 0, 1},
               // 1-7 on Cagliari in draw 1 and on Bari in draw 2.
               {stats::kAllWheels, 1, 7, 2, 1, 1},
               {stats::kAllWheels, 89, 90, 0, 3, 3},
           });
    // Two numbers on different wheels of one draw are not a pair of that draw: 10 (Bari,
    // draw 3) and 7 (Cagliari, draw 3).
    EXPECT_EQ(s.pair(stats::kAllWheels, 7, 10).frequency, 0u);
    EXPECT_EQ(s.pair(stats::kAllWheels, 7, 10).currentDelay, 3u);
}

// Over more draws than real archives hold: pairs out in every draw (more than 65,535 times),
// and pairs unseen on a wheel for 32,767 draws and more, against figures worked out by hand.
TEST(Pairs, LongArchivesKeepExactFigures) {
    constexpr std::uint32_t kDraws = 70000;
    using Five = std::array<std::uint8_t, 5>;
    stats::StatisticsBuilder builder(true, true);
    for (std::uint32_t d = 1; d <= kDraws; ++d) {
        stats::DrawNumbers draw;
        draw.counted = 0b11111; // Bari to Milano
        draw.numbers[0] = Five{1, 2, 3, 4, 5};
        draw.numbers[1] =
            d == 1 || d == 40001 || d == kDraws ? Five{1, 2, 60, 61, 62} : Five{60, 61, 62, 63, 64};
        draw.numbers[2] = d == 50000 ? Five{3, 4, 70, 71, 72} : Five{70, 71, 72, 73, 74};
        draw.numbers[3] = d == 35000 ? Five{60, 70, 80, 81, 82} : Five{10, 20, 30, 40, 50};
        draw.numbers[4] = d == 1 || d == 32769 || d == 65538 ? Five{11, 12, 13, 14, 15}
                                                             : Five{16, 17, 18, 19, 20};
        builder.addDraw(draw, d);
    }
    expectPairs(builder.finish(),
                {
                    {0, 1, 2, kDraws, 0, 0},
                    {1, 1, 2, 3, 0, 39999}, // draws 1, 40001 and 70000
                    {2, 3, 4, 1, 20000, 49999},
                    {2, 1, 2, 0, kDraws, kDraws},
                    {3, 10, 20, kDraws - 1, 0, 1},
                    {3, 60, 70, 1, 35000, 35000},
                    {4, 11, 12, 3, kDraws - 65538, 32768}, // gaps of 32,767 and 32,768
                    {stats::kAllWheels, 1, 2, kDraws + 3, 0, 0},
                    {stats::kAllWheels, 3, 4, kDraws + 1, 0, 0},
                    {stats::kAllWheels, 60, 70, 1, 35000, 35000},
                });
}

// Of two gaps too long for a pair's own slot, the longer is its maximum delay, whichever came
// first.
TEST(Pairs, TheLongestOfTheLongGapsIsKept) {
    using Five = std::array<std::uint8_t, 5>;
    stats::StatisticsBuilder builder(true, true);
    for (std::uint32_t d = 1; d <= 80000; ++d) {
        stats::DrawNumbers draw;
        draw.counted = 1u << 5; // Napoli alone
        draw.numbers[5] = d == 1 || d == 40001 || d == 73001 ? Five{21, 22, 30, 31, 32}
                                                             : Five{40, 41, 42, 43, 44};
        builder.addDraw(draw, d);
    }
    // Gaps of 39,999 and 32,999 draws, then 6,999 since.
    expectPairs(builder.finish(), {{5, 21, 22, 3, 6999, 39999}});
}

// A record of five values that are none of them numbers is a wheel drawn: it counts, and its
// five values are left out, over the whole archive as over the last draws.
TEST(Statistics, ARecordOfNoNumbersIsAWheelDrawn) {
    std::vector<Record> records = threeDraws();
    records[10] = {"a", "b", "c", "d", "e"}; // Bari, draw 2
    TempDir dir;
    writeBytes(dir.file("a.txt"), archived(records));
    stats::DrawLog log;
    for (const Record& r : records)
        log.add(r);
    for (const auto& [how, s] :
         {std::pair{"the whole archive", readFrom(dir.file("a.txt"), {true, false, 0})},
          std::pair{"the last two, from the file",
                    readFrom(dir.file("a.txt"), {true, false, 2}, {2, {}, {}})},
          std::pair{"the last two, kept", log.statistics({true, false, 2})}}) {
        const bool whole = std::string(how) == "the whole archive";
        EXPECT_EQ(s.wheels[0].draws, whole ? 3u : 2u) << how;
        EXPECT_EQ(s.wheels[0].notNumbers, 5u) << how;
        EXPECT_EQ(s.wheels[0].firstNotNumber, (stats::Place{2, 0})) << how;
        // 1 came out in draw 1 only: draws 2 and 3 without it.
        EXPECT_EQ(s.wheels[0].numbers[1].currentDelay, 2u) << how;
    }
}

// The last N draws give the figures of an archive of only those draws, but for where a number
// last came out, which keeps its draw in the whole archive.
TEST(Pairs, TheLastDrawsAreAnArchiveOfTheirOwn) {
    std::vector<Record> records = threeDraws();
    records.push_back({"90", "1", "2", "3", "4"}); // a partial fourth draw
    stats::DrawLog log;
    for (const Record& r : records)
        log.add(r);
    EXPECT_EQ(log.draws(), 4u);
    for (std::uint64_t last : {1, 2, 3, 4, 9}) {
        const std::size_t taken = std::min<std::size_t>(last, 4);
        const std::vector<Record> suffix(records.begin() + static_cast<long>(10 * (4 - taken)),
                                         records.end());
        const stats::Statistics expected = withPairs(suffix);
        const stats::Statistics got = log.statistics({true, true, last});
        EXPECT_EQ(got.firstDraw, 5 - taken) << last;
        for (int w = 0; w <= stats::kAllWheels; ++w) {
            EXPECT_EQ(got.wheels[w].draws, expected.wheels[w].draws) << last << "/" << w;
            EXPECT_EQ(got.wheels[w].notNumbers, expected.wheels[w].notNumbers);
            for (int n = 1; n <= 90; ++n) {
                const auto& a = got.wheels[w].numbers[n];
                const auto& b = expected.wheels[w].numbers[n];
                ASSERT_EQ(a.frequency, b.frequency) << last << "/" << w << "/" << n;
                ASSERT_EQ(a.currentDelay, b.currentDelay) << last << "/" << w << "/" << n;
                ASSERT_EQ(a.maxDelay, b.maxDelay) << last << "/" << w << "/" << n;
                ASSERT_EQ(a.lastDraw.has_value(), b.lastDraw.has_value());
                if (a.lastDraw) {
                    ASSERT_EQ(*a.lastDraw, *b.lastDraw + (4 - taken)) << last;
                }
            }
            for (int p = 0; p < stats::kPairs; ++p) {
                const auto& a = got.pairs[w * stats::kPairs + p];
                const auto& b = expected.pairs[w * stats::kPairs + p];
                ASSERT_EQ(a.frequency, b.frequency) << last << "/" << w << "/" << p;
                ASSERT_EQ(a.currentDelay, b.currentDelay) << last << "/" << w << "/" << p;
                ASSERT_EQ(a.maxDelay, b.maxDelay) << last << "/" << w << "/" << p;
                ASSERT_EQ(a.lastDraw.has_value(), b.lastDraw.has_value());
                if (a.lastDraw) {
                    ASSERT_EQ(*a.lastDraw, *b.lastDraw + (4 - taken)) << last << "/" << p;
                }
            }
        }
    }
}

std::string historyText() {
    std::ifstream in(DRUMO_HISTORY);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Published the day each pair came out: its delay, counted on the history up to the draw
// before.
TEST(Pairs, ThePublishedDelaysOfTwoPairs) {
    const std::string text = historyText();
    ASSERT_FALSE(text.empty());
    const auto draws = history::parse(text);
    struct Case {
        const char* date;
        int wheel, a, b;
        std::uint64_t delay;
    };
    for (const Case& c : {Case{"2018/10/04", 9, 1, 33, 2542}, Case{"2020/11/26", 5, 4, 90, 2242}}) {
        std::vector<history::Draw> before;
        for (const auto& d : draws)
            if (d.date() < c.date)
                before.push_back(d);
        ASSERT_LT(before.size(), draws.size());
        const stats::Statistics s = withPairs(history::toRecords(before));
        EXPECT_EQ(s.pair(c.wheel, c.a, c.b).currentDelay, c.delay) << c.date;
        // And that draw brought it out.
        before.push_back(draws[before.size()]);
        EXPECT_EQ(withPairs(history::toRecords(before)).pair(c.wheel, c.a, c.b).currentDelay, 0u)
            << c.date;
    }
}

// The whole history's pairs, against a count made here from the history file's lines: taken
// as a load or an entry takes them, record by record, and then, below, read from the file.
TEST(Pairs, TheWholeHistoryAgreesWithAnIndependentCount) {
    const std::string text = historyText();
    stats::DrawLog log;
    for (const Record& record : history::toRecords(history::parse(text)))
        log.add(record);
    const stats::Statistics s = log.statistics({true, true, 0});

    // Each wheel's draws, and each date's pairs over all wheels, as sets of "a-b"; and the date's
    // draw in the archive (from 1) for each of a wheel's draws.
    const std::string codes = "BA CA FI GE MI NA PA RM TO VE";
    std::map<std::string, std::vector<std::set<int>>> byWheel;
    std::map<std::string, std::vector<std::uint64_t>> drawOf;
    std::vector<std::set<int>> byDate;
    std::vector<std::uint64_t> dateDraws;
    std::istringstream lines(text);
    std::string date, code, lastDate;
    int n[5];
    while (lines >> date >> code >> n[0] >> n[1] >> n[2] >> n[3] >> n[4]) {
        if (date != lastDate) {
            byDate.emplace_back();
            dateDraws.push_back(byDate.size());
        }
        lastDate = date;
        if (code == "RN")
            continue;
        std::set<int> pairs;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                if (n[i] < n[j])
                    pairs.insert(n[i] * 100 + n[j]);
        byWheel[code].push_back(pairs);
        drawOf[code].push_back(byDate.size());
        byDate.back().insert(pairs.begin(), pairs.end());
    }
    // Per pair, the draws it came out in; its delays are the gaps between them.
    struct Count {
        std::uint64_t frequency = 0, run = 0, longest = 0;
        std::optional<std::uint64_t> last; // of the draws counted, from 0
    };
    const auto count = [](const std::vector<std::set<int>>& draws) {
        std::map<int, std::vector<std::uint64_t>> outIn;
        for (std::uint64_t d = 0; d < draws.size(); ++d)
            for (const int pair : draws[d])
                outIn[pair].push_back(d);
        std::map<int, Count> counts;
        for (int a = 1; a <= 90; ++a)
            for (int b = a + 1; b <= 90; ++b) {
                const std::vector<std::uint64_t>& seen = outIn[a * 100 + b];
                Count& c = counts[a * 100 + b];
                c.frequency = seen.size();
                std::uint64_t next = 0; // the first draw not yet accounted for
                for (const std::uint64_t d : seen) {
                    c.longest = std::max(c.longest, d - next);
                    next = d + 1;
                }
                c.run = draws.size() - next;
                c.longest = std::max(c.longest, c.run);
                if (!seen.empty())
                    c.last = seen.back();
            }
        return counts;
    };
    std::map<int, std::uint64_t> sums;
    for (int w = 0; w <= 10; ++w) {
        const std::string wheel = w < 10 ? codes.substr(3 * static_cast<std::size_t>(w), 2) : "";
        const std::map<int, Count> counts = count(w < 10 ? byWheel[wheel] : byDate);
        const std::vector<std::uint64_t>& archiveDraw = w < 10 ? drawOf[wheel] : dateDraws;
        for (const auto& [pair, c] : counts) {
            const stats::PairStats& got = s.pair(w, pair / 100, pair % 100);
            if (w < 10)
                sums[pair] += c.frequency;
            ASSERT_EQ(got.frequency, w < 10 ? c.frequency : sums[pair]) << w << ": " << pair;
            ASSERT_EQ(got.currentDelay, c.run) << w << ": " << pair;
            ASSERT_EQ(got.maxDelay, c.longest) << w << ": " << pair;
            ASSERT_EQ(got.lastDraw, c.last ? std::optional(archiveDraw[*c.last]) : std::nullopt)
                << w << ": " << pair;
        }
    }

    // Read from the archive the history makes, as numbers straight from its bytes, with the
    // numbers or without them, the figures are the same.
    TempDir dir;
    const std::string path = dir.file("history.txt");
    writeBytes(path, archived(history::toRecords(history::parse(text))));
    stats::Options options;
    options.pairs = true;
    for (const bool numbers : {true, false}) {
        options.numbers = numbers;
        const stats::Statistics read = readFrom(path, options);
        ASSERT_FALSE(read.failure);
        EXPECT_EQ(read.records, s.records);
        ASSERT_EQ(read.pairs.size(), s.pairs.size());
        for (std::size_t p = 0; p < s.pairs.size(); ++p) {
            ASSERT_EQ(read.pairs[p].frequency, s.pairs[p].frequency) << p;
            ASSERT_EQ(read.pairs[p].currentDelay, s.pairs[p].currentDelay) << p;
            ASSERT_EQ(read.pairs[p].maxDelay, s.pairs[p].maxDelay) << p;
            ASSERT_EQ(read.pairs[p].lastDraw, s.pairs[p].lastDraw) << p;
        }
        for (int w = 0; w <= stats::kAllWheels; ++w) {
            const stats::WheelStats& got = read.wheels[static_cast<std::size_t>(w)];
            const stats::WheelStats& want = s.wheels[static_cast<std::size_t>(w)];
            EXPECT_EQ(got.draws, want.draws) << w;
            EXPECT_EQ(got.notNumbers, want.notNumbers) << w;
            for (int n = 1; n <= stats::kNumbers; ++n) {
                const stats::NumberStats& a = got.numbers[static_cast<std::size_t>(n)];
                const stats::NumberStats& b = want.numbers[static_cast<std::size_t>(n)];
                EXPECT_EQ(a.frequency, numbers ? b.frequency : 0) << w << "/" << n;
                EXPECT_EQ(a.currentDelay, numbers ? b.currentDelay : 0) << w << "/" << n;
                EXPECT_EQ(a.maxDelay, numbers ? b.maxDelay : 0) << w << "/" << n;
                EXPECT_EQ(a.lastDraw, numbers ? b.lastDraw : std::nullopt) << w << "/" << n;
            }
        }
    }
}

// The history's draws as the statistics take them.
std::vector<stats::DrawNumbers> historyNumbers() {
    const std::vector<history::Draw> draws = history::parse(historyText());
    std::vector<stats::DrawNumbers> numbers(draws.size());
    for (std::size_t d = 0; d < draws.size(); ++d) {
        numbers[d].numbers = draws[d].numbers;
        numbers[d].counted = draws[d].wheels;
    }
    return numbers;
}

// Every pair's figures, and every number's on every wheel, the same in both; `at` says where.
void expectSameFigures(const stats::Statistics& got, const stats::Statistics& want,
                       const std::string& at) {
    ASSERT_EQ(got.pairs.size(), want.pairs.size()) << at;
    for (std::size_t p = 0; p < want.pairs.size(); ++p) {
        ASSERT_EQ(got.pairs[p].frequency, want.pairs[p].frequency) << at << ": " << p;
        ASSERT_EQ(got.pairs[p].currentDelay, want.pairs[p].currentDelay) << at << ": " << p;
        ASSERT_EQ(got.pairs[p].maxDelay, want.pairs[p].maxDelay) << at << ": " << p;
        ASSERT_EQ(got.pairs[p].lastDraw, want.pairs[p].lastDraw) << at << ": " << p;
    }
    for (std::size_t w = 0; w <= stats::kAllWheels; ++w) {
        ASSERT_EQ(got.wheels[w].draws, want.wheels[w].draws) << at << ": " << w;
        for (std::size_t n = 1; n <= stats::kNumbers; ++n) {
            ASSERT_EQ(got.wheels[w].numbers[n].frequency, want.wheels[w].numbers[n].frequency)
                << at << ": " << w << "/" << n;
            ASSERT_EQ(got.wheels[w].numbers[n].maxDelay, want.wheels[w].numbers[n].maxDelay)
                << at << ": " << w << "/" << n;
        }
    }
}

// Figures taken part way through a long reading, the pairs still being counted behind it, are
// those of the draws so far, and the reading goes on from there: at each checkpoint (within a
// block of draws and at its end), against a count of only those draws.
TEST(Pairs, FiguresPartWayThroughAreThoseSoFar) {
    const std::vector<stats::DrawNumbers> numbers = historyNumbers();
    stats::StatisticsBuilder reading(true, true);
    std::size_t added = 0;
    for (const std::size_t checkpoint : {std::size_t{700}, std::size_t{1024}, std::size_t{2600},
                                         std::size_t{5121}, numbers.size()}) {
        for (; added < checkpoint; ++added)
            reading.addDraw(numbers[added], added + 1);
        stats::StatisticsBuilder soFar(true, true);
        for (std::size_t d = 0; d < checkpoint; ++d)
            soFar.addDraw(numbers[d], d + 1);
        expectSameFigures(reading.finish(), soFar.finish(), std::to_string(checkpoint));
    }
}

// However many threads the machine gives the pairs (the wheels split among them, all wheels'
// draws in stretches of each block), the figures are those of one thread for each kind, at
// every checkpoint: over the history with, here and there, a draw with no wheel, a pair out on
// two wheels of one draw, and a number twice in a record, each of them in every stretch.
TEST(Pairs, CountedOnAnyNumberOfThreadsTheFiguresAreTheSame) {
    std::vector<stats::DrawNumbers> numbers = historyNumbers();
    for (std::size_t d = 0; d < numbers.size(); ++d) {
        if (d % 97 == 3)
            numbers[d].counted = 0;
        if (d % 89 == 5)
            numbers[d].numbers[1] = numbers[d].numbers[0];
        if (d % 83 == 7)
            numbers[d].numbers[2][4] = numbers[d].numbers[2][0];
    }
    const std::vector<std::size_t> checkpoints = {1100, 2048, 3500, numbers.size()};
    std::vector<stats::Statistics> oneEach;
    {
        stats::StatisticsBuilder builder(true, true, true, 1);
        std::size_t added = 0;
        for (const std::size_t checkpoint : checkpoints) {
            for (; added < checkpoint; ++added)
                builder.addDraw(numbers[added], added + 1);
            oneEach.push_back(builder.finish());
        }
    }
    for (const unsigned cores : {4u, 6u, 8u, 10u, 12u, 14u, 64u}) {
        stats::StatisticsBuilder builder(true, true, true, cores);
        std::size_t added = 0;
        for (std::size_t c = 0; c < checkpoints.size(); ++c) {
            for (; added < checkpoints[c]; ++added)
                builder.addDraw(numbers[added], added + 1);
            expectSameFigures(builder.finish(), oneEach[c],
                              std::to_string(cores) + " cores, " + std::to_string(added));
        }
    }
}

} // namespace
