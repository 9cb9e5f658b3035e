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
//   # drumo dates 2: estrazione, data, Nazionale, controllo
//   1	1939/01/07	-	5c1f0e2b7a93d406
//   5201	2005/05/04	12 40 77 5 90	0b6e...
//
// one line per dated draw: its number in the archive (from 1), its date, the national wheel's
// numbers as drawn or "-", and a check. The check is a hash of the line's other fields and of
// the archive's values up to the end of that draw, every earlier draw included (each record by
// its recordIdentity, which a reader works out as it reads the numbers). So a line gives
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

// The identity of a whole archive up to a draw: each draw's (DrawHasher's, of its records'
// recordIdentity in order) chained on from kChainStart.
inline constexpr std::uint64_t kChainStart = archive::kHashSeed;
constexpr std::uint64_t chainAfter(std::uint64_t chain, std::uint64_t drawHash) {
    return archive::hashWord(chain, drawHash);
}

// Hashes records as they come, one draw at a time, from their identities.
class DrawHasher {
public:
    // True when this record ended a draw; drawHash() and chain() are then that draw's.
    bool add(std::uint64_t recordIdentity) {
        open_ = archive::hashWord(records_ == 0 ? kChainStart : open_, recordIdentity);
        if (++records_ < archive::kRecordsPerDraw)
            return false;
        records_ = 0;
        drawHash_ = open_;
        chain_ = chainAfter(chain_, drawHash_);
        ++draws_;
        return true;
    }
    bool add(const archive::RecordView& record) { return add(archive::recordIdentity(record)); }
    // A whole draw at once, by the hash of its records, between whole draws.
    void addDraw(std::uint64_t drawHash) {
        drawHash_ = drawHash;
        chain_ = chainAfter(chain_, drawHash_);
        ++draws_;
    }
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

// Writes the companion of `resolvedArchive` in one step: beside it first, its lines as they come,
// then on disk and in its place. Killed at any moment, the companion is the old one or the new
// one, and either gives only right dates.
class CompanionWriter {
public:
    CompanionWriter(FileOps& ops, const std::string& resolvedArchive);
    ~CompanionWriter(); // an unfinished one goes
    CompanionWriter(const CompanionWriter&) = delete;
    CompanionWriter& operator=(const CompanionWriter&) = delete;
    // The next whole draw's line, in archive order.
    void add(const DatedDraw& line);
    // False, with the old one in place, when it cannot be written.
    bool putInPlace();

private:
    void flush();
    static constexpr int kNoHandle = -2;

    FileOps& ops_;
    std::string target_, temporary_;
    int handle_ = -1;
    bool written_ = false;
    std::string text_; // not yet written
};
// All of them at once.
bool writeCompanion(FileOps& ops, const std::string& resolvedArchive,
                    const std::vector<DatedDraw>& draws);

// The dates of an archive's whole draws, as its companion gives them: fed the archive's records
// in order, it keeps for each whole draw the date and national numbers of the companion's line,
// when that line's check holds. The companion is read as the draws come, a piece at a time, so
// that it costs little memory whatever its length.
class DrawDates {
public:
    // No companion: no dates.
    DrawDates() = default;
    // The companion of the archive `resolvedArchive` (FileOps::resolve), read as the draws come
    // through `ops`, which must outlive it.
    explicit DrawDates(const std::string& resolvedArchive, FileOps& ops = FileOps::native());

    void add(const archive::RecordView& record);
    void add(const archive::Record& record);
    // A record by its recordIdentity, which only matters while wantsIdentities().
    void add(std::uint64_t recordIdentity) {
        // Past the companion's last line nothing is dated: the draws are only counted.
        if (wantsIdentities() && hasher_.add(recordIdentity))
            drawEnded();
        if (++openRecords_ == archive::kRecordsPerDraw) {
            openRecords_ = 0;
            ++draws_;
        }
    }
    // A whole draw by DrawHasher's hash of its records (add() of each of them, at once), as a
    // reader ahead works it out; only between whole draws.
    void addDraw(std::uint64_t drawHash) {
        if (wantsIdentities()) {
            hasher_.addDraw(drawHash);
            drawEnded();
        }
        ++draws_;
    }
    // Whether the records still need their identities: not past the companion's last line, nor
    // without a companion, where the draws are only counted.
    bool wantsIdentities() const { return !textEnded_ || at_ < text_.size(); }

    // Whole draws seen, and how many of them have a date.
    std::uint64_t draws() const { return draws_; }
    std::uint64_t dated() const { return dated_; }
    // The date of whole draw `draw` (from 1), if the companion gives it.
    std::optional<Day> day(std::uint64_t draw) const;
    // Its national numbers, if the companion holds them.
    std::optional<National> national(std::uint64_t draw) const;

private:
    // The companion's next line, whole, from `at_`; false at its end.
    bool nextLine(std::string_view& line);
    bool quickLine(std::uint64_t draw, Day& day, National& national);
    void drawEnded();

    FileOps* ops_ = nullptr;
    std::string path_;
    // A piece of the companion, from the file's byte `textOffset_`; the rest is read when needed.
    std::string text_;
    std::size_t at_ = 0;
    std::int64_t textOffset_ = 0;
    bool textEnded_ = true;
    DrawHasher hasher_;
    std::uint64_t draws_ = 0;
    int openRecords_ = 0;
    // Per whole draw up to the last dated one; ymd 0 when undated.
    std::vector<Day> days_;
    std::vector<National> nationals_;
    std::uint64_t dated_ = 0;
};

} // namespace dates
