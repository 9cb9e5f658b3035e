#include "Ticket.h"

#include "Withholding.h"

#include <algorithm>
#include <cstdio>

namespace ticket {
namespace {

std::int64_t choose(int n, int k) {
    if (k < 0 || k > n)
        return 0;
    std::int64_t c = 1;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

} // namespace

void Ticket::stakeEach(std::int64_t cents) {
    for (const int bet : bets)
        if (bet >= 1 && bet <= kBets)
            stakeCents[static_cast<std::size_t>(bet - 1)] = cents;
}

std::int64_t Ticket::spentPerDraw() const {
    std::int64_t spent = 0;
    for (const int bet : bets)
        if (bet >= 1 && bet <= kBets)
            spent += stakeCents[static_cast<std::size_t>(bet - 1)];
    return spent;
}

std::vector<Fault> faults(const Ticket& t) {
    using Kind = Fault::Kind;
    std::vector<Fault> found;
    if (t.numbers.empty())
        found.push_back({Kind::NoNumber});
    if (t.numbers.size() > kMaxNumbers)
        found.push_back({Kind::TooManyNumbers});
    for (std::size_t i = 0; i < t.numbers.size(); ++i) {
        const int n = t.numbers[i];
        const auto before = t.numbers.begin() + static_cast<long>(i);
        if (n < 1 || n > stats::kNumbers)
            found.push_back({Kind::NotANumber, n});
        else if (std::count(t.numbers.begin(), before, n) == 1)
            found.push_back({Kind::NumberTwice, n});
    }
    if (t.wheels.empty())
        found.push_back({Kind::NoWheel});
    for (std::size_t i = 0; i < t.wheels.size(); ++i)
        if (t.wheels[i] < 0 || (t.wheels[i] >= archive::kWheels && t.wheels[i] != kNationalWheel) ||
            std::find(t.wheels.begin(), t.wheels.begin() + static_cast<long>(i), t.wheels[i]) !=
                t.wheels.begin() + static_cast<long>(i)) {
            found.push_back({Kind::WrongWheel});
            break;
        }
    if (t.bets.empty())
        found.push_back({Kind::NoBet});
    for (std::size_t i = 0; i < t.bets.size(); ++i) {
        const int bet = t.bets[i];
        const auto before = t.bets.begin() + static_cast<long>(i);
        if (bet < 1 || bet > kBets)
            found.push_back({Kind::WrongBet, bet});
        else if (std::find(t.bets.begin(), before, bet) != before)
            found.push_back({Kind::BetTwice, bet});
        else if (static_cast<std::size_t>(bet) > t.numbers.size())
            found.push_back({Kind::BetNeedsNumbers, bet});
    }
    for (std::size_t i = 0; i < t.bets.size(); ++i) {
        const int bet = t.bets[i];
        const auto before = t.bets.begin() + static_cast<long>(i);
        if (bet < 1 || bet > kBets || std::find(t.bets.begin(), before, bet) != before)
            continue;
        const std::int64_t stake = t.stakeCents[static_cast<std::size_t>(bet - 1)];
        if (stake < kMinStakeCents || stake > kMaxStakeCents)
            found.push_back({Kind::Stake, bet});
    }
    return found;
}

std::optional<std::string> problem(const Ticket& t) {
    const std::vector<Fault> found = faults(t);
    if (found.empty())
        return std::nullopt;
    const Fault& f = found.front();
    switch (f.kind) {
    case Fault::Kind::NoNumber:
        return "no number played";
    case Fault::Kind::TooManyNumbers:
        return "more than " + std::to_string(kMaxNumbers) + " numbers";
    case Fault::Kind::NotANumber:
        return "number " + std::to_string(f.value) + " is not from 1 to " +
               std::to_string(stats::kNumbers);
    case Fault::Kind::NumberTwice:
        return "number " + std::to_string(f.value) + " played twice";
    case Fault::Kind::NoWheel:
        return "no wheel played";
    case Fault::Kind::WrongWheel:
        return "a wheel unknown or played twice";
    case Fault::Kind::NoBet:
        return "no bet played";
    case Fault::Kind::WrongBet:
        return "an unknown bet";
    case Fault::Kind::BetTwice:
        return std::string(kBetNames[static_cast<std::size_t>(f.value - 1)]) + " played twice";
    case Fault::Kind::BetNeedsNumbers:
        return std::string(kBetNames[static_cast<std::size_t>(f.value - 1)]) + " needs " +
               std::to_string(f.value) + " numbers, " + std::to_string(t.numbers.size()) +
               " played";
    case Fault::Kind::Stake:
        break;
    }
    return "the stake on " + std::string(kBetNames[static_cast<std::size_t>(f.value - 1)]) +
           " must be more than 0 and at most " + euros(kMaxStakeCents) + " euros";
}

std::optional<std::string> problem(const Range& range, std::uint64_t draws) {
    if (range.count == 0)
        return "no draw to check";
    if (range.first == 0 && !stats::holdsLast(range.count, draws))
        return "the archive holds only " + std::to_string(draws) + " whole draws";
    if (range.first != 0 && (range.first > draws || range.count > draws - range.first + 1))
        return "draws " + std::to_string(range.first) + " to " + std::to_string(range.last()) +
               " are not all in the archive, " + "which holds " + std::to_string(draws) +
               " whole draws";
    return std::nullopt;
}

std::pair<std::uint64_t, std::uint64_t> drawsOf(const Range& range, std::uint64_t draws) {
    const std::uint64_t first = range.first == 0 ? draws - range.count + 1 : range.first;
    return {first, first + range.count - 1};
}

Result check(const Ticket& t, const Range& range, const stats::DrawLog& log,
             const dates::DrawDates& dates) {
    const auto [first, last] = drawsOf(range, log.wholeDraws());
    std::vector<std::uint64_t> chosen;
    chosen.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::uint64_t d = first; d <= last; ++d)
        chosen.push_back(d);
    return check(t, chosen, log, dates);
}

Checker::Checker(const Ticket& ticket)
    : ticket_(ticket)
    , wheels_(ticket.wheels) {
    std::sort(wheels_.begin(), wheels_.end());
}

std::uint16_t Checker::hitsOf(const std::array<std::uint8_t, archive::kFieldsPerRecord>& values,
                              unsigned notNumbers) const {
    unsigned out = 0;
    for (std::size_t i = 0; i < ticket_.numbers.size(); ++i)
        if (std::find(values.begin(), values.end(), ticket_.numbers[i]) != values.end())
            out |= 1u << i;
    return static_cast<std::uint16_t>(out | notNumbers << 10 | 1u << 15);
}

DrawHits Checker::hitsOf(const stats::DrawNumbers& draw,
                         const std::optional<dates::National>& national) const {
    DrawHits hits;
    for (const int w : wheels_) {
        if (w == kNationalWheel) {
            // Only the draws whose companion holds it have a national wheel.
            if (national && dates::hasNational(*national))
                hits.wheels[slot(w)] = hitsOf(*national, 0);
            continue;
        }
        // A wheel whose record is all empty was not drawn.
        if ((draw.counted & (1u << w)) != 0)
            hits.wheels[slot(w)] =
                hitsOf(draw.numbers[static_cast<std::size_t>(w)], draw.notNumbers[slot(w)]);
    }
    return hits;
}

bool Checker::winsOn(std::uint16_t hits, std::uint64_t draw, int w, std::optional<int> rule) {
    if ((hits & (1u << 15)) == 0)
        return false;
    if (const unsigned left = (hits >> 10) & 7u; left > 0) {
        totals_.notNumbers += left;
        if (!totals_.firstNotNumber)
            totals_.firstNotNumber = stats::Place{draw, w};
    }
    win_.draw = draw;
    win_.wheel = w;
    win_.withholdingPerMille = rule;
    win_.out.clear();
    win_.bets.clear();
    // A number played comes out once however often its wheel's record holds it.
    for (std::size_t i = 0; i < ticket_.numbers.size(); ++i)
        if (hits & (1u << i))
            win_.out.push_back(ticket_.numbers[i]);
    std::sort(win_.out.begin(), win_.out.end());
    const int n = static_cast<int>(ticket_.numbers.size());
    const int h = static_cast<int>(win_.out.size());
    const auto wheels = static_cast<std::int64_t>(ticket_.wheels.size());
    for (const int bet : ticket_.bets) {
        const std::int64_t combinations = choose(h, bet);
        if (combinations == 0)
            continue;
        // Exact in cents, rounded half up: the multiplier is in thousandths.
        const std::int64_t numerator = ticket_.stakeCents[static_cast<std::size_t>(bet - 1)] *
                                       kMultiplierThousandths[static_cast<std::size_t>(bet - 1)] *
                                       combinations;
        const std::int64_t denominator = 1000 * choose(n, bet) * wheels;
        const std::int64_t cents = (2 * numerator + denominator) / (2 * denominator);
        win_.bets.push_back({bet, static_cast<std::uint64_t>(combinations), cents,
                             rule ? withheldCents(cents, *rule) : 0});
    }
    return !win_.bets.empty();
}

void Checker::settleDraw(std::int64_t won, std::optional<int> rule) {
    totals_.wonCents += won;
    const std::int64_t paid = std::min(won, kMaxWinCents);
    totals_.cappedDraws += won > kMaxWinCents ? 1 : 0;
    totals_.paidCents += paid;
    if (rule)
        totals_.withheldCents += withheldCents(paid, *rule);
    else
        totals_.unknownRuleCents += paid;
}

Result check(const Ticket& t, const std::vector<std::uint64_t>& chosen, const stats::DrawLog& log,
             const dates::DrawDates& dates) {
    Checker checker(t);
    Result result;
    for (const std::uint64_t d : chosen)
        if (const stats::DrawNumbers* draw = log.draw(d))
            checker.check(checker.hitsOf(*draw, dates.national(d)), d,
                          withholdingPerMille(dates.day(d)),
                          [&](const WheelWin& win) { result.wins.push_back(win); });
    static_cast<Totals&>(result) = checker.totals();
    if (!chosen.empty()) {
        result.firstDraw = chosen.front();
        result.lastDraw = chosen.back();
    }
    return result;
}

std::string numbersText(const std::vector<int>& out) {
    std::string text;
    for (const int n : out) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(n);
    }
    return text;
}

void appendCsvRow(std::string& out, const WheelWin& win, const BetWin& bet, std::string_view day) {
    out += std::to_string(win.draw);
    out += ',';
    out += day;
    out += ',';
    out += stats::wheelName(win.wheel);
    out += ',';
    out += numbersText(win.out);
    out += ',';
    out += kBetNames[static_cast<std::size_t>(bet.bet - 1)];
    out += ',';
    out += std::to_string(bet.combinations);
    out += ',';
    out += euros(bet.cents);
    // The tax and the net, empty where the rule of the draw's day is not known.
    out += ',';
    if (win.withholdingPerMille)
        out += euros(bet.withheld);
    out += ',';
    if (win.withholdingPerMille)
        out += euros(bet.cents - bet.withheld);
    out += '\n';
}

std::string euros(std::int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
}

} // namespace ticket
