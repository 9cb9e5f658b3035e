#pragma once

#include "Dates.h"
#include "Draws.h"
#include "Statistics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Figures over a chosen set of an archive's draws, and the dates they bring: the draws between
// two dates, and the one reading of an archive that the tool's and the window's figures take.
namespace stats {

// Chooses, draw by draw in archive order, the dated draws from `since` to `until` (either may
// be left open), and counts the undated ones that may lie in that range (between dated draws
// that reach into it), which are left out.
class DaysBetween {
public:
    DaysBetween(std::optional<dates::Day> since, std::optional<dates::Day> until)
        : since_(since)
        , until_(until) {}
    // Whether the next draw, of this day or undated, is taken.
    bool take(std::optional<dates::Day> day);
    // Once every draw has been given.
    std::uint64_t undatedLeftOut() const;

private:
    std::optional<dates::Day> since_, until_;
    // The last dated draw's day (ymd 0 before the first), and the undated draws since.
    dates::Day before_;
    std::uint64_t pending_ = 0;
    std::uint64_t leftOut_ = 0;
};

// The whole draws dated between two days, in archive order, and the undated ones left out.
struct DatedDraws {
    std::vector<std::uint64_t> draws;
    std::uint64_t undatedLeftOut = 0;
};
DatedDraws drawsBetween(const dates::DrawDates& dates, std::optional<dates::Day> since,
                        std::optional<dates::Day> until);

// Which of an archive's draws the figures take: every one, the last N, or the dated ones
// between two days.
struct DrawRange {
    std::uint64_t lastDraws = 0; // 0 for every draw
    std::optional<dates::Day> since, until;
    bool byDate() const { return since || until; }
};

// The figures of one reading of an archive, and what they were taken over.
struct Figures {
    Statistics statistics;
    Reading reading;
    // The archive's draws, a partial last one included.
    std::uint64_t draws = 0;
    // By date: the draws taken, and the undated ones left out.
    std::vector<std::uint64_t> takenDraws;
    std::uint64_t undatedLeftOut = 0;
    std::uint64_t taken() const { return takenDraws.size(); }
    // The first and the last draw taken; 0 for none.
    std::uint64_t firstTaken() const { return takenDraws.empty() ? 0 : takenDraws.front(); }
    std::uint64_t lastTaken() const { return takenDraws.empty() ? 0 : takenDraws.back(); }
};

// Reads the archive at `path` once, its records' values to `dates` and its draws' numbers to the
// figures over `range`; and, given `keep`, every draw to it too, so that other ranges can be
// taken later. Throws archive::Failure(Open) when the archive cannot be opened.
Figures readFigures(const std::string& path, const Options& options, const DrawRange& range,
                    dates::DrawDates& dates, DrawLog* keep = nullptr);

// The archive at `path` read into a log, as readDraws reads it, with the figures over every
// draw that `counted` asks for (its lastDraws 0), if any, counted on the same pass: the windows'
// reading, whose first figures then cost no pass of their own, and are worked out while the
// next draws are read. Throws archive::Failure(Open) when the archive cannot be opened.
DrawLog readDrawLog(const std::string& path, dates::DrawDates& dates,
                    std::optional<Options> counted = std::nullopt);

} // namespace stats
