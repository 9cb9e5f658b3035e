// A ticket checked against hand-made draws, by the lottery's payout table.
#include "Ticket.h"

#include "CsvForm.h"

#include <gtest/gtest.h>

namespace {

using archive::Record;
using ticket::Range;
using ticket::Ticket;

// Draws of the given Bari and Venezia records, every other wheel empty unless given.
stats::DrawLog drawsOf(const std::vector<std::vector<Record>>& draws) {
    stats::DrawLog log;
    for (const auto& wheels : draws)
        for (int w = 0; w < 10; ++w)
            log.add(w < static_cast<int>(wheels.size()) ? wheels[static_cast<std::size_t>(w)]
                                                        : Record{});
    return log;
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
         {{1, 2, 3, 4, 5}, {0}, {1, 2, 3, 4, 5}, 100},
         {"0 1 5 11.23", "0 2 10 250.00", "0 3 10 4500.00", "0 4 5 120000.00", "0 5 1 6000000.00"}},
        // The examples: 1-33 out on Venezia.
        {"ambo on Venezia", {{1, 33}, {9}, {2}, 100}, {"9 2 1 250.00"}},
        {"three numbers, two out", {{1, 33, 45}, {9}, {2}, 100}, {"9 2 1 83.33"}},
        {"two wheels share the stake", {{1, 33}, {0, 9}, {2}, 100}, {"9 2 1 125.00"}},
        {"all ten wheels", {{1, 33}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {2}, 100}, {"9 2 1 25.00"}},
        // Ten numbers, three out on Bari: three ambi of the 45, one terno of the 120.
        {"ten numbers, three out",
         {{1, 2, 3, 60, 61, 62, 63, 64, 65, 66}, {0}, {1, 2, 3}, 200},
         {"0 1 3 6.74", "0 2 3 33.33", "0 3 1 75.00"}},
        {"nothing out", {{70, 71}, {0, 9}, {1, 2}, 100}, {}},
        {"estratto on both wheels", {{1}, {0, 9}, {1}, 50}, {"0 1 1 2.81", "9 1 1 2.81"}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(ticket::problem(c.ticket)) << c.name << ": " << *ticket::problem(c.ticket);
        const ticket::Result r = ticket::check(c.ticket, Range{0, 1}, log);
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
        EXPECT_EQ(r.spentCents,
                  c.ticket.stakeCents * static_cast<std::int64_t>(c.ticket.bets.size()))
            << c.name;
    }
}

TEST(Ticket, TheRangeAndTheWheelsNotDrawn) {
    // Draw 1: 1-33 on Venezia; draw 2: Venezia's record empty; draw 3: 1 and 33 on Venezia.
    stats::DrawLog log;
    for (const auto& venezia :
         {Record{"1", "33", "5", "6", "7"}, Record{}, Record{"33", "2", "1", "8", "9"}})
        for (int w = 0; w < 10; ++w)
            log.add(w == 9 ? venezia : Record{"80", "81", "82", "83", "84"});
    const Ticket ambo{{1, 33}, {9}, {2}, 100};
    struct Case {
        Range range;
        std::vector<std::uint64_t> winningDraws;
        std::uint64_t first, last;
    };
    for (const Case& c :
         {Case{{0, 1}, {3}, 3, 3}, Case{{0, 3}, {1, 3}, 1, 3}, Case{{1, 2}, {1}, 1, 2},
          Case{{2, 1}, {}, 2, 2}, Case{{2, 2}, {3}, 2, 3}}) {
        ASSERT_FALSE(ticket::problem(c.range, log.wholeDraws()));
        const ticket::Result r = ticket::check(ambo, c.range, log);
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
        const ticket::Result r = ticket::check({{1, 33}, c.wheels, {2}, 100}, c.range, log);
        EXPECT_EQ(r.notNumbers, c.notNumbers) << c.wheels.size() << "/" << c.range.count;
        EXPECT_EQ(r.firstNotNumber, c.first) << c.wheels.size() << "/" << c.range.count;
    }
}

// What Italian spreadsheets read: semicolons between fields, a comma in decimals only.
TEST(Ticket, TheSemicolonFormOfACsv) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"estrazione,ruota,usciti,vincita\n1,Bari,1 2,83.33\n",
         "estrazione;ruota;usciti;vincita\n1;Bari;1 2;83,33\n"},
        {"6000000.00,0.50,12", "6000000,00;0,50;12"},
        {"1.2.3,.5,5.,x.y,v1.2", "1.2.3;.5;5.;x.y;v1.2"},
        {"", ""},
    };
    for (const auto& [comma, semicolon] : cases)
        EXPECT_EQ(archive::semicolonCsv(comma), semicolon) << comma;
}

TEST(Ticket, AWrongTicketSaysWhy) {
    const std::vector<std::pair<Ticket, std::string>> cases = {
        {{{}, {0}, {1}, 100}, "no number"},
        {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0}, {1}, 100}, "more than 10"},
        {{{0, 5}, {0}, {1}, 100}, "not from 1 to 90"},
        {{{91}, {0}, {1}, 100}, "not from 1 to 90"},
        {{{5, 5}, {0}, {1}, 100}, "twice"},
        {{{1, 2}, {}, {1}, 100}, "no wheel"},
        {{{1, 2}, {10}, {1}, 100}, "wheel"},
        {{{1, 2}, {0}, {}, 100}, "no bet"},
        {{{1, 2}, {0}, {3}, 100}, "terno needs 3 numbers, 2 played"},
        {{{1, 2}, {0}, {2, 1, 2}, 100}, "ambo played twice"},
        {{{1, 2}, {0}, {1}, 0}, "stake"},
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
        {{{12, 12, 95, 12, 0}, {0}, {1}, 100},
         {{Kind::NumberTwice, 12}, {Kind::NotANumber, 95}, {Kind::NotANumber, 0}}},
        {{{}, {}, {3}, 0},
         {{Kind::NoNumber}, {Kind::NoWheel}, {Kind::BetNeedsNumbers, 3}, {Kind::Stake}}},
        {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}, {0, 0}, {4, 5, 6}, 1'000'001},
         {{Kind::TooManyNumbers},
          {Kind::NumberTwice, 1},
          {Kind::WrongWheel},
          {Kind::WrongBet, 6},
          {Kind::Stake}}},
        {{{1, 2}, {0}, {}, 100}, {{Kind::NoBet}}},
        {{{1, 2}, {9}, {1, 2}, 1'000'000}, {}},
    };
    for (const auto& [wrong, found] : cases)
        EXPECT_EQ(ticket::faults(wrong), found) << wrong.numbers.size();
}

} // namespace
