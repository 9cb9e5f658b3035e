#pragma once

#include "Dates.h"
#include "Statistics.h"

#include <cstdint>
#include <optional>
#include <vector>

// Figures over a chosen set of an archive's draws, and the dates they bring: the draws between
// two dates, and when a number or pair last came out.
namespace stats {

// The whole draws dated from `since` to `until` (either may be left open), in archive order,
// and the undated ones that may lie in that range (between dated draws that reach into it),
// which are left out.
struct DatedDraws {
    std::vector<std::uint64_t> draws;
    std::uint64_t undatedLeftOut = 0;
};
DatedDraws drawsBetween(const dates::DrawDates& dates, std::optional<dates::Day> since,
                        std::optional<dates::Day> until);

// Every whole draw from `first` to `last`, for figures over a range by position.
std::vector<std::uint64_t> drawsFromTo(std::uint64_t first, std::uint64_t last);

// The figures of an archive holding only those of the log's draws (in archive order). Numbers
// keep their draw in the archive as their last; `Statistics::firstDraw` is the first draw taken.
Statistics statisticsOf(const DrawLog& log, const Options& options,
                        const std::vector<std::uint64_t>& draws);

// For each of the 4,005 pairs, the archive draw of its last appearance on `wheel` (kAllWheels:
// on one same wheel) among those draws, 0 when it did not come out.
std::vector<std::uint64_t> pairLastDraws(const DrawLog& log,
                                         const std::vector<std::uint64_t>& draws, int wheel);

} // namespace stats
