#pragma once

#include "FileOps.h"
#include "Number.h"
#include "Record.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace stats {
struct ReadDraw;
}

namespace archive {

// How an archive's records lie, as the reader reads them: the one judgement of "whole draws"
// that every writer makes before it appends or cuts.
struct ArchiveShape {
    enum class Tail {
        Whole,     // nothing past the last whole draw
        NoLineEnd, // whole draws, but the last record lacks its line end
        Partial,   // part of a draw past the last whole one
    };
    // Records read whole: ended by their line end, every quote closed.
    std::uint64_t records = 0;
    // The offset just past the last whole draw, and just past the last whole record.
    std::uint64_t wholeDrawsEnd = 0;
    std::uint64_t recordsEnd = 0;
    std::uint64_t size = 0;
    Tail tail = Tail::Whole;
    // What lies past the last whole draw, in words, when anything does.
    std::string problem;
    // The read failure that stopped the reading, if one did.
    std::optional<Failure> failure;

    bool whole() const { return tail == Tail::Whole; }
    std::uint64_t draws() const { return records / kRecordsPerDraw; }
    // The shape of the same archive once cut back to its last whole draw.
    ArchiveShape wholeDrawsOnly() const {
        ArchiveShape cut;
        cut.records = draws() * kRecordsPerDraw;
        cut.wholeDrawsEnd = cut.recordsEnd = cut.size = wholeDrawsEnd;
        return cut;
    }
};

// Sees each whole draw as the shape is judged, its last record ended by its line end, with
// its records' hash (Draws.h): for a caller that wants the archive's draws too without reading
// it twice.
using DrawVisitor = std::function<void(const stats::ReadDraw& draw)>;

// Reads the whole archive; throws Failure(Open) when it cannot be opened for reading.
ArchiveShape readShape(const std::string& path, FileOps& ops = FileOps::native(),
                       const DrawVisitor& visit = {});

} // namespace archive
