#pragma once

#include "FileOps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace archive {

// Brings an archive up to date with the public history of draws (History.h), all or nothing: a
// new archive is made beside the old one and put in its place in one step, and the draws'
// dates go to its companion (Dates.h) after it.
//
// The archive's draws are recognised in the history by their numbers, not their bytes: a value
// is taken as the number it writes ("05" is 5) and each wheel's five as a set, since a draw
// typed by hand may give them in another order than the one drawn. The archive's draws are
// matched to the history's as one run: of every way of laying the archive along the history,
// the one under which most of its draws are the history's is taken (between equals, the one
// where the archive begins with the history's first draw; otherwise where it stands cannot be
// told). Then:
//   - every draw of the archive the history gives is dated, those already there included, and
//     the draws after the archive's last are appended (typed draws that are the official ones
//     stay as typed and are not appended again);
//   - an archive that goes beyond the history's last draw takes nothing new;
//   - draws before the history's first (typed before it, or an archive started with --since)
//     stay as they are, without a date;
//   - draws that differ from the history's at the same place (a typing error, or a draw the
//     history corrected) stop the import, unless `replace` asks for the history's to be taken
//     for them, a copy of the archive as it was kept beside it;
//   - an archive none of whose draws is in the history takes nothing, unless `all` asks for
//     every draw of the history after its own; `all` is refused for an archive that holds
//     draws of the history.
// An empty or missing archive takes every draw. `since` (YYYY/MM/DD) leaves out the history's
// draws before that date first.
struct ImportRequest {
    std::string history; // a file, or "-" for standard input
    std::string archive;
    std::string since;
    bool all = false;
    // Called as the history is read: bytes read, and its length (0 when not known).
    std::function<void(std::uint64_t, std::uint64_t)> progress;
    bool replace = false;
};

// The first draw of the archive that is not the history's at its place.
struct Difference {
    std::uint64_t draw = 0; // from 1
    std::string date;       // the history's draw there, YYYY/MM/DD
    int wheel = 0;          // 0 to 9
    std::string archive;    // that wheel's values in the archive, separated by blanks
    std::string history;    // and its numbers in the history
};

struct ImportResult {
    enum class Outcome {
        Imported,          // `draws` appended, or `replaced` draws taken from the history
        NothingNew,        // the archive already holds the history's last draw; only dated
        NotFound,          // none of the archive's draws is in the history; nothing written
        Ambiguous,         // its draws fit the history in several places equally well
        Differs,           // some differ from the history's at their place (`difference`)
        AllRefused,        // `all` for an archive that holds draws of the history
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
    // The draws the archive held, and the history's date of the last of them it recognised.
    std::uint64_t archiveDraws = 0;
    std::string lastDate;
    // The history's last draw's date.
    std::string historyLastDate;
    // The archive's draws with a date once the import is done, and the draws the history's
    // replaced, with where the archive as it was is kept.
    std::uint64_t dated = 0;
    std::uint64_t replaced = 0;
    std::string replacedCopy;
    // For Differs, and for an import that replaced: the first draw that differed, and how many.
    Difference difference;
    std::uint64_t differences = 0;
    // For AllRefused: how many of the archive's draws the history holds.
    std::uint64_t recognised = 0;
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
    // Set when the dates could not be written beside the archive, which is as the outcome says.
    bool datesUnwritten = false;
};

ImportResult importHistory(const ImportRequest& request, FileOps& ops = FileOps::native());

} // namespace archive
