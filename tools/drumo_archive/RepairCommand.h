#pragma once

#include <iosfwd>
#include <string>

namespace tool {

// Cuts a damaged or partial tail back to the last whole draw, keeping the cut bytes beside it.
int repairArchive(const std::string& archive, std::ostream& out, std::ostream& err);

} // namespace tool
