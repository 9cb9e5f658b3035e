#pragma once

#include <iosfwd>
#include <string>

namespace tool {

// Appends the draws of the public history (or standard input, for "-") that the archive does
// not hold yet, or every draw with `all`; all or nothing.
int importHistory(const std::string& history, const std::string& archive, const std::string& since,
                  bool all, std::ostream& out, std::ostream& err);

} // namespace tool
