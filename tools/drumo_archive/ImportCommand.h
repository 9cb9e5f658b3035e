#pragma once

#include <iosfwd>
#include <string>

namespace tool {

// Appends the draws of the public history (or standard input, for "-") that the archive does
// not hold yet, or every draw with `all`, and dates those it holds; with `replace`, the
// history's draws take the place of those that differ from them. All or nothing.
int importHistory(const std::string& history, const std::string& archive, const std::string& since,
                  bool all, bool replace, std::ostream& out, std::ostream& err);

} // namespace tool
