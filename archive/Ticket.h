#pragma once

#include "Dates.h"
#include "Draws.h"
#include "National.h"
#include "Statistics.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A ticket checked against an archive's draws, with the lottery's published payout table.
//
// A ticket holds 1 to 10 distinct numbers from 1 to 90, one or more wheels (the national wheel
// among them, never part of "all wheels"), one or more bets ("sorti": estratto 1 number, ambo 2,
// terno 3, quaterna 4, cinquina 5, a bet needing at least as many numbers as it names) and a
// stake on each bet, as a slip takes them. On a wheel of a draw where h of the n played numbers
// came out, a bet of k numbers wins C(h, k) combinations and, out of w wheels played, stake x
// multiplier x C(h, k) / C(n, k) / w, rounded to the cent.
//
// The multipliers are those of the payout table of the Lotto's rules ("vincite lorde"):
// estratto 11.232, ambo 250, terno 4,500, quaterna 120,000, cinquina 6,000,000. The rules give
// the estratto as 11.232 times the stake; the published tables print it rounded, 11,23, which
// differs from a stake of 5 euros on (56.16 against 56.15).
//
// A ticket wins at most kMaxWinCents in one draw, however its wins add up (the rules' cap on one
// slip): each win is shown as it is, and the draw's total is cut to the cap. The state withholds
// a tax on what is paid, by the rule of the draw's day (Withholding.h): the net is the paid
// gross less it; where the rule is not known, the win is given gross only.
namespace ticket {

inline constexpr int kBets = 5;        // estratto .. cinquina, bet k needing k numbers
inline constexpr int kMaxNumbers = 10; // each a lotto number, 1 to stats::kNumbers
inline constexpr std::array<std::string_view, kBets> kBetNames = {"estratto", "ambo", "terno",
                                                                  "quaterna", "cinquina"};
// Each bet's multiplier in thousandths, so that every win is exact to the cent.
inline constexpr std::array<std::int64_t, kBets> kMultiplierThousandths = {
    11'232, 250'000, 4'500'000, 120'000'000, 6'000'000'000};
// One row per winning bet on a wheel of a draw, the tool's and the window's alike.
// `data` is the draw's date, YYYY/MM/DD, empty when it is not known.
// `vincita` is the gross win; `ritenuta` and `netta` the tax withheld on it and what is left,
// empty where the rule of the draw's day is not known.
inline constexpr std::string_view kCsvHeader =
    "estrazione,data,ruota,usciti,sorte,combinazioni,vincita,ritenuta,netta";
// The stakes taken, in cents: a cent at least, and at most what keeps every win in 64 bits.
inline constexpr std::int64_t kMinStakeCents = 1;
inline constexpr std::int64_t kMaxStakeCents = 1'000'000;
// The most one ticket wins in one draw: "il premio massimo cui può dar luogo ogni scontrino di
// giocata, comunque sia ripartito tra le poste l'importo delle scommesse, non può eccedere la
// somma di 6 milioni di euro" (the Lotto's rules as the official portal gives them today; the
// lower caps of earlier years are not applied).
inline constexpr std::int64_t kMaxWinCents = 600'000'000;
// The national wheel, as a ticket plays it: after the ten and "all wheels".
inline constexpr int kNationalWheel = stats::kNational;

struct Ticket {
    std::vector<int> numbers; // as played
    std::vector<int> wheels;  // 0 to 9, Bari to Venezia, and kNationalWheel
    std::vector<int> bets;    // 1 to 5: estratto to cinquina
    // Each bet's stake, at [bet - 1]; those of the bets not played are not read.
    std::array<std::int64_t, kBets> stakeCents{};
    // The same stake on every bet played.
    void stakeEach(std::int64_t cents);
    // What the ticket costs a draw: the stakes of the bets played.
    std::int64_t spentPerDraw() const;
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
    std::int64_t cents = 0;    // gross
    std::int64_t withheld = 0; // the tax on it, 0 where the rule is not known
};

struct WheelWin {
    std::uint64_t draw = 0; // from 1, the archive's first
    int wheel = 0;          // 0 to 9, or kNationalWheel
    std::vector<int> out;   // the played numbers that came out, ascending
    std::vector<BetWin> bets;
    // The withholding's rate on the draw's day, in thousandths, if it is known.
    std::optional<int> withholdingPerMille;
};

// What a check comes to, besides its wins.
struct Totals {
    std::uint64_t firstDraw = 0, lastDraw = 0;
    std::int64_t spentCents = 0;
    std::int64_t wonCents = 0; // every win as it is, gross
    // What the ticket is paid, gross: each draw's wins cut to kMaxWinCents; the draws cut.
    std::int64_t paidCents = 0;
    std::uint64_t cappedDraws = 0;
    // The tax on what is paid, by each draw's rule; and the part of it paid in draws whose rule
    // is not known (before the rules held here, or without a date), given gross only.
    std::int64_t withheldCents = 0;
    std::int64_t unknownRuleCents = 0;
    std::int64_t netCents() const { return paidCents - withheldCents; }
    // The values of the wheels played, over the draws checked, that are not numbers and so
    // won nothing; and the record of the first of them.
    std::uint64_t notNumbers = 0;
    std::optional<stats::Place> firstNotNumber;
};

struct Result : Totals {
    std::vector<WheelWin> wins;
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
        Stake,           // the stake of bet `value` is not from kMinStakeCents to kMaxStakeCents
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

// What a draw checked later has to keep of itself, a few bytes a wheel: per wheel played, which
// of the ticket's numbers came out (bit i for numbers[i]), how many values are not numbers (bits
// 10 to 12), and whether it was drawn (bit 15); the national wheel's, from the companion, last.
struct DrawHits {
    std::array<std::uint16_t, archive::kWheels + 1> wheels{};
};

// Checks a right ticket draw by draw, as the draws come, handing on each win as it is found: a
// check over any number of draws takes the same memory.
class Checker {
public:
    explicit Checker(const Ticket& ticket);
    // The draw's numbers, and the national wheel's where its companion holds them.
    DrawHits hitsOf(const stats::DrawNumbers& draw,
                    const std::optional<dates::National>& national) const;
    // Whole draw `draw` (from 1, the archive's first), whose day has the withholding `rule` (in
    // thousandths, if known): each wheel played on which it wins goes to `win(const WheelWin&)`,
    // in wheel order.
    template <typename Win>
    void check(const DrawHits& hits, std::uint64_t draw, std::optional<int> rule, Win&& win) {
        if (totals_.firstDraw == 0)
            totals_.firstDraw = draw;
        totals_.lastDraw = draw;
        totals_.spentCents += ticket_.spentPerDraw();
        std::int64_t drawWon = 0;
        for (const int w : wheels_)
            if (winsOn(hits.wheels[slot(w)], draw, w, rule)) {
                for (const BetWin& bet : win_.bets)
                    drawWon += bet.cents;
                win(std::as_const(win_));
            }
        settleDraw(drawWon, rule);
    }
    const Totals& totals() const { return totals_; }

private:
    static std::size_t slot(int wheel) {
        return static_cast<std::size_t>(wheel == kNationalWheel ? archive::kWheels : wheel);
    }
    std::uint16_t hitsOf(const std::array<std::uint8_t, archive::kFieldsPerRecord>& values,
                         unsigned notNumbers) const;
    // Counts wheel w of the draw; true when it won, the win in win_.
    bool winsOn(std::uint16_t hits, std::uint64_t draw, int w, std::optional<int> rule);
    // The draw's wins as one slip is paid them: cut to the cap, then taxed by the day's rule.
    void settleDraw(std::int64_t won, std::optional<int> rule);

    Ticket ticket_;
    std::vector<int> wheels_; // in wheel order, the national one last
    Totals totals_;
    WheelWin win_;
};

// The ticket checked over the range of the log's whole draws; both must be right. `dates`
// gives each draw's day and national numbers.
Result check(const Ticket& ticket, const Range& range, const stats::DrawLog& draws,
             const dates::DrawDates& dates);
// Over those of the log's whole draws, in archive order (the dated ones between two days).
Result check(const Ticket& ticket, const std::vector<std::uint64_t>& chosen,
             const stats::DrawLog& draws, const dates::DrawDates& dates);

// One win as a row of CSV under kCsvHeader, with its line end, appended to `out`: `day` is its
// draw's date as the CSV writes it, "" when not known. Both programs write their rows with it.
void appendCsvRow(std::string& out, const WheelWin& win, const BetWin& bet, std::string_view day);
// The played numbers that came out, separated by blanks.
std::string numbersText(const std::vector<int>& out);

// "12.50": euros with two decimals and a point.
std::string euros(std::int64_t cents);

} // namespace ticket
