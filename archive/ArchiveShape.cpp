#include "ArchiveShape.h"

#include "Draws.h"

namespace archive {

ArchiveShape readShape(const std::string& path, FileOps& ops, const DrawVisitor& visit) {
    ArchiveShape shape;
    // As numbers straight from the bytes, the identities only for a visitor; an import's reading,
    // which does more with each draw, goes on ahead of it on a thread of its own.
    stats::DrawBlocks blocks(
        path, static_cast<bool>(visit),
        visit ? stats::DrawBlocks::Ahead::WhenLarge : stats::DrawBlocks::Ahead::Never, ops);
    const auto partial = [&](const std::string& problem) {
        shape.tail = ArchiveShape::Tail::Partial;
        shape.problem = problem;
    };
    // The records of a draw, or of the tail, up to its last, which ended as `ending` where it
    // began at `lastAt`: false when that one stops the shape there.
    const auto take = [&](std::uint64_t records, RecordEnding ending, std::uint64_t lastAt) {
        // A quote left open took the rest of the file as its value: what the writer wrote
        // there was cut inside a record, whatever the reader made of it.
        if (ending == RecordEnding::OpenQuote) {
            shape.records += records - 1;
            shape.recordsEnd = lastAt;
            partial("its last record ends inside an open quote");
            return false;
        }
        shape.records += records;
        if (ending == RecordEnding::NoLineEnd) {
            shape.recordsEnd = lastAt;
            const std::uint64_t inDraw = shape.records % kRecordsPerDraw;
            if (inDraw == 0) {
                shape.tail = ArchiveShape::Tail::NoLineEnd;
                shape.problem = "its last record lacks its line end (CR LF)";
            } else {
                partial("the last draw has only " + std::to_string(inDraw) +
                        " of its ten records, the last without its line end");
            }
            return false;
        }
        return true;
    };
    // Only the archive's last record can end otherwise than with its line end: nothing follows
    // one that does.
    bool more = true;
    for (std::span<const stats::ReadDraw> block; !(block = blocks.next()).empty();) {
        for (const stats::ReadDraw& read : block) {
            if (!more || !(more = take(kRecordsPerDraw, read.ending, read.lastRecordAt)))
                break;
            shape.recordsEnd = shape.wholeDrawsEnd = read.end;
            if (visit)
                visit(read);
        }
    }
    const stats::ReadTail& tail = blocks.tail();
    if (tail.failure) {
        // Every record read before it was read whole.
        shape.records += static_cast<std::uint64_t>(tail.records);
        shape.recordsEnd = tail.end;
    } else if (more && tail.records > 0 &&
               take(static_cast<std::uint64_t>(tail.records), tail.ending, tail.lastRecordAt)) {
        shape.recordsEnd = tail.end;
    }
    if (tail.failure) {
        shape.failure = tail.failure;
        partial("reading fails at record " + std::to_string(shape.records + 1) + ", byte offset " +
                std::to_string(tail.failure->offset()) + ": " + tail.failure->what());
    }
    if (shape.whole() && shape.records % kRecordsPerDraw != 0)
        partial("the last draw has only " + std::to_string(shape.records % kRecordsPerDraw) +
                " of its ten records");
    shape.size = shape.failure ? blocks.fileSize() : tail.end;
    return shape;
}

} // namespace archive
