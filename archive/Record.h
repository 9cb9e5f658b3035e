#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace archive {

// One wheel of one draw: the five values in prompt order, as the bytes the user's
// system encodes them with.
inline constexpr int kFieldsPerRecord = 5;
// One draw is one record per wheel, in wheel order: a record's wheel is known only from its
// position, so every writer keeps the archive in whole draws.
inline constexpr int kRecordsPerDraw = 10;
using Record = std::array<std::string, kFieldsPerRecord>;
using RecordView = std::array<std::string_view, kFieldsPerRecord>;
// A record's values as a view, valid while the record is.
inline RecordView viewOf(const Record& record) {
    RecordView view;
    for (std::size_t f = 0; f < view.size(); ++f)
        view[f] = record[f];
    return view;
}

// The one error type of the archive layer; the command that catches it shows its own message.
class Failure : public std::runtime_error {
public:
    // Busy: another writer holds the archive. Interrupted: the archive ends with part of a draw
    // that its side file does not prove to be an interrupted draw entry's, so nothing was cut.
    // NotWhole: it does not end with whole draws, and no side file says why. ImportLeft: it is
    // missing, and a finished import lies beside it. Repair is the way out of the last three.
    enum class Kind { Open, Busy, Write, Read, Delete, Interrupted, NotWhole, ImportLeft };
    // What the system said, in the few terms a user can act on.
    enum class Cause { Unknown, InUse, DiskFull, Denied, Missing, NameTooLong, NotAFile };
    Failure(Kind kind, const std::string& what, std::uint64_t offset = 0,
            Cause cause = Cause::Unknown)
        : std::runtime_error(what)
        , kind_(kind)
        , cause_(cause)
        , offset_(offset) {}
    Failure(Kind kind, const std::string& what, Cause cause)
        : Failure(kind, what, 0, cause) {}
    Kind kind() const { return kind_; }
    Cause cause() const { return cause_; }
    // For read failures: the byte offset at which the failing record starts.
    std::uint64_t offset() const { return offset_; }

private:
    Kind kind_;
    Cause cause_;
    std::uint64_t offset_;
};

// The line an archive holds for a record: each value quoted, a quote inside a value doubled,
// commas between, CR LF at the end.
std::string formatRecord(const Record& record);
void appendFormattedRecord(std::string& out, const Record& record);
void appendFormattedRecord(std::string& out, const RecordView& record);

// A record's identity: a hash of the line the writer writes for its values, so that the same
// values give the same identity however they were written. What the dates' checks are made of
// (Dates.h), the same on every system. The hash takes its bytes eight at a time, as
// little-endian words, zero-padded to a multiple of 32 bytes, then their count.
std::uint64_t recordIdentity(const RecordView& record);
inline constexpr std::uint64_t kHashSeed = 0xcbf29ce484222325ull;
constexpr std::uint64_t hashWord(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
    return hash ^ (hash >> 29);
}
std::uint64_t hashBytes(std::uint64_t seed, std::string_view bytes);

} // namespace archive
