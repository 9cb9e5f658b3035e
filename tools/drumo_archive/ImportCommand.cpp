// import: what the core's import did, said in words and exit codes.
#include "ImportCommand.h"

#include "HistoryImport.h"
#include "ToolCommon.h"

#include <ostream>

namespace tool {

int importHistory(const std::string& historyPath, const std::string& archiveName,
                  const std::string& since, bool all, std::ostream& out, std::ostream& err) {
    using Outcome = archive::ImportResult::Outcome;
    archive::ImportRequest request;
    request.history = historyPath;
    request.archive = archiveName;
    request.since = since;
    request.all = all;
    const archive::ImportResult r = archive::importHistory(request);
    reportRecovery(out, r.recoveredBytes, r.recoveredCopy);
    const std::string historyName = historyPath == "-" ? "standard input" : historyPath;
    const std::string unchanged = "; " + archiveName + " is unchanged";
    switch (r.outcome) {
    case Outcome::Imported:
        if (r.ownerChanged)
            err << "drumo-archive: " << archiveName
                << ": note: its owner or group could not be kept; it now belongs to you\n";
        out << "imported " << r.draws << " draws (" << r.records << " records) into "
            << archiveName;
        if (!r.lastDate.empty())
            out << ", after its last draw, of " << r.lastDate;
        out << "\n";
        return kOk;
    case Outcome::NothingNew:
        out << "no new draws: " << archiveName << " already ends with the last draw of "
            << historyName << (r.lastDate.empty() ? "" : ", of " + r.lastDate) << "\n";
        return kOk;
    case Outcome::NotFound:
        return fail(err, archiveName,
                    "its last draw is not in " + historyName +
                        " (typed by hand, or from another history); nothing imported; "
                        "--all appends every draw of the history anyway",
                    kBadData);
    case Outcome::Ambiguous:
        return fail(err, archiveName,
                    "its last draws are in " + historyName + " " + r.detail +
                        " times, so where it ends there cannot be told; nothing imported; "
                        "--all appends every draw of the history anyway",
                    kBadData);
    case Outcome::BadHistory:
        return fail(err, historyName, r.detail + unchanged, kBadData);
    case Outcome::PartialTail:
        return fail(err, archiveName, r.detail + "; nothing imported; " + repairHint(archiveName),
                    kBadData);
    case Outcome::Interrupted:
        return fail(err, "", r.detail + "; " + repairHint(archiveName), kBadData);
    case Outcome::Busy:
        return fail(err, archiveName, "archive in use: another program is writing to it",
                    kCannotOpen);
    case Outcome::SameFile:
        return fail(err, archiveName, "is the history itself; nothing imported", kCannotOpen);
    case Outcome::Linked:
        return fail(err, archiveName,
                    "has " + r.detail +
                        " names (hard links), and a new archive in its place would leave the "
                        "others with the old draws; nothing imported",
                    kCannotOpen);
    case Outcome::HistoryUnreadable:
    case Outcome::CannotOpen:
    case Outcome::CannotWrite:
        break;
    }
    return fail(err, "", r.detail + unchanged, kCannotOpen);
}

} // namespace tool
