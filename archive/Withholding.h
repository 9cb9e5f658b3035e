#pragma once

#include "Dates.h"

#include <cstdint>
#include <optional>

// The tax the state withholds on a lotto win, by the rule in force on the day of the draw.
// It is a flat rate on the whole gross win.
namespace ticket {

// The rate in thousandths for a draw of `day`; nothing before the first rule known here, or
// for a draw without a date.
std::optional<int> withholdingPerMille(std::optional<dates::Day> day);

// What `perMille` of `grossCents` comes to, rounded half up to the cent.
std::int64_t withheldCents(std::int64_t grossCents, int perMille);

} // namespace ticket
