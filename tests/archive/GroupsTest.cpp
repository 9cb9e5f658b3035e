// Groups of numbers and the national wheel, against counts made here straight from the
// shipped history's lines.
#include "Groups.h"
#include "ArchiveDraws.h"
#include "ArchiveReader.h"
#include "DrawSelection.h"
#include "HistoryImport.h"
#include "National.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

TEST(Groups, TheClassicGroups) {
    struct Case {
        groups::Family family;
        std::size_t groups;
        const char* name; // of one of them
        std::vector<int> numbers;
    };
    const std::vector<Case> cases = {
        {groups::Family::Cadenze, 10, "cadenza 0", {10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {groups::Family::Cadenze, 10, "cadenza 7", {7, 17, 27, 37, 47, 57, 67, 77, 87}},
        {groups::Family::Decine, 9, "decina 81-90", {81, 82, 83, 84, 85, 86, 87, 88, 89, 90}},
        {groups::Family::Figure, 9, "figura 1", {1, 10, 19, 28, 37, 46, 55, 64, 73, 82}},
        {groups::Family::Figure, 9, "figura 9", {9, 18, 27, 36, 45, 54, 63, 72, 81, 90}},
        {groups::Family::Gemelli, 1, "gemelli", {11, 22, 33, 44, 55, 66, 77, 88}},
    };
    for (const Case& c : cases) {
        const std::vector<groups::Group> family = groups::family(c.family);
        ASSERT_EQ(family.size(), c.groups) << c.name;
        const auto found = std::find_if(family.begin(), family.end(),
                                        [&](const groups::Group& g) { return g.name == c.name; });
        ASSERT_NE(found, family.end()) << c.name;
        EXPECT_EQ(found->numbers, c.numbers) << c.name;
        // Each family but the twins holds every number once.
        if (c.family != groups::Family::Gemelli) {
            std::multiset<int> all;
            for (const groups::Group& g : family)
                all.insert(g.numbers.begin(), g.numbers.end());
            EXPECT_EQ(all.size(), 90u) << c.name;
            EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), 90u) << c.name;
        }
    }
    for (std::size_t i = 0; i < groups::kFamilyNames.size(); ++i)
        EXPECT_EQ(groups::familyNamed(groups::kFamilyNames[i]), static_cast<groups::Family>(i));
    EXPECT_FALSE(groups::familyNamed("ambi"));
}

TEST(Groups, APlayersOwnSet) {
    using Kind = groups::Fault::Kind;
    struct Case {
        const char* text;
        const char* name; // nullptr when refused
        Kind kind = Kind::Empty;
        const char* wrong = "";
        int twice = 0;
    };
    for (const Case& c : {
             Case{"1,12,45", "1-12-45"},
             Case{"45, 1 ,12", "45-1-12"},
             Case{"90", "90"},
             Case{"", nullptr, Kind::Empty},
             Case{" ", nullptr, Kind::Empty},
             Case{"1,,2", nullptr, Kind::NotANumber, ""},
             Case{"1,91", nullptr, Kind::NotANumber, "91"},
             Case{"1;2", nullptr, Kind::NotANumber, "1;2"},
             Case{"1,2,", nullptr, Kind::NotANumber, ""},
             Case{"5,05", nullptr, Kind::NumberTwice, "", 5},
         }) {
        const groups::Parsed p = groups::parseSet(c.text);
        if (c.name) {
            ASSERT_TRUE(p.group) << c.text;
            EXPECT_EQ(p.group->name, c.name);
            continue;
        }
        ASSERT_TRUE(p.fault) << c.text;
        EXPECT_EQ(p.fault->kind, c.kind) << c.text;
        EXPECT_EQ(p.fault->text, c.wrong) << c.text;
        EXPECT_EQ(p.fault->value, c.twice) << c.text;
    }
}

// The shipped history, as its lines say: each day's wheels (national included) and numbers.
struct HistoryDay {
    std::string date;
    std::map<std::string, std::set<int>> wheels; // by code
};

std::vector<HistoryDay> historyDays() {
    std::ifstream in(DRUMO_HISTORY);
    std::vector<HistoryDay> days;
    std::string date, code;
    int n[5];
    while (in >> date >> code >> n[0] >> n[1] >> n[2] >> n[3] >> n[4]) {
        if (days.empty() || days.back().date != date)
            days.push_back({date, {}});
        days.back().wheels[code] = std::set<int>(n, n + 5);
    }
    return days;
}

// The figures of something that comes out in some of a run of draws, counted plainly.
stats::NumberStats counted(const std::vector<bool>& out) {
    stats::NumberStats s;
    std::uint64_t run = 0;
    for (const bool o : out) {
        if (o) {
            ++s.frequency;
            run = 0;
        } else {
            s.maxDelay = std::max(s.maxDelay, ++run);
        }
    }
    s.currentDelay = run;
    return s;
}

const std::vector<std::string> kCodes = {"BA", "CA", "FI", "GE", "MI", "NA",
                                         "PA", "RM", "TO", "VE", "",   "RN"};

