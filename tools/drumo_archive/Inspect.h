#pragma once

#include "Stats.h"

#include <iosfwd>
#include <string>

namespace tool {

// Prints each record of the archive as a JSON array of its five strings.
int dumpArchive(const std::string& archive, std::ostream& out, std::ostream& err);
// Counts the archive's records and draws, and says where reading fails or what is not whole.
int checkArchive(const std::string& archive, std::ostream& out, std::ostream& err);

// Each whole draw's date, as the archive's companion gives it: "estrazione,data" in CSV, the
// date empty when it is not known.
int listDates(const std::string& path, Format format, std::ostream& out, std::ostream& err);

} // namespace tool
