#pragma once

#include "ArchiveReader.h"
#include "Record.h"
#include "Statistics.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

// What the commands of drumo-archive share: exit codes, messages, and reading an archive whole.
namespace tool {

inline constexpr int kOk = 0;
inline constexpr int kBadData = 1;
inline constexpr int kCannotOpen = 2; // also a failed write, a busy archive
inline constexpr int kWrongCommand = 2; // the same code, for a command given wrong

// "drumo-archive: FILE: problem", one line on stderr; returns `code`.
inline int fail(std::ostream& err, const std::string& file, const std::string& problem, int code) {
    err << "drumo-archive: " << (file.empty() ? "" : file + ": ") << problem << "\n";
    return code;
}

// Every record read, handed to `visit` in order, and what stopped the reading, if anything.
struct Reading {
    std::size_t count = 0;
    // Where the records read end: the offset after the last record of a whole draw, and after the
    // last record of all.
    std::uint64_t wholeDrawsEnd = 0;
    std::uint64_t recordsEnd = 0;
    // How the last record read ended.
    archive::RecordEnding lastEnding = archive::RecordEnding::Terminated;
    std::optional<archive::Failure> failure;
};

// The same, each record read by `read` (record number, reader), which says whether to go on.
template <typename Read> Reading readEachRecord(const std::string& path, Read&& read) {
    Reading reading;
    archive::ArchiveReader reader(path);
    try {
        while (!reader.atEnd()) {
            if (!read(reading.count, reader))
                break;
            ++reading.count;
            reading.lastEnding = reader.lastEnding();
            reading.recordsEnd = reader.offset();
            if (reading.count % archive::kRecordsPerDraw == 0)
                reading.wholeDrawsEnd = reading.recordsEnd;
        }
    } catch (const archive::Failure& failure) {
        reading.failure = failure;
    }
    return reading;
}

template <typename Visit> Reading readArchive(const std::string& path, Visit&& visit) {
    return readEachRecord(path, [&](std::size_t count, archive::ArchiveReader& reader) {
        return visit(count, reader.readRecordView());
    });
}

// What a writer that opened the archive cut off an interrupted draw entry, if anything.
inline void reportRecovery(std::ostream& out, std::int64_t bytes, const std::string& copy) {
    if (bytes > 0)
        out << "cut off the " << bytes << " bytes of a draw entry that was interrupted; they are "
            << "kept in " << copy << "\n";
}

// Where a value left out of the figures stands: "draw 2, Napoli (record 16)", the record as
// dump counts them.
inline std::string placeText(const stats::Place& place) {
    return "draw " + std::to_string(place.draw) + ", " +
           std::string(archive::kWheelNames[static_cast<std::size_t>(place.wheel)]) + " (record " +
           std::to_string((place.draw - 1) * archive::kRecordsPerDraw +
                          static_cast<std::uint64_t>(place.wheel) + 1) +
           ")";
}

// The values that are not lotto numbers, and where the first of them is.
inline std::string notNumbersText(std::uint64_t values, const std::optional<stats::Place>& first) {
    return std::to_string(values) + (first ? ", the first in " + placeText(*first) : "");
}

inline std::string repairHint(const std::string& path) {
    return "`drumo-archive repair " + path + "` cuts it back to the last whole draw";
}

// Flushes what a command printed; a full disk or closed pipe is exit 2, not success. `done` says
// what the command changed all the same, for one that wrote a file before its report failed.
inline int finishOutput(std::ostream& out, std::ostream& err, int code,
                        const std::string& done = {}) {
    out.flush();
    if (!out)
        return fail(err, "",
                    std::string("cannot write the output: ") + std::strerror(errno) +
                        (done.empty() ? "" : "; " + done),
                    kCannotOpen);
    return code;
}

} // namespace tool
