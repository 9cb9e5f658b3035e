#pragma once

#include "FileOps.h"

#include <cstdint>
#include <optional>
#include <string>

namespace archive {

// Brings an archive back to whole draws as the reader reads them: a last record without its
// line end gets it; anything else past the last whole draw is cut off, after a copy of it is
// kept beside the archive (ARCHIVE.cut-YYYYMMDD-HHMMSS). What was cut, appended back, gives the
// file as it was. A side file of an interrupted draw entry that proves nothing is removed.
struct RepairResult {
    enum class Outcome {
        NothingToRepair,
        AddedLineEnd,
        Cut,
        Busy,        // another writer holds the archive
        CannotOpen,  // missing, not a regular file (`detail`)
        CannotWrite, // the copy or the cut failed (`detail`); what the archive holds is said there
    };
    Outcome outcome = Outcome::CannotOpen;
    // Whole draws the archive holds after the repair.
    std::uint64_t draws = 0;
    // What was wrong with its tail, how many bytes were cut, and where they are kept.
    std::string problem;
    std::int64_t cutBytes = 0;
    std::string copy;
    // An interrupted draw entry that opening cut back, proved by its side file, and its copy.
    std::int64_t recoveredBytes = 0;
    std::string recoveredCopy;
    // Why the side file that was removed proved nothing, when there was one, and whether it
    // could be removed.
    std::optional<std::string> sideFileRemoved;
    bool sideFileLeft = false;
    // The finished import put in the place of a missing archive, or empty.
    std::string restoredImport;
    std::string detail;
    // What the system said when the copy or the cut failed.
    Failure::Cause cause = Failure::Cause::Unknown;
};

RepairResult repairArchive(const std::string& archive, FileOps& ops = FileOps::native());

} // namespace archive
