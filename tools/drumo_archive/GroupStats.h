#pragma once

#include "Groups.h"
#include "Stats.h"

#include <iosfwd>
#include <vector>

namespace tool {

// The figures of groups of numbers, per wheel: the ten, all wheels and the national wheel.
// `request.wheel` may name the national wheel, groups::kNational; `pairs` is not taken.
int groupStatistics(const StatsRequest& request, const std::vector<groups::Group>& groups,
                    std::ostream& out, std::ostream& err);

} // namespace tool
