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

std::optional<std::string> problem(const Ticket& t) {
    if (t.numbers.empty())
        return "no number played";
    if (t.numbers.size() > kMaxNumbers)
        return "more than " + std::to_string(kMaxNumbers) + " numbers";
    for (std::size_t i = 0; i < t.numbers.size(); ++i) {
        if (t.numbers[i] < 1 || t.numbers[i] > stats::kNumbers)
            return "number " + std::to_string(t.numbers[i]) + " is not from 1 to 90";
        if (std::find(t.numbers.begin(), t.numbers.begin() + static_cast<long>(i), t.numbers[i]) !=
            t.numbers.begin() + static_cast<long>(i))
            return "number " + std::to_string(t.numbers[i]) + " played twice";
    }
    if (t.wheels.empty())
        return "no wheel played";
    for (std::size_t i = 0; i < t.wheels.size(); ++i)
        if (t.wheels[i] < 0 || t.wheels[i] >= archive::kWheels ||
            std::find(t.wheels.begin(), t.wheels.begin() + static_cast<long>(i), t.wheels[i]) !=
                t.wheels.begin() + static_cast<long>(i))
            return "a wheel unknown or played twice";
    if (t.bets.empty())
        return "no bet played";
    for (std::size_t i = 0; i < t.bets.size(); ++i) {
        const int bet = t.bets[i];
        if (bet < 1 || bet > kBets)
            return "an unknown bet";
        if (std::find(t.bets.begin(), t.bets.begin() + static_cast<long>(i), bet) !=
            t.bets.begin() + static_cast<long>(i))
            return std::string(kBetNames[static_cast<std::size_t>(bet - 1)]) + " played twice";
        if (static_cast<std::size_t>(bet) > t.numbers.size())
            return std::string(kBetNames[static_cast<std::size_t>(bet - 1)]) + " needs " +
                   std::to_string(bet) + " numbers, " + std::to_string(t.numbers.size()) +
                   " played";
    }
    if (t.stakeCents <= 0 || t.stakeCents > kMaxStakeCents)
        return "the stake must be more than 0 and at most " + euros(kMaxStakeCents) + " euros";
    return std::nullopt;
}

std::optional<std::string> problem(const Range& range, std::uint64_t draws) {
    if (range.count == 0)
        return "no draw to check";
    if (range.first == 0 && range.count > draws)
        return "the archive holds only " + std::to_string(draws) + " whole draws";
    if (range.first != 0 && (range.first > draws || range.count > draws - range.first + 1))
        return "draws " + std::to_string(range.first) + " to " + std::to_string(range.last()) +
               " are not all in the archive, " +
               "which holds " + std::to_string(draws) + " whole draws";
    return std::nullopt;
}

std::pair<std::uint64_t, std::uint64_t> drawsOf(const Range& range, std::uint64_t draws) {
    const std::uint64_t first = range.first == 0 ? draws - range.count + 1 : range.first;
    return {first, first + range.count - 1};
}

Result check(const Ticket& t, const Range& range, const stats::DrawLog& log) {
    Result result;
    std::tie(result.firstDraw, result.lastDraw) = drawsOf(range, log.wholeDraws());
    std::array<bool, stats::kNumbers + 1> played{};
    for (const int n : t.numbers)
        played[static_cast<std::size_t>(n)] = true;
    const int n = static_cast<int>(t.numbers.size());
    const auto wheels = static_cast<std::int64_t>(t.wheels.size());
    std::vector<int> sortedWheels = t.wheels;
    std::sort(sortedWheels.begin(), sortedWheels.end());
    for (std::uint64_t d = result.firstDraw; d <= result.lastDraw; ++d) {
        const stats::DrawNumbers* draw = log.draw(d);
        if (!draw)
            continue;
        result.spentCents += t.stakeCents * static_cast<std::int64_t>(t.bets.size());
        for (const int w : sortedWheels) {
            // A wheel whose record is all empty was not drawn.
            if ((draw->counted & (1u << w)) == 0)
                continue;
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
