#pragma once

#include "Statistics.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A ticket checked against an archive's draws, with the lottery's published payout table.
//
// A ticket holds 1 to 10 distinct numbers from 1 to 90, one or more wheels, one or more bets
// ("sorti": estratto 1 number, ambo 2, terno 3, quaterna 4, cinquina 5, a bet needing at least
// as many numbers as it names) and one stake for each bet. On a wheel of a draw where h of the
// n played numbers came out, a bet of k numbers wins C(h, k) combinations and, out of w wheels
// played, stake x multiplier x C(h, k) / C(n, k) / w, rounded to the cent; the multipliers are
// estratto 11.232, ambo 250, terno 4,500, quaterna 120,000, cinquina 6,000,000 (the payout
// table of the Lotto's rules, "vincite lorde"). The withholding tax is not computed: its
// threshold has changed over the years.
namespace ticket {

inline constexpr int kBets = 5; // estratto .. cinquina, bet k needing k numbers
inline constexpr int kMaxNumbers = 10;
inline constexpr std::array<std::string_view, kBets> kBetNames = {"estratto", "ambo", "terno",
                                                                  "quaterna", "cinquina"};
// Each bet's multiplier in thousandths, so that every win is exact to the cent.
inline constexpr std::array<std::int64_t, kBets> kMultiplierThousandths = {
    11'232, 250'000, 4'500'000, 120'000'000, 6'000'000'000};
// One row per winning bet on a wheel of a draw, the tool's and the window's alike.
// `data` is the draw's date, YYYY/MM/DD, empty when it is not known.
inline constexpr std::string_view kCsvHeader =
    "estrazione,data,ruota,usciti,sorte,combinazioni,vincita";
// The largest stake taken, in cents: every win then fits in 64 bits.
inline constexpr std::int64_t kMaxStakeCents = 1'000'000;

struct Ticket {
    std::vector<int> numbers; // as played
    std::vector<int> wheels;  // 0 to 9, Bari to Venezia
    std::vector<int> bets;    // 1 to 5: estratto to cinquina
    std::int64_t stakeCents = 0;
};

// The draws checked: the last `count`, or `count` from the `first`-th (from 1).
struct Range {
    std::uint64_t first = 0; // 0 for "the last count"
    std::uint64_t count = 0;
    // The last draw a range from `first` names, as far as 64 bits count.
    std::uint64_t last() const {
        return count > UINT64_MAX - first ? UINT64_MAX : first + count - (count > 0 ? 1 : 0);
    }
};

struct BetWin {
    int bet = 0; // 1 to 5
    std::uint64_t combinations = 0;
    std::int64_t cents = 0;
};

struct WheelWin {
    std::uint64_t draw = 0; // from 1, the archive's first
    int wheel = 0;
    std::vector<int> out; // the played numbers that came out, ascending
    std::vector<BetWin> bets;
};

struct Result {
    std::uint64_t firstDraw = 0, lastDraw = 0;
    std::vector<WheelWin> wins;
    std::int64_t spentCents = 0;
    std::int64_t wonCents = 0;
    // The values of the wheels played, over the draws checked, that are not numbers and so
    // won nothing; and the record of the first of them.
    std::uint64_t notNumbers = 0;
    std::optional<stats::Place> firstNotNumber;
};

// One thing wrong with a ticket, for a window to say in its own words beside the field.
struct Fault {
    enum class Kind {
        NoNumber,        // no number played
        TooManyNumbers,  // more than kMaxNumbers
        NotANumber,      // `value` is not from 1 to 90
        NumberTwice,     // `value` is played more than once
        NoWheel,         // no wheel played
        WrongWheel,      // a wheel unknown or played twice
        NoBet,           // no bet played
        WrongBet,        // a bet unknown
        BetTwice,        // bet `value` played more than once
        BetNeedsNumbers, // bet `value` needs more numbers than are played
        Stake,           // the stake is not more than 0 and at most kMaxStakeCents
    };
    Kind kind;
    int value = 0;
    bool operator==(const Fault&) const = default;
};
// Everything wrong with a ticket, in the order of its parts (a number played three times, once).
std::vector<Fault> faults(const Ticket& ticket);
// The first of them in words, or nothing.
std::optional<std::string> problem(const Ticket& ticket);
// What is wrong with a range for an archive of `draws` whole draws, or nothing.
std::optional<std::string> problem(const Range& range, std::uint64_t draws);
// The draws of the range, first and last, for an archive of `draws` whole draws; the range
// must be right.
std::pair<std::uint64_t, std::uint64_t> drawsOf(const Range& range, std::uint64_t draws);

// The ticket checked over the range of the log's whole draws; both must be right.
Result check(const Ticket& ticket, const Range& range, const stats::DrawLog& draws);
// Over those of the log's whole draws, in archive order (the dated ones between two days).
Result check(const Ticket& ticket, const std::vector<std::uint64_t>& chosen,
             const stats::DrawLog& draws);

// "12.50": euros with two decimals and a point.
std::string euros(std::int64_t cents);

} // namespace ticket