// The history imported once, with its dates and national numbers.
class ShippedHistory : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        const std::string a = dir_->file("storico.txt");
        dates_ = std::make_unique<dates::DrawDates>();
        log_ = std::make_unique<stats::DrawLog>();
        ASSERT_TRUE(importAndRead(DRUMO_HISTORY, a, *dates_, *log_));
        days_ = historyDays();
    }
    static void TearDownTestSuite() {
        log_.reset();
        dates_.reset();
        dir_.reset();
    }

    // The draws from `since` to `until`, by the history's days, and their numbers in the
    // archive.
    static std::vector<std::uint64_t> between(const std::string& since, const std::string& until) {
        std::vector<std::uint64_t> draws;
        for (std::size_t d = 0; d < days_.size(); ++d)
            if (days_[d].date >= since && days_[d].date <= until)
                draws.push_back(d + 1);
        return draws;
    }
    // On the wheel at `w` (kCodes), over those draws: when the numbers that `out` picks came
    // out, in the draws that hold the wheel.
    template <typename Out>
    static std::vector<bool> runOf(std::size_t w, const std::vector<std::uint64_t>& draws,
                                   Out out) {
        std::vector<bool> run;
        for (const std::uint64_t d : draws) {
            const auto& wheels = days_[d - 1].wheels;
            if (kCodes[w].empty()) { // all ten
                bool any = false;
                for (const auto& [code, numbers] : wheels)
                    any = any || (code != "RN" && out(numbers));
                run.push_back(any);
            } else if (const auto found = wheels.find(kCodes[w]); found != wheels.end()) {
                run.push_back(out(found->second));
            }
        }
        return run;
    }

    static std::unique_ptr<TempDir> dir_;
    static std::unique_ptr<dates::DrawDates> dates_;
    static std::unique_ptr<stats::DrawLog> log_;
    static std::vector<HistoryDay> days_;
};
std::unique_ptr<TempDir> ShippedHistory::dir_;
std::unique_ptr<dates::DrawDates> ShippedHistory::dates_;
std::unique_ptr<stats::DrawLog> ShippedHistory::log_;
std::vector<HistoryDay> ShippedHistory::days_;

void expectSame(const stats::NumberStats& got, const stats::NumberStats& want,
                const std::string& what) {
    EXPECT_EQ(got.frequency, want.frequency) << what;
    EXPECT_EQ(got.currentDelay, want.currentDelay) << what;
    EXPECT_EQ(got.maxDelay, want.maxDelay) << what;
}

TEST_F(ShippedHistory, GroupsAgreeWithAPlainCount) {
    ASSERT_EQ(days_.size(), log_->wholeDraws());
    std::vector<groups::Group> all;
    for (const std::string_view name : groups::kFamilyNames)
        for (groups::Group& g : groups::family(*groups::familyNamed(name)))
            all.push_back(std::move(g));
    all.push_back(*groups::parseSet("1,12,45").group);
    all.push_back(*groups::parseSet("53").group);
    struct Range {
        const char* since;
        const char* until;
    };
    for (const Range& r : {Range{"", "9999"}, Range{"2005/01/01", "2012/12/31"}}) {
        const std::vector<std::uint64_t> draws = between(r.since, r.until);
        const groups::Figures figures = groups::figures(all, *log_, *dates_, draws);
        const std::vector<groups::GroupFigures>& got = figures.groups;
        ASSERT_EQ(got.size(), all.size());
        for (std::size_t w = 0; w < kCodes.size(); ++w)
            EXPECT_EQ(figures.draws[w], runOf(w, draws, [](const auto&) { return true; }).size())
                << kCodes[w];
        for (std::size_t g = 0; g < all.size(); ++g)
            for (std::size_t w = 0; w < kCodes.size(); ++w) {
                const std::set<int> members(all[g].numbers.begin(), all[g].numbers.end());
                const auto want = counted(runOf(w, draws, [&](const std::set<int>& numbers) {
                    return std::any_of(numbers.begin(), numbers.end(),
                                       [&](int n) { return members.count(n) > 0; });
                }));
                expectSame(got[g][w], want, all[g].name + " " + kCodes[w] + " from " + r.since);
            }
    }
}

TEST_F(ShippedHistory, TheNationalWheelAgreesWithItsLines) {
    const std::vector<std::uint64_t> draws = between("", "9999");
    const stats::NationalStatistics s = stats::nationalStatistics(*dates_, draws, true);
    const std::size_t rn = kCodes.size() - 1;
    EXPECT_EQ(s.numbers.draws, runOf(rn, draws, [](const auto&) { return true; }).size());
    EXPECT_GT(s.numbers.draws, 3000u);
    for (int n = 1; n <= 90; ++n) {
        const auto want = counted(
            runOf(rn, draws, [&](const std::set<int>& numbers) { return numbers.count(n); }));
        expectSame(s.numbers.numbers[static_cast<std::size_t>(n)], want,
                   "Nazionale " + std::to_string(n));
    }
    for (int a = 1; a <= 90; ++a)
        for (int b = a + 1; b <= 90; ++b) {
            const auto want = counted(runOf(rn, draws, [&](const std::set<int>& numbers) {
                return numbers.count(a) && numbers.count(b);
            }));
            const stats::PairStats& got = s.pair(a, b);
            expectSame({got.frequency, got.currentDelay, got.maxDelay, {}}, want,
                       "Nazionale " + std::to_string(a) + "-" + std::to_string(b));
        }
    // Its 53, the longest delay of any number on any wheel, as the press recalls it.
    EXPECT_EQ(s.numbers.numbers[53].maxDelay, 257u);
}

} // namespace
