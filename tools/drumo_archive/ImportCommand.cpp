// import: what the core's import did, said in words and exit codes.
#include "ImportCommand.h"

#include "HistoryImport.h"
#include "ToolCommon.h"
#include "Wheels.h"

#include <ostream>

namespace tool {
namespace {

using Outcome = archive::ImportResult::Outcome;

void reportDates(const archive::ImportResult& r, const std::string& archiveName, std::ostream& out,
                 std::ostream& err) {
    if (r.datesUnwritten)
        err << "drumo-archive: " << archiveName
            << ": note: the draws' dates could not be written beside it\n";
    else
        out << r.dated << " of its draws have a date\n";
}

int report(const archive::ImportResult& r, const std::string& historyPath,
           const std::string& archiveName, std::ostream& out, std::ostream& err) {
    reportRecovery(out, r.recoveredBytes, r.recoveredCopy);
    for (const std::string& kept : r.keptLeftovers)
        out << "an earlier import, killed part-way, left more than " << archiveName
            << " holds beside it; it is kept in " << kept << "\n";
    const std::string historyName = historyPath == "-" ? "standard input" : historyPath;
    const std::string unchanged = "; " + archiveName + " is unchanged";
    switch (r.outcome) {
    case Outcome::Imported:
        if (r.ownerChanged)
            err << "drumo-archive: " << archiveName
                << ": note: its owner or group could not be kept; it now belongs to you\n";
        if (!r.unsynced.empty())
            err << "drumo-archive: " << archiveName
                << ": warning: the archive was updated, but its folder could not be saved to "
                   "disk ("
                << r.unsynced << "): a power loss now may bring the old archive back\n";
        if (r.replaced > 0)
            out << "replaced " << r.replaced << " draws of " << archiveName
                << " with the history's, the first draw " << r.difference.draw << " of "
                << r.difference.date << "; the archive as it was is kept in " << r.replacedCopy
                << "\n";
        out << "imported " << r.draws << " draws (" << r.records << " records) into "
            << archiveName;
        if (!r.lastDate.empty())
            out << ", after its last draw, of " << r.lastDate;
        out << "\n";
        reportDates(r, archiveName, out, err);
        return kOk;
    case Outcome::NothingNew:
        out << "no new draws: " << archiveName << " already holds the last draw of " << historyName
            << (r.historyLastDate.empty() ? "" : ", of " + r.historyLastDate) << "\n";
        reportDates(r, archiveName, out, err);
        return kOk;
    case Outcome::NotFound:
        return fail(err, archiveName,
                    "none of its draws is in " + historyName +
                        " (typed by hand, or from another history); nothing imported; "
                        "--all appends every draw of the history anyway",
                    kBadData);
    case Outcome::Ambiguous:
        return fail(err, archiveName,
                    "its draws fit " + historyName + " in " + r.detail +
                        " places equally well, so where it ends there cannot be told; nothing "
                        "imported; --all appends every draw of the history anyway",
                    kBadData);
    case Outcome::Differs: {
        const archive::Difference& d = r.difference;
        return fail(err, archiveName,
                    std::to_string(r.differences) + " of its draws differ from " + historyName +
                        ", the first draw " + std::to_string(d.draw) + " of " + d.date + " on " +
                        std::string(archive::kWheelNames[static_cast<std::size_t>(d.wheel)]) +
                        ": " + (d.archive.empty() ? "nothing" : d.archive) + " in the archive, " +
                        (d.history.empty() ? "nothing" : d.history) +
                        " in the history; nothing imported; --replace takes the history's "
                        "draws for them, keeping a copy of the archive beside it",
                    kBadData);
    }
    case Outcome::AllRefused:
        return fail(err, archiveName,
                    std::to_string(r.recognised) + " of its draws are in " + historyName +
                        ", which --all would append again; nothing imported (without --all only "
                        "the later draws are appended)",
                    kBadData);
    case Outcome::BadHistory:
        return fail(err, historyName, r.detail + unchanged, kBadData);
    case Outcome::PartialTail:
        return fail(err, archiveName, r.detail + "; nothing imported; " + repairHint(archiveName),
                    kBadData);
    case Outcome::Interrupted:
        return fail(err, "", r.detail + "; " + repairHint(archiveName), kBadData);
    case Outcome::ImportLeft:
        return fail(err, "",
                    r.detail + "; `drumo-archive repair " + archiveName +
                        "` puts it in the archive's place",
                    kBadData);
    case Outcome::Changed:
        return fail(err, archiveName,
                    "changed while importing (another program wrote to it); nothing imported, "
                    "and what it wrote is kept",
                    kCannotOpen);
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

} // namespace

int importHistory(const std::string& historyPath, const std::string& archiveName,
                  const std::string& since, bool all, bool replace, std::ostream& out,
                  std::ostream& err) {
    archive::ImportRequest request;
    request.history = historyPath;
    request.archive = archiveName;
    request.since = since;
    request.all = all;
    request.replace = replace;
    const archive::ImportResult r = archive::importHistory(request);
    const int code = report(r, historyPath, archiveName, out, err);
    // The archive changed whatever happens to the report of it.
    return finishOutput(out, err, code,
                        r.outcome == Outcome::Imported
                            ? "all the same, " + std::to_string(r.draws) +
                                  " draws were imported into " + archiveName
                            : std::string());
}

} // namespace tool
