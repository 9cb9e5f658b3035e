#include "Ticket.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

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
        if (t.wheels[i] < 0 || t.wheels[i] >= archive::kWheels ||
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
    if (t.stakeCents <= 0 || t.stakeCents > kMaxStakeCents)
        found.push_back({Kind::Stake});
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
        return "number " + std::to_string(f.value) + " is not from 1 to 90";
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
    return "the stake must be more than 0 and at most " + euros(kMaxStakeCents) + " euros";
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

Result check(const Ticket& t, const Range& range, const stats::DrawLog& log) {
    const auto [first, last] = drawsOf(range, log.wholeDraws());
    std::vector<std::uint64_t> chosen;
    chosen.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::uint64_t d = first; d <= last; ++d)
        chosen.push_back(d);
    return check(t, chosen, log);
}

Result check(const Ticket& t, const std::vector<std::uint64_t>& chosen, const stats::DrawLog& log) {
    Result result;
    if (!chosen.empty()) {
        result.firstDraw = chosen.front();
        result.lastDraw = chosen.back();
    }
    std::array<bool, stats::kNumbers + 1> played{};
    for (const int n : t.numbers)
        played[static_cast<std::size_t>(n)] = true;
    const int n = static_cast<int>(t.numbers.size());
    const auto wheels = static_cast<std::int64_t>(t.wheels.size());
    std::vector<int> sortedWheels = t.wheels;
    std::sort(sortedWheels.begin(), sortedWheels.end());
    for (const std::uint64_t d : chosen) {
        const stats::DrawNumbers* draw = log.draw(d);
        if (!draw)
            continue;
        result.spentCents += t.stakeCents * static_cast<std::int64_t>(t.bets.size());
        for (const int w : sortedWheels) {
            // A wheel whose record is all empty was not drawn.
            if ((draw->counted & (1u << w)) == 0)
                continue;
            if (const unsigned left = draw->notNumbers[static_cast<std::size_t>(w)]; left > 0) {
                result.notNumbers += left;
                if (!result.firstNotNumber)
                    result.firstNotNumber = stats::Place{d, w};
            }
            WheelWin win{d, w, {}, {}};
            for (const std::uint8_t value : draw->numbers[static_cast<std::size_t>(w)])
                if (value != 0 && played[value] &&
                    std::find(win.out.begin(), win.out.end(), value) == win.out.end())
                    win.out.push_back(value);
            std::sort(win.out.begin(), win.out.end());
            const int h = static_cast<int>(win.out.size());
            for (const int bet : t.bets) {
                const std::int64_t combinations = choose(h, bet);
                if (combinations == 0)
                    continue;
                // Exact in cents, rounded half up: the multiplier is in thousandths.
                const std::int64_t numerator =
                    t.stakeCents * kMultiplierThousandths[static_cast<std::size_t>(bet - 1)] *
                    combinations;
                const std::int64_t denominator = 1000 * choose(n, bet) * wheels;
                const std::int64_t cents = (2 * numerator + denominator) / (2 * denominator);
                win.bets.push_back({bet, static_cast<std::uint64_t>(combinations), cents});
                result.wonCents += cents;
            }
            if (!win.bets.empty())
                result.wins.push_back(std::move(win));
        }
    }
    return result;
}

std::string euros(std::int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
}

} // namespace ticket
