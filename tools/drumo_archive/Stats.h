#pragma once

#include "Dates.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace tool {

enum class Format { Text, Csv, Json };

struct StatsRequest {
    std::string archive;
    // 0 to 9 for Bari to Venezia, 10 for all wheels ("Tutte"), stats::kNational; every wheel
    // when not given.
    std::optional<int> wheel;
    Format format = Format::Text;
    bool pairs = false;
    std::uint64_t lastDraws = 0; // 0 for every draw
    // Or the dated draws between these days, either left open.
    std::optional<dates::Day> since, until;
};

// Frequency, current and maximum delay of each number, or of each pair, per wheel.
int statistics(const StatsRequest& request, std::ostream& out, std::ostream& err);

} // namespace tool
