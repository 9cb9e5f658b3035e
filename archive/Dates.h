#pragma once

#include "FileOps.h"
#include "Record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the archive's format cannot hold, kept beside it: each whole draw's date and, from the
// public history, the five numbers of its national wheel ("Nazionale"). The companion,
// ARCHIVE.dates (named after the archive as the system resolves it), is plain text:
//
//   # drumo dates 1: estrazione, data, Nazionale, controllo
//   1	1939/01/07	-	5c1f0e2b7a93d406
//   5201	2005/05/04	12 40 77 5 90	0b6e...
//
// one line per dated draw: its number in the archive (from 1), its date, the national wheel's
// numbers as drawn or "-", and a check. The check is a hash of the line's other fields and of
// the archive's values up to the end of that draw, every earlier draw included. So a line gives
// a date only while the archive holds exactly the draws it was written for, up to that one: a
// companion that is missing, stale, edited, from a backup or of another archive leaves draws
// without a date, never with a wrong one. Draws typed by hand have no line until an import
// recognises them in the history.
namespace dates {

using archive::FileOps;

// A day of the calendar, as YYYYMMDD.
struct Day {
    std::uint32_t ymd = 0;
    bool operator==(const Day&) const = default;
    auto operator<=>(const Day&) const = default;
    int year() const { return static_cast<int>(ymd / 10000); }
    int month() const { return static_cast<int>(ymd / 100 % 100); }
    int day() const { return static_cast<int>(ymd % 100); }
    // "YYYY/MM/DD", as the history and the tools write it.
    std::string text() const;
};
// A real calendar day written YYYY/MM/DD, or nothing.
std::optional<Day> parseDay(std::string_view text);

// The national wheel's five numbers, as drawn; all zero when a draw has none.
using National = std::array<std::uint8_t, archive::kFieldsPerRecord>;
inline bool hasNational(const National& n) {
    return n[0] != 0;
}

// The identity of a draw's values, as read, and of a whole archive up to a draw.
std::uint64_t drawHash(const std::array<archive::RecordView, archive::kRecordsPerDraw>& draw);
std::uint64_t chainAfter(std::uint64_t chain, std::uint64_t drawHash);
inline constexpr std::uint64_t kChainStart = 0xcbf29ce484222325ull;

// Hashes records as they come, one draw at a time.
class DrawHasher {
public:
    // True when this record ended a draw; drawHash() and chain() are then that draw's.
    bool add(const archive::RecordView& record);
    std::uint64_t drawHash() const { return drawHash_; }
    std::uint64_t chain() const { return chain_; }
    std::uint64_t draws() const { return draws_; }

private:
    std::uint64_t open_ = 0;
    int records_ = 0;
    std::uint64_t drawHash_ = 0;
    std::uint64_t chain_ = kChainStart;
    std::uint64_t draws_ = 0;
};

// One line of the companion.
struct DatedDraw {
    std::uint64_t draw = 0; // from 1
    std::uint64_t chain = 0;
    Day day;
    National national{};
};

std::string companionPath(const std::string& resolvedArchive);
// The companion's text for these draws, in archive order.
std::string formatCompanion(const std::vector<DatedDraw>& draws);

// Writes the companion of `resolvedArchive` in one step: beside it first, on disk, then in its
// place. Killed at any moment, the companion is the old one or the new one, and either gives
// only right dates. False, with the old one in place, when it cannot be written.
bool writeCompanion(FileOps& ops, const std::string& resolvedArchive,
                    const std::vector<DatedDraw>& draws);

// The dates of an archive's whole draws, as its companion gives them: fed the archive's records
// in order, it keeps for each whole draw the date and national numbers of the companion's line,
// when that line's check holds.
class DrawDates {
public:
    // No companion: no dates.
    DrawDates() = default;
    // The companion of the archive `resolvedArchive` (FileOps::resolve), read now.
    explicit DrawDates(const std::string& resolvedArchive, FileOps& ops = FileOps::native());

    void add(const archive::RecordView& record);
    void add(const archive::Record& record);

    // Whole draws seen, and how many of them have a date.
    std::uint64_t draws() const { return hasher_.draws(); }
    std::uint64_t dated() const { return dated_; }
    // The date of whole draw `draw` (from 1), if the companion gives it.
    std::optional<Day> day(std::uint64_t draw) const;
    // Its national numbers, if the companion holds them.
    std::optional<National> national(std::uint64_t draw) const;
    // Every whole draw's companion line, as it would be written again.
    std::vector<DatedDraw> lines() const;

private:
    void drawEnded();

    // The companion's text, read in step with the archive's draws, and let go once read through.
    std::string text_;
    std::size_t at_ = 0;
    DrawHasher hasher_;
    std::vector<Day> days_; // per whole draw; ymd 0 when undated
    std::vector<National> nationals_;
    std::vector<std::uint64_t> chains_; // of the dated draws only, in order
    std::uint64_t dated_ = 0;
};

} // namespace dates
