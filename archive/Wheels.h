#pragma once

#include "Record.h"

#include <array>
#include <string_view>

namespace archive {

// The ten wheels, in the order of a draw's records and of the main window's labels, Bari to
// Venezia: a record's wheel is known only from its place in its draw. Their codes are those of
// the public history.
inline constexpr int kWheels = kRecordsPerDraw;
inline constexpr std::array<std::string_view, kWheels> kWheelNames = {
    "Bari",   "Cagliari", "Firenze", "Genova", "Milano",
    "Napoli", "Palermo",  "Roma",    "Torino", "Venezia"};
inline constexpr std::array<std::string_view, kWheels> kWheelCodes = {"BA", "CA", "FI", "GE", "MI",
                                                                      "NA", "PA", "RM", "TO", "VE"};

} // namespace archive
