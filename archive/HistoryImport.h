#pragma once

#include "FileOps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace archive {

// Appends the public history of draws (History.h) to an archive, all or nothing: the new archive
// is made beside the old one and put in its place in one step.
//
// Only what is new is appended: the archive's last whole draws are looked for in the history,
// as the records the import would write for them, and the draws after them follow. An empty or
// missing archive takes every draw; `all` appends every draw whatever the archive holds.
// `since` (YYYY/MM/DD) leaves out the history's draws before that date first, so the archive's
// last draw must then be of that date or later.
struct ImportRequest {
    std::string history; // a file, or "-" for standard input
    std::string archive;
    std::string since;
    bool all = false;
    // Called as the history is read: bytes read, and its length (0 when not known).
    std::function<void(std::uint64_t, std::uint64_t)> progress;
};

struct ImportResult {
    enum class Outcome {
        Imported,          // `draws` appended
        NothingNew,        // the archive already ends with the history's last draw; not touched
        NotFound,          // the archive's last draw is not in the history; nothing written
        Ambiguous,         // it is there more than once, and what precedes it does not tell where
        BadHistory,        // the history does not read as one (`line`, `detail`)
        PartialTail,       // the archive does not end with a whole draw (`detail`)
        Interrupted,       // it ends with part of a draw its side file does not prove (`detail`)
        ImportLeft,        // it is missing, and a finished import lies beside it (`detail`)
        Changed,           // it changed while the import ran (another program appended to it,
                           // without its lock); nothing replaced
        Busy,              // another writer holds the archive
        SameFile,          // the archive is the history itself
        Linked,            // the archive has other names (hard links), which a replace would split
        HistoryUnreadable, // the history cannot be opened or read (`detail`)
        CannotOpen,        // the archive cannot be opened (`detail`)
        CannotWrite,       // the new archive cannot be written or put in place (`detail`)
    };
    Outcome outcome = Outcome::CannotOpen;
    std::size_t draws = 0;
    std::size_t records = 0;
    // The draws the archive held, and the date of its last one as found in the history.
    std::uint64_t archiveDraws = 0;
    std::string lastDate;
    std::size_t line = 0;
    // What failed and why, in the system's words.
    std::string detail;
    // Set when the archive's owner or group could not be kept: it now belongs to whoever ran
    // the import.
    bool ownerChanged = false;
    // An interrupted draw entry that opening the archive cut back, and where it was kept.
    std::int64_t recoveredBytes = 0;
    std::string recoveredCopy;
    // What an earlier import killed part-way left beside the archive, holding more than the
    // archive does, and so moved aside instead of removed: where each one now is.
    std::vector<std::string> keptLeftovers;
    // Set when the new archive is in place but may not survive a power loss: why.
    std::string unsynced;
};

ImportResult importHistory(const ImportRequest& request, FileOps& ops = FileOps::native());

} // namespace archive
