// A ticket checked against hand-made draws, by the lottery's payout table.
#include "Ticket.h"
#include "ArchiveDraws.h"

#include "DrawSelection.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

using archive::Record;
using ticket::Range;
using ticket::Ticket;

// Draws without a companion: no dates, no national wheel.
const dates::DrawDates kUndated;

// Draws of the given Bari and Venezia records, every other wheel empty unless given.
stats::DrawLog drawsOf(const std::vector<std::vector<Record>>& draws) {
    stats::DrawLog log;
    for (const auto& wheels : draws)
        for (int w = 0; w < 10; ++w)
            log.add(w < static_cast<int>(wheels.size()) ? wheels[static_cast<std::size_t>(w)]
                                                        : Record{});
    return log;
}

// A ticket with the same stake on every bet.
Ticket played(std::vector<int> numbers, std::vector<int> wheels, std::vector<int> bets,
              std::int64_t stake) {
    Ticket t{std::move(numbers), std::move(wheels), std::move(bets), {}};
    t.stakeEach(stake);
    return t;
}

// Ten wheels, Bari and Venezia as given, the rest drawn but with other numbers.
std::vector<Record> draw(const Record& bari, const Record& venezia) {
    std::vector<Record> wheels(10, Record{"80", "81", "82", "83", "84"});
    wheels[0] = bari;
    wheels[9] = venezia;
    return wheels;
}

