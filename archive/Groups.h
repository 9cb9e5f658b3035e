#pragma once

#include "Dates.h"
#include "Draws.h"
#include "National.h"
#include "Statistics.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Groups of numbers followed as one: a group comes out on a wheel in a draw when any of its
// numbers is among that wheel's values. Its frequency counts the draws it came out in, its
// delays follow the definitions of Statistics.h over the draws that count for the wheel; on all
// wheels, over the draws in which any wheel counts, coming out when it does on any of the ten;
// on the national wheel (National.h), over the draws that hold it.
//
// The classic groups, as the lotto's press columns list them:
// - cadenze: the numbers ending in one same digit (cadenza 0: 10, 20 .. 90), nine each;
// - decine: the natural tens, 1-10, 11-20 .. 81-90;
// - figure: the numbers of one same figure, the sum of their digits taken again until one
//   digit is left (figura 1: 1, 10, 19 .. 82; figura 9: 9, 18 .. 90), ten each;
// - gemelli: the numbers of two same digits, 11, 22 .. 88.
namespace groups {

// The CSV of groups, the tool's and the statistics window's alike; `gruppo` is the group's
// name, or a player's numbers joined by "-".
inline constexpr std::string_view kCsvHeader =
    "ruota,gruppo,frequenza,ritardo_attuale,ritardo_massimo";

// Where the national wheel's figures stand after the ten and all wheels.
inline constexpr int kNational = stats::kNational;
inline constexpr int kFigureWheels = kNational + 1;

struct Group {
    std::string name;
    std::vector<int> numbers; // distinct, 1 to 90
};

enum class Family { Cadenze, Decine, Figure, Gemelli };
inline constexpr std::array<std::string_view, 4> kFamilyNames = {"cadenze", "decine", "figure",
                                                                 "gemelli"};
std::vector<Group> family(Family f);
std::optional<Family> familyNamed(std::string_view name);

// What is wrong with a player's set of numbers, for each program to say in its own words.
struct Fault {
    enum class Kind {
        Empty,       // no number
        NotANumber,  // `text` is not a number from 1 to 90
        NumberTwice, // `value` given twice
    };
    Kind kind;
    std::string text;
    int value = 0;
};
// A player's numbers, separated by commas (blanks around them allowed): the group named by
// them as given, joined by "-"; or what is wrong with them.
struct Parsed {
    std::optional<Group> group;
    std::optional<Fault> fault;
};
Parsed parseSet(std::string_view text);

// Each group's figures on the ten wheels, all wheels and the national wheel, over those of the
// log's whole draws (in archive order), the national numbers from `dates`.
using GroupFigures = std::array<stats::NumberStats, kFigureWheels>;
struct Figures {
    std::vector<GroupFigures> groups;                 // in the order given
    std::array<std::uint64_t, kFigureWheels> draws{}; // the draws that count for each wheel
};
Figures figures(const std::vector<Group>& groups, const stats::DrawLog& log,
                const dates::DrawDates& dates, const std::vector<std::uint64_t>& draws);

} // namespace groups
