#include "Repair.h"

#include "ArchiveShape.h"
#include "ArchiveWriter.h"
#include "DrawMark.h"
#include "Record.h"

namespace archive {

RepairResult repairArchive(const std::string& archive, FileOps& ops) {
    using Outcome = RepairResult::Outcome;
    RepairResult result;
    // Checked first, so that repairing a name that holds nothing does not create a file; a
    // finished import beside a missing archive is what opening puts in its place.
    if (const int existing = ops.openForRead(archive); existing >= 0) {
        ops.close(existing);
    } else if (const std::string why = ops.lastError();
               !ops.exists(finishedImportPath(ops.resolve(archive)))) {
        result.detail = "cannot open: " + why;
        return result;
    }
    try {
        ArchiveWriter writer(archive, ops, ArchiveWriter::Locking::Exclusive,
                             ArchiveWriter::Unproven::Report);
        result.recoveredBytes = writer.recoveredBytes();
        result.recoveredCopy = writer.recoveredCopy();
        result.restoredImport = writer.restoredImport();
        const ArchiveShape shape = writer.shape();
        result.draws = shape.draws();
        result.problem = shape.problem;
        result.outcome = Outcome::NothingToRepair;
        if (shape.tail == ArchiveShape::Tail::NoLineEnd) {
            // The draws are whole: the line end is all they lack.
            const std::string lineEnd = "\r\n";
            if (ops.write(writer.handle(), lineEnd.data(), lineEnd.size()) != 2)
                throw Failure(Failure::Kind::Write,
                              "cannot write to '" + archive + "': " + ops.lastError());
            result.outcome = Outcome::AddedLineEnd;
        } else if (shape.tail == ArchiveShape::Tail::Partial) {
            result.cutBytes = writer.size() - static_cast<std::int64_t>(shape.wholeDrawsEnd);
            result.copy = writer.cutBack(static_cast<std::int64_t>(shape.wholeDrawsEnd));
            result.outcome = Outcome::Cut;
        }
        writer.close();
        // Only now, with the archive in whole draws, can the side file claim nothing.
        if (writer.unprovenDraw()) {
            result.sideFileLeft = !ops.removeFile(drawMarkPath(writer.resolvedPath()));
            result.sideFileRemoved = writer.unprovenDraw();
        }
    } catch (const Failure& failure) {
        result.outcome = failure.kind() == Failure::Kind::Busy   ? Outcome::Busy
                         : failure.kind() == Failure::Kind::Open ? Outcome::CannotOpen
                                                                 : Outcome::CannotWrite;
        result.detail = failure.what();
        result.cause = failure.cause();
    }
    return result;
}

} // namespace archive
