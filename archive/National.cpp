#include "National.h"

#include "Tally.h"

#include <algorithm>
#include <array>

namespace stats {

NationalStatistics nationalStatistics(const dates::DrawDates& dates,
                                      const std::vector<std::uint64_t>& draws, bool pairs) {
    std::array<Tally, kNumbers + 1> numbers{};
    std::vector<Tally> pairTallies(pairs ? kPairs : 0);
    std::uint64_t counted = 0;
    for (const std::uint64_t d : draws) {
        const std::optional<dates::National> national = dates.national(d);
        if (!national || !dates::hasNational(*national))
            continue;
        ++counted;
        const auto& n = *national;
        for (std::size_t i = 0; i < n.size(); ++i) {
            numbers[n[i]].out(counted, d);
            if (!pairs)
                continue;
            for (std::size_t j = 0; j < i; ++j)
                if (n[j] != n[i])
                    pairTallies[static_cast<std::size_t>(
                                    pairIndex(std::min(n[i], n[j]), std::max(n[i], n[j])))]
                        .out(counted, d);
        }
    }
    NationalStatistics s;
    s.numbers.draws = counted;
    for (int n = 1; n <= kNumbers; ++n)
        s.numbers.numbers[static_cast<std::size_t>(n)] =
            numbers[static_cast<std::size_t>(n)].figures(counted);
    s.pairs.reserve(pairTallies.size());
    for (const Tally& t : pairTallies) {
        const NumberStats f = t.figures(counted);
        s.pairs.push_back(PairStats{f.frequency, f.currentDelay, f.maxDelay, f.lastDraw});
    }
    return s;
}

std::vector<std::uint64_t> lastWholeDraws(std::uint64_t draws, std::uint64_t wholeDraws,
                                          std::uint64_t count) {
    const std::uint64_t first = count == 0 || count >= draws ? 1 : draws - count + 1;
    std::vector<std::uint64_t> chosen;
    for (std::uint64_t d = first; d <= wholeDraws; ++d)
        chosen.push_back(d);
    return chosen;
}

} // namespace stats
