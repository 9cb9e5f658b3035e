#pragma once

#include "Dates.h"
#include "Record.h"
#include "Wheels.h"

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The public history of draws: one line per wheel of a draw, tab-separated,
//   YYYY/MM/DD  wheel code  n1  n2  n3  n4  n5
// sorted by date, LF or CR LF line ends, as the official site publishes it; a byte-order mark
// before the first line and blank lines at the end, as editors leave them, are taken too. The
// national wheel (RN, from 2005) is kept beside the ten, not among them.
namespace history {

using archive::kWheelCodes;
using archive::kWheels;

struct Draw {
    dates::Day day;
    std::uint16_t wheels = 0; // bit w: wheel w was drawn
    std::array<std::array<std::uint8_t, archive::kFieldsPerRecord>, kWheels> numbers{};
    dates::National national{}; // all zero without one
    bool has(int wheel) const { return (wheels >> wheel) & 1u; }
    std::string date() const { return day.text(); }
};

class Error : public std::runtime_error {
public:
    Error(std::size_t line, const std::string& problem)
        : std::runtime_error("line " + std::to_string(line) + ": " + problem)
        , line_(line) {}
    std::size_t line() const { return line_; }

private:
    std::size_t line_;
};

// Checks the history line by line and hands back each draw once its last line has been seen, so
// that a history of any length is read in constant memory. Throws Error naming the first bad
// line. Draws dated before `since` (YYYY/MM/DD, empty for all) are left out.
class DrawParser {
public:
    explicit DrawParser(std::string_view since = {})
        : since_(dates::parseDay(since).value_or(dates::Day{})) {}
    // The next line, without its LF. Returns the previous draw when this line starts a new one.
    std::optional<Draw> line(std::string_view text);
    // The next lines of `text`, each ended by its LF, as many as can be read at once, exactly as
    // line() reads them one by one: up to the line that finishes a draw (it is then `finished`),
    // one that only line() reads, or the last few, which may not be whole. Returns the bytes
    // taken, 0 when the next line is for line().
    std::size_t lines(std::string_view text, std::optional<Draw>& finished);
    // The last draw, once every line has been given.
    std::optional<Draw> finish();
    std::size_t lines() const { return lines_; }

private:
    const char* quickLine(const char* at, const char* end, dates::Day& day, int& wheel,
                          std::array<std::uint8_t, archive::kFieldsPerRecord>& values);
    // A line read, `text` without its line end, into the draw it belongs to.
    std::optional<Draw> accept(std::size_t number, std::string_view text, const dates::Day& day,
                               int wheel,
                               const std::array<std::uint8_t, archive::kFieldsPerRecord>& values);
    std::optional<Draw> close();
    // Wheel `w` of the draw being read, not given yet.
    void put(int w, const std::array<std::uint8_t, archive::kFieldsPerRecord>& values) {
        current_->wheels |= static_cast<std::uint16_t>(1u << w);
        current_->numbers[static_cast<std::size_t>(w)] = values;
    }

    dates::Day since_;
    std::size_t lines_ = 0;
    std::optional<Draw> current_;
    std::array<char, 10> currentDay_{}; // its date as its first line wrote it
    std::size_t currentFirstLine_ = 0;
    bool currentHasNational_ = false;
    // The first blank line, which only blank lines may follow.
    std::size_t blankLine_ = 0;
};

// The whole text at once, for tests and benchmarks.
std::vector<Draw> parse(std::string_view text, std::string_view since = {});

// Ten records per draw in wheel order; a wheel missing from a draw gives five empty values.
void appendRecords(std::vector<archive::Record>& records, const Draw& draw);
// The same ten records as the archive holds them.
void appendRecordBytes(std::string& out, const Draw& draw);
std::vector<archive::Record> toRecords(const std::vector<Draw>& draws);

// True for a real calendar date written YYYY/MM/DD.
bool isDate(std::string_view text);

// At most a short piece of a bad field, for messages: a history line can be of any length.
std::string excerpt(std::string_view text);

} // namespace history
