#pragma once

#include "Wheels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Frequencies and delays of the numbers 1 to 90, per wheel, from an archive read once.
//
// Record k (from 1) belongs to wheel ((k - 1) mod 10) + 1. A draw counts for a wheel unless that
// wheel's record is all empty. The frequency is the number of counted draws in which the number
// appears; the current delay, the counted draws since its last appearance (all of them if it
// never appeared); the maximum delay, the longest run of consecutive counted draws without it,
// the current run and the run before its first appearance included.
//
// "All wheels" counts each draw of the archive once, when any of its wheels counts: a number's
// frequency there is the sum of its wheels' frequencies, its delays run over whole draws.
//
// A pair ("ambo") of two different numbers comes out on a wheel in a draw when both are among
// that wheel's five values; its frequency and delays follow the same definitions over the
// wheel's counted draws. On all wheels its frequency is the sum of the wheels' frequencies, and
// its delays run over whole draws, a draw resetting them when both numbers came out on one
// same wheel of it. (The published "ambi ritardatari" of the lottery's results are these delays.)
//
// Over the last N draws, the figures are those of an archive holding only those draws: a delay
// cannot reach back before them, but a number's or a pair's last draw keeps its number in the
// archive.
//
// How the figures are counted, fast, is StatisticsBuilder.h; the one reading of an archive that
// feeds them, Draws.h.
namespace stats {

using archive::kWheels;
inline constexpr int kAllWheels = kWheels; // the index of "all wheels" in Statistics::wheels
inline constexpr int kNumbers = 90;
inline constexpr int kPairs = kNumbers * (kNumbers - 1) / 2; // 4,005

// The national wheel (National.h), where it stands among the wheels a player meets: after the
// ten and all wheels, never part of them.
inline constexpr int kNational = kAllWheels + 1;
inline constexpr std::string_view kNationalName = "Nazionale";
// "All wheels" in the figures' rows, in both programs' CSV and in the tool's words.
inline constexpr std::string_view kAllWheelsName = "Tutte";
// A wheel's name in those rows: Bari to Venezia, kAllWheelsName or kNationalName.
constexpr std::string_view wheelName(int wheel) {
    return wheel == kAllWheels  ? kAllWheelsName
           : wheel == kNational ? kNationalName
                                : archive::kWheelNames[static_cast<std::size_t>(wheel)];
}

// The index of the pair a < b among the 4,005 in increasing order: (1, 2), (1, 3) .. (89, 90).
constexpr int pairIndex(int a, int b) {
    return (a - 1) * (2 * kNumbers - a) / 2 + (b - a - 1);
}
// The pair at that index, smaller number first.
std::pair<int, int> pairAt(int index);

// Whether an archive of `draws` draws holds the last `count` of them: the figures and the
// ticket check take a range of draws only where the archive has them all.
constexpr bool holdsLast(std::uint64_t count, std::uint64_t draws) {
    return count >= 1 && count <= draws;
}

// What the figures are taken over, and which of them are wanted.
struct Options {
    // Without "all wheels" (left all zero) the figures cost less, for callers that never show it.
    bool allWheels = true;
    bool pairs = false;
    // The last this many draws of the archive (a partial last draw counting as one); 0 for all.
    std::uint64_t lastDraws = 0;
    // Without the numbers (left all zero, the draws and the values that are not numbers
    // aside) the pairs cost less, for callers that show only them.
    bool numbers = true;
    bool operator==(const Options&) const = default;
};

struct NumberStats {
    std::uint64_t frequency = 0;
    std::uint64_t currentDelay = 0;
    std::uint64_t maxDelay = 0;
    // The archive's draw (from 1) in which it last came out, if it did.
    std::optional<std::uint64_t> lastDraw;
};

struct PairStats {
    std::uint64_t frequency = 0;
    std::uint64_t currentDelay = 0;
    std::uint64_t maxDelay = 0;
    // The archive's draw in which it last came out (on all wheels: on one same wheel), if it did.
    std::optional<std::uint64_t> lastDraw;
};

// A record of the archive: its draw (from 1) and its wheel.
struct Place {
    std::uint64_t draw = 0;
    int wheel = 0;
    bool operator==(const Place&) const = default;
};

struct WheelStats {
    std::uint64_t draws = 0;      // draws that count
    std::uint64_t notNumbers = 0; // values of counted records that are not a number 1 to 90
    // The record of the first of them, so that a typing error can be found.
    std::optional<Place> firstNotNumber;
    std::array<NumberStats, kNumbers + 1> numbers{}; // [1] to [90]
};

struct Statistics {
    std::array<WheelStats, kWheels + 1> wheels{};
    // Empty unless pairs were asked for: wheel w's pair (a, b) at w * kPairs + pairIndex(a, b),
    // all wheels at w = kAllWheels.
    std::vector<PairStats> pairs;
    const PairStats& pair(int wheel, int a, int b) const {
        return pairs[static_cast<std::size_t>(wheel * kPairs + pairIndex(a, b))];
    }
    // Records of the archive read, and the first of its draws the figures take.
    std::uint64_t records = 0;
    std::uint64_t firstDraw = 1;
    // Set when reading stopped early; the figures are those of the records read before.
    std::optional<std::string> failure;
    // The values of the ten wheels left out of the figures, and the first of them in the
    // archive's order, whether or not "all wheels" was asked for.
    std::uint64_t notNumbers() const;
    std::optional<Place> firstNotNumber() const;
};

// The headers of the figures as CSV, the tool's and the statistics window's alike.
// ultima_uscita is the date of the last appearance, YYYY/MM/DD, empty when it is not known.
inline constexpr std::string_view kNumbersCsvHeader =
    "ruota,numero,frequenza,ritardo_attuale,ritardo_massimo,ultima_uscita";
inline constexpr std::string_view kPairsCsvHeader =
    "ruota,numero1,numero2,frequenza,ritardo_attuale,ritardo_massimo,ultima_uscita";
// One row under those headers, with its line end, appended to `out`: the wheel's name, the
// number (or `b` after it for a pair, 0 for none), the figures and the day of the last
// appearance as the CSV writes it ("" when not known). Both programs write their rows with it.
void appendCsvRow(std::string& out, int wheel, int a, int b, std::uint64_t frequency,
                  std::uint64_t currentDelay, std::uint64_t maxDelay, std::string_view lastDay);
// A count in decimal digits, appended to `out`: what the rows are made of.
void appendCount(std::string& out, std::uint64_t value);

} // namespace stats
