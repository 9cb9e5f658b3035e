// repair: what the core's repair did, said in words and exit codes.
#include "RepairCommand.h"

#include "Repair.h"
#include "ToolCommon.h"

#include <ostream>

namespace tool {

int repairArchive(const std::string& archiveName, std::ostream& out, std::ostream& err) {
    using Outcome = archive::RepairResult::Outcome;
    const archive::RepairResult r = archive::repairArchive(archiveName);
    reportRecovery(out, r.recoveredBytes, r.recoveredCopy);
    if (r.sideFileRemoved)
        out << "removed the side file of an interrupted draw entry, which proved nothing ("
            << *r.sideFileRemoved << ")\n";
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

} // namespace tool
