#include "DrawSelection.h"

#include <algorithm>

namespace stats {

DatedDraws drawsBetween(const dates::DrawDates& dates, std::optional<dates::Day> since,
                        std::optional<dates::Day> until) {
    DatedDraws chosen;
    const auto inRange = [&](const dates::Day& day) {
        return (!since || day >= *since) && (!until || day <= *until);
    };
    // An undated draw lies after the dated one before it and before the one after it: it may be
    // in the range when that stretch of days meets it.
    std::optional<dates::Day> before;
    std::uint64_t pending = 0; // undated draws since `before`
    for (std::uint64_t d = 1; d <= dates.draws(); ++d) {
        const std::optional<dates::Day> day = dates.day(d);
        if (!day) {
            ++pending;
            continue;
        }
        if (pending > 0 && (!until || !before || *before <= *until) && (!since || *day >= *since))
            chosen.undatedLeftOut += pending;
        pending = 0;
        before = day;
        if (inRange(*day))
            chosen.draws.push_back(d);
    }
    if (pending > 0 && (!until || !before || *before <= *until))
        chosen.undatedLeftOut += pending;
    return chosen;
}

std::vector<std::uint64_t> drawsFromTo(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> draws;
    for (std::uint64_t d = first; d <= last && first > 0; ++d)
        draws.push_back(d);
    return draws;
}

Statistics statisticsOf(const DrawLog& log, const Options& options,
                        const std::vector<std::uint64_t>& draws) {
    StatisticsBuilder builder(options.allWheels, options.pairs, options.numbers);
    for (const std::uint64_t d : draws)
        if (const DrawNumbers* draw = log.draw(d))
            builder.addDraw(*draw, static_cast<std::uint32_t>(d));
    Statistics s = builder.finish();
    s.records = log.records();
    s.firstDraw = draws.empty() ? log.draws() + 1 : draws.front();
    s.failure = log.failure;
    return s;
}

std::vector<std::uint64_t> pairLastDraws(const DrawLog& log,
                                         const std::vector<std::uint64_t>& draws, int wheel) {
    std::vector<std::uint64_t> last(kPairs, 0);
    std::size_t left = kPairs;
    // From the newest draw back, until every pair has been met.
    for (auto d = draws.rbegin(); d != draws.rend() && left > 0; ++d) {
        const DrawNumbers* draw = log.draw(*d);
        if (!draw)
            continue;
        for (int w = 0; w < kWheels; ++w) {
            if ((wheel != kAllWheels && w != wheel) || (draw->counted & (1u << w)) == 0)
                continue;
            const auto& numbers = draw->numbers[static_cast<std::size_t>(w)];
            for (std::size_t i = 0; i < numbers.size(); ++i)
                for (std::size_t j = i + 1; j < numbers.size(); ++j) {
                    const int a = std::min(numbers[i], numbers[j]);
                    const int b = std::max(numbers[i], numbers[j]);
                    if (a == 0 || a == b)
                        continue;
                    std::uint64_t& slot = last[static_cast<std::size_t>(pairIndex(a, b))];
                    if (slot == 0) {
                        slot = *d;
                        --left;
                    }
                }
        }
    }
    return last;
}

} // namespace stats