TEST(Ticket, WinsByThePayoutTable) {
    const stats::DrawLog log =
        drawsOf({draw({"1", "2", "3", "4", "5"}, {"1", "33", "7", "8", "9"})});
    struct Case {
        const char* name;
        Ticket ticket;
        std::vector<std::string> wins; // "wheel bet combinations euros", in order
    };
    const std::vector<Case> cases = {
        {"every bet, all five out",
         played({1, 2, 3, 4, 5}, {0}, {1, 2, 3, 4, 5}, 100),
         {"0 1 5 11.23", "0 2 10 250.00", "0 3 10 4500.00", "0 4 5 120000.00", "0 5 1 6000000.00"}},
        // The examples: 1-33 out on Venezia.
        {"ambo on Venezia", played({1, 33}, {9}, {2}, 100), {"9 2 1 250.00"}},
        {"three numbers, two out", played({1, 33, 45}, {9}, {2}, 100), {"9 2 1 83.33"}},
        {"two wheels share the stake", played({1, 33}, {0, 9}, {2}, 100), {"9 2 1 125.00"}},
        {"all ten wheels",
         played({1, 33}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {2}, 100),
         {"9 2 1 25.00"}},
        // Ten numbers, three out on Bari: three ambi of the 45, one terno of the 120.
        {"ten numbers, three out",
         played({1, 2, 3, 60, 61, 62, 63, 64, 65, 66}, {0}, {1, 2, 3}, 200),
         {"0 1 3 6.74", "0 2 3 33.33", "0 3 1 75.00"}},
        {"nothing out", played({70, 71}, {0, 9}, {1, 2}, 100), {}},
        // 62.5 cents: half a cent goes up.
        {"half a cent", played({1, 33}, {0, 1, 2, 9}, {2}, 1), {"9 2 1 0.63"}},
        {"estratto on both wheels", played({1}, {0, 9}, {1}, 50), {"0 1 1 2.81", "9 1 1 2.81"}},
        // The rules' 11.232, not the tables' rounded 11,23 (which would give 1123.00).
        {"estratto secco of 100 euros", played({1}, {0}, {1}, 10000), {"0 1 1 1123.20"}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(ticket::problem(c.ticket)) << c.name << ": " << *ticket::problem(c.ticket);
        const ticket::Result r = ticket::check(c.ticket, Range{0, 1}, log, kUndated);
        std::vector<std::string> wins;
        std::int64_t won = 0;
        for (const auto& wheel : r.wins)
            for (const auto& bet : wheel.bets) {
                wins.push_back(std::to_string(wheel.wheel) + " " + std::to_string(bet.bet) + " " +
                               std::to_string(bet.combinations) + " " + ticket::euros(bet.cents));
                won += bet.cents;
            }
        EXPECT_EQ(wins, c.wins) << c.name;
        EXPECT_EQ(r.wonCents, won) << c.name;
        EXPECT_EQ(r.spentCents, c.ticket.spentPerDraw()) << c.name;
    }
}

// A slip puts its own stake on each bet; one draw's wins are paid up to the cap, each shown whole.
TEST(Ticket, AStakeOnEachBetAndTheCapOfADraw) {
    const stats::DrawLog log =
        drawsOf({draw({"1", "2", "3", "4", "5"}, {"1", "33", "7", "8", "9"}),
                 draw({"1", "2", "60", "61", "62"}, {"70", "71", "72", "73", "74"})});
    Ticket t{{1, 2, 3, 4, 5}, {0}, {2, 5}, {}};
    t.stakeCents[1] = 200;  // ambo 2 euros
    t.stakeCents[4] = 1000; // cinquina 10 euros
    ASSERT_FALSE(ticket::problem(t));
    const ticket::Result r = ticket::check(t, Range{0, 2}, log, kUndated);
    ASSERT_EQ(r.wins.size(), 2u);
    ASSERT_EQ(r.wins[0].bets.size(), 2u);
    EXPECT_EQ(ticket::euros(r.wins[0].bets[0].cents), "500.00"); // 2 x 250 x 10 / 10
    EXPECT_EQ(ticket::euros(r.wins[0].bets[1].cents), "60000000.00");
    EXPECT_EQ(ticket::euros(r.wins[1].bets[0].cents), "50.00"); // one ambo of the ten
    EXPECT_EQ(r.spentCents, 2 * 1200);
    EXPECT_EQ(ticket::euros(r.wonCents), "60000550.00");
    // The first draw's 60,000,500 is paid 6,000,000; the second's 50 as it is.
    EXPECT_EQ(ticket::euros(r.paidCents), "6000050.00");
    EXPECT_EQ(r.cappedDraws, 1u);
    // Without dates no rule of withholding is known: all of it gross.
    EXPECT_EQ(r.withheldCents, 0);
    EXPECT_EQ(r.unknownRuleCents, r.paidCents);

    // A stake wrong on one bet is said of that bet.
    t.stakeCents[4] = 0;
    EXPECT_EQ(ticket::faults(t), (std::vector<ticket::Fault>{{ticket::Fault::Kind::Stake, 5}}));
    EXPECT_NE(ticket::problem(t)->find("the stake on cinquina"), std::string::npos);
}

// An archive imported from a history of four draws: before the single withholding, under 6%
// and under 8%; the last three with the national wheel.
class DatedTicket : public testing::Test {
protected:
    void SetUp() override {
        const char* days[] = {"2004/12/30", "2009/11/26", "2017/09/30", "2017/10/03"};
        std::string text;
        for (const char* day : days) {
            for (const char* code : {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE"})
                text += std::string(day) + "\t" + code + "\t1\t2\t80\t81\t82\n";
            if (std::string(day) > "2005")
                text += std::string(day) + "\tRN\t1\t2\t3\t4\t5\n";
        }
        writeBytes(dir.file("h.txt"), text);
        const std::string a = dir.file("a.txt");
        ASSERT_TRUE(importAndRead(dir.file("h.txt"), a, dates, log));
    }
    TempDir dir;
    dates::DrawDates dates;
    stats::DrawLog log;
};

TEST_F(DatedTicket, TheNetByTheRuleOfEachDrawsDay) {
    // Ambo 1-2 on Bari for 4 euros: 1,000.00 gross a draw.
    const ticket::Result r = ticket::check(played({1, 2}, {0}, {2}, 400), Range{0, 4}, log, dates);
    ASSERT_EQ(r.wins.size(), 4u);
    std::vector<std::string> rows;
    for (const ticket::WheelWin& win : r.wins)
        rows.push_back(std::to_string(win.withholdingPerMille.value_or(-1)) + " " +
                       ticket::euros(win.bets[0].cents) + " " +
                       ticket::euros(win.bets[0].withheld));
    EXPECT_EQ(rows, (std::vector<std::string>{"-1 1000.00 0.00", "60 1000.00 60.00",
                                              "60 1000.00 60.00", "80 1000.00 80.00"}));
    EXPECT_EQ(ticket::euros(r.paidCents), "4000.00");
    EXPECT_EQ(ticket::euros(r.withheldCents), "200.00");
    EXPECT_EQ(ticket::euros(r.netCents()), "3800.00");
    EXPECT_EQ(ticket::euros(r.unknownRuleCents), "1000.00"); // 2004's, gross only
}

// The national wheel is a wheel of its own, drawn only where the companion holds it.
TEST_F(DatedTicket, TheNationalWheelWhereTheDrawHoldsIt) {
    struct Case {
        std::vector<int> wheels;
        std::vector<std::string> wins; // "draw wheel euros"
    };
    for (const Case& c : {
             Case{{ticket::kNationalWheel}, {"2 11 4500.00", "3 11 4500.00", "4 11 4500.00"}},
             // Two wheels share the stake; the ten do not hold 3.
             Case{{0, ticket::kNationalWheel}, {"2 11 2250.00", "3 11 2250.00", "4 11 2250.00"}},
             Case{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
         }) {
        const Ticket terno = played({1, 2, 3}, c.wheels, {3}, 100);
        ASSERT_FALSE(ticket::problem(terno));
        const ticket::Result r = ticket::check(terno, Range{0, 4}, log, dates);
        std::vector<std::string> wins;
        for (const ticket::WheelWin& win : r.wins)
            for (const ticket::BetWin& bet : win.bets)
                wins.push_back(std::to_string(win.draw) + " " + std::to_string(win.wheel) + " " +
                               ticket::euros(bet.cents));
        EXPECT_EQ(wins, c.wins) << c.wheels.size();
    }
}

// Published: 65,000 euros won on Roma on 26 November 2009 with 10-23-25-45, playing 2 euros on
// the ambo, 1 on the terno and 0.50 on the quaterna; 6% withheld that year.
TEST(Ticket, APublishedWinWithThreeBetsInOneRun) {
    TempDir dir;
    const std::string a = dir.file("storico.txt");
    dates::DrawDates dates;
    stats::DrawLog log;
    ASSERT_TRUE(importAndRead(DRUMO_HISTORY, a, dates, log));
    const stats::DatedDraws day =
        stats::drawsBetween(dates, dates::parseDay("2009/11/26"), dates::parseDay("2009/11/26"));
    ASSERT_EQ(day.draws.size(), 1u);
    Ticket t{{10, 23, 25, 45}, {7}, {2, 3, 4}, {}};
    t.stakeCents[1] = 200;
    t.stakeCents[2] = 100;
    t.stakeCents[3] = 50;
    const ticket::Result r = ticket::check(t, day.draws, log, dates);
    EXPECT_EQ(ticket::euros(r.wonCents), "65000.00");
    EXPECT_EQ(ticket::euros(r.withheldCents), "3900.00");
    EXPECT_EQ(ticket::euros(r.netCents()), "61100.00");
    EXPECT_EQ(r.spentCents, 350);
}

// A number played comes out once on a wheel, however often its record holds it.
TEST(Ticket, ANumberTwiceInARecordComesOutOnce) {
    const stats::DrawLog log =
        drawsOf({draw({"1", "1", "33", "7", "8"}, {"2", "3", "4", "5", "6"})});
    const ticket::Result r =
        ticket::check(played({1, 33, 45}, {0}, {1, 2}, 100), Range{0, 1}, log, kUndated);
    ASSERT_EQ(r.wins.size(), 1u);
    EXPECT_EQ(r.wins[0].out, (std::vector<int>{1, 33}));
    ASSERT_EQ(r.wins[0].bets.size(), 2u);
    EXPECT_EQ(r.wins[0].bets[0].combinations, 2u); // estratto: 1 and 33
    EXPECT_EQ(r.wins[0].bets[1].combinations, 1u); // one ambo, not three
}

// The stake the rules take, and no more: what every win is worked out in fits in 64 bits.
TEST(Ticket, TheStakeIsACentToTheLargestTaken) {
    using Kind = ticket::Fault::Kind;
    for (const auto& [cents, refused] :
         {std::pair{std::int64_t{0}, true}, std::pair{ticket::kMinStakeCents, false},
          std::pair{ticket::kMaxStakeCents, false}, std::pair{ticket::kMaxStakeCents + 1, true}}) {
        const std::vector<ticket::Fault> faults = ticket::faults(played({1}, {0}, {1}, cents));
        const std::vector<ticket::Fault> stakeFault{{Kind::Stake, 1}};
        EXPECT_EQ(faults == stakeFault, refused) << cents;
        EXPECT_EQ(faults.empty(), !refused) << cents;
    }
}

TEST(Ticket, TheRangeAndTheWheelsNotDrawn) {
    // Draw 1: 1-33 on Venezia; draw 2: Venezia's record empty; draw 3: 1 and 33 on Venezia.
    stats::DrawLog log;
    for (const auto& venezia :
         {Record{"1", "33", "5", "6", "7"}, Record{}, Record{"33", "2", "1", "8", "9"}})
        for (int w = 0; w < 10; ++w)
            log.add(w == 9 ? venezia : Record{"80", "81", "82", "83", "84"});
    const Ticket ambo = played({1, 33}, {9}, {2}, 100);
    struct Case {
        Range range;
        std::vector<std::uint64_t> winningDraws;
        std::uint64_t first, last;
    };
    for (const Case& c :
         {Case{{0, 1}, {3}, 3, 3}, Case{{0, 3}, {1, 3}, 1, 3}, Case{{1, 2}, {1}, 1, 2},
          Case{{2, 1}, {}, 2, 2}, Case{{2, 2}, {3}, 2, 3}, Case{{3, 1}, {3}, 3, 3}}) {
        ASSERT_FALSE(ticket::problem(c.range, log.wholeDraws()));
        const ticket::Result r = ticket::check(ambo, c.range, log, kUndated);
        std::vector<std::uint64_t> draws;
        for (const auto& win : r.wins)
            draws.push_back(win.draw);
        EXPECT_EQ(draws, c.winningDraws) << c.range.first << "/" << c.range.count;
        EXPECT_EQ(r.firstDraw, c.first);
        EXPECT_EQ(r.lastDraw, c.last);
        EXPECT_EQ(r.spentCents, 100 * static_cast<std::int64_t>(c.range.count));
    }
    // Counts as large as 64 bits hold, whose last draw would wrap round to an early one.
    for (const Range& outside : {Range{0, 4}, Range{0, 0}, Range{3, 2}, Range{4, 1},
                                 Range{2, UINT64_MAX}, Range{UINT64_MAX, 2}, Range{0, UINT64_MAX}})
        EXPECT_TRUE(ticket::problem(outside, log.wholeDraws()))
            << outside.first << "/" << outside.count;
    EXPECT_EQ((Range{2, UINT64_MAX}).last(), UINT64_MAX);
    EXPECT_NE(ticket::problem(Range{2, UINT64_MAX}, 3)->find("draws 2 to 18446744073709551615"),
              std::string::npos);
    // A partial last draw is not a whole draw to check.
    log.add(Record{"1", "2", "3", "4", "5"});
    EXPECT_EQ(log.wholeDraws(), 3u);
}

// A value typed wrong wins nothing: the result counts those of the wheels played, over the draws
// checked, and names the first.
TEST(Ticket, SaysWhichValuesAreNotNumbers) {
    stats::DrawLog log;
    const std::vector<std::vector<Record>> draws = {
        draw({"1", "2", "3", "4", "5"}, {"1", "33x", "7", "8", "9"}),
        draw({"abc", "2", "3", "4", "5"}, {"1", "33", "0", "", "9"}),
    };
    for (const auto& wheels : draws)
        for (const Record& record : wheels)
            log.add(record);
    struct Case {
        std::vector<int> wheels;
        Range range;
        std::uint64_t notNumbers;
        std::optional<stats::Place> first;
    };
    for (const Case& c :
         {Case{{9}, {0, 2}, 3, stats::Place{1, 9}}, Case{{0, 9}, {0, 1}, 3, stats::Place{2, 0}},
          Case{{0}, {1, 1}, 0, std::nullopt}}) {
        const ticket::Result r =
            ticket::check(played({1, 33}, c.wheels, {2}, 100), c.range, log, kUndated);
        EXPECT_EQ(r.notNumbers, c.notNumbers) << c.wheels.size() << "/" << c.range.count;
        EXPECT_EQ(r.firstNotNumber, c.first) << c.wheels.size() << "/" << c.range.count;
    }
}

TEST(Ticket, AWrongTicketSaysWhy) {
    const std::vector<std::pair<Ticket, std::string>> cases = {
        {played({}, {0}, {1}, 100), "no number"},
        {played({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0}, {1}, 100), "more than 10"},
        {played({0, 5}, {0}, {1}, 100), "not from 1 to 90"},
        {played({91}, {0}, {1}, 100), "not from 1 to 90"},
        {played({5, 5}, {0}, {1}, 100), "twice"},
        {played({1, 2}, {}, {1}, 100), "no wheel"},
        {played({1, 2}, {10}, {1}, 100), "wheel"},
        {played({1, 2}, {0}, {}, 100), "no bet"},
        {played({1, 2}, {0}, {3}, 100), "terno needs 3 numbers, 2 played"},
        {played({1, 2}, {0}, {2, 1, 2}, 100), "ambo played twice"},
        {played({1, 2}, {0}, {1}, 0), "stake"},
    };
    for (const auto& [wrong, why] : cases) {
        const auto said = ticket::problem(wrong);
        ASSERT_TRUE(said) << why;
        EXPECT_NE(said->find(why), std::string::npos) << *said;
    }
}

// Every fault of a ticket at once, so that each field can say all that is wrong with it.
TEST(Ticket, AWrongTicketGivesEveryFault) {
    using Kind = ticket::Fault::Kind;
    const std::vector<std::pair<Ticket, std::vector<ticket::Fault>>> cases = {
        {played({12, 12, 95, 12, 0}, {0}, {1}, 100),
         {{Kind::NumberTwice, 12}, {Kind::NotANumber, 95}, {Kind::NotANumber, 0}}},
        {played({}, {}, {3}, 0),
         {{Kind::NoNumber}, {Kind::NoWheel}, {Kind::BetNeedsNumbers, 3}, {Kind::Stake, 3}}},
        {played({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}, {0, 0}, {4, 5, 6}, 1'000'001),
         {{Kind::TooManyNumbers},
          {Kind::NumberTwice, 1},
          {Kind::WrongWheel},
          {Kind::WrongBet, 6},
          {Kind::Stake, 4},
          {Kind::Stake, 5}}},
        {played({1, 2}, {0}, {}, 100), {{Kind::NoBet}}},
        {played({1, 2}, {9}, {1, 2}, 1'000'000), {}},
    };
    for (const auto& [wrong, found] : cases)
        EXPECT_EQ(ticket::faults(wrong), found) << wrong.numbers.size();
}

} // namespace
