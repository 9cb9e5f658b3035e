#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The drumo-archive command: import the public history into an archive, and dump, check and
// analyse archives. Returns the exit code: 0 success, 1 read failure or bad data, 2 cannot open
// or wrong usage.
int runArchiveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
