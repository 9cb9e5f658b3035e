#pragma once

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
// sorted by date, LF line ends. The national wheel (RN) is not one of the ten kept here.
namespace history {

using archive::kWheelCodes;
using archive::kWheels;

struct Draw {
    std::string date; // YYYY/MM/DD
    std::array<std::optional<archive::Record>, kWheels> wheels;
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
        : since_(since) {}
    // The next line, without its LF. Returns the previous draw when this line starts a new one.
    std::optional<Draw> line(std::string_view text);
    // The last draw, once every line has been given.
    std::optional<Draw> finish();
    std::size_t lines() const { return lines_; }

private:
    std::optional<Draw> close();

    std::string since_;
    std::size_t lines_ = 0;
    std::optional<Draw> current_;
    std::size_t currentFirstLine_ = 0;
    bool currentHasNational_ = false;
};

// The whole text at once, for tests and benchmarks.
std::vector<Draw> parse(std::string_view text, std::string_view since = {});

// Ten records per draw in wheel order; a wheel missing from a draw gives five empty values.
void appendRecords(std::vector<archive::Record>& records, const Draw& draw);
std::vector<archive::Record> toRecords(const std::vector<Draw>& draws);

// True for a real calendar date written YYYY/MM/DD.
bool isDate(std::string_view text);

// At most a short piece of a bad field, for messages: a history line can be of any length.
std::string excerpt(std::string_view text);

} // namespace history
