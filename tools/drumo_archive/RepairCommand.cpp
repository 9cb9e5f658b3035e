// repair: what the core's repair did, said in words and exit codes.
#include "RepairCommand.h"

#include "Repair.h"
#include "ToolCommon.h"

#include <ostream>

namespace tool {
namespace {

using Outcome = archive::RepairResult::Outcome;

int report(const archive::RepairResult& r, const std::string& archiveName, std::ostream& out,
           std::ostream& err) {
    if (!r.restoredImport.empty())
        out << archiveName << " was missing: put the finished import " << r.restoredImport
            << " in its place\n";
    reportRecovery(out, r.recoveredBytes, r.recoveredCopy);
    if (r.sideFileRemoved && !r.sideFileLeft)
        out << "removed the side file of an interrupted draw entry, which proved nothing ("
            << *r.sideFileRemoved << ")\n";
    if (r.sideFileLeft)
        err << "drumo-archive: " << archiveName
            << ": note: the side file of an interrupted draw entry proves nothing ("
            << *r.sideFileRemoved << "), but it could not be removed\n";
    switch (r.outcome) {
    case Outcome::NothingToRepair:
        out << archiveName << " ends with a whole draw (" << r.draws
            << " draws); nothing to repair\n";
        return kOk;
    case Outcome::AddedLineEnd:
        out << "added the line end (CR LF) that " << archiveName << "'s last record lacked; it "
            << "holds " << r.draws << " whole draws\n";
        return kOk;
    case Outcome::Cut:
        out << "cut " << r.cutBytes << " bytes off " << archiveName << " (" << r.problem
            << "); they are kept in " << r.copy << "\n"
            << archiveName << " now holds " << r.draws << " whole draws\n";
        return kOk;
    case Outcome::Busy:
        return fail(err, archiveName, "archive in use: another program is writing to it",
                    kCannotOpen);
    case Outcome::CannotOpen:
        return fail(err, archiveName, r.detail, kCannotOpen);
    case Outcome::CannotWrite:
        break;
    }
    return fail(err, "", r.detail, kCannotOpen);
}

} // namespace

int repairArchive(const std::string& archiveName, std::ostream& out, std::ostream& err) {
    const archive::RepairResult r = archive::repairArchive(archiveName);
    const int code = report(r, archiveName, out, err);
    // What was mended stays mended whatever happens to the report of it.
    std::string done;
    if (r.outcome == Outcome::Cut)
        done = "all the same, " + archiveName + " was repaired; what was cut is kept in " + r.copy;
    else if (r.outcome == Outcome::AddedLineEnd || !r.restoredImport.empty())
        done = "all the same, " + archiveName + " was repaired";
    return finishOutput(out, err, code, done);
}

} // namespace tool
