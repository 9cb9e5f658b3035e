#pragma once

#include "Dates.h"
#include "Statistics.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The national wheel ("Nazionale"), drawn since 2005 beside the ten. The archive's format has
// no place for it: its numbers come from the companion, for the draws it dates. It is a wheel
// of its own for the figures and for bets, never part of "all wheels": the rules of the game
// keep it out of a bet on "tutte le ruote".
namespace stats {

// kNational and kNationalName, where it stands and what it is called, are Statistics.h's, as
// every wheel's are.

// The national wheel's figures over those of the archive's draws (in archive order), by the
// definitions of Statistics.h: only the draws whose companion holds its numbers count. Its
// numbers are never anything but numbers: the companion holds none else.
struct NationalStatistics {
    WheelStats numbers;           // numbers[n]; `draws` the draws that count
    std::vector<PairStats> pairs; // at pairIndex(a, b), when asked for
    const PairStats& pair(int a, int b) const {
        return pairs[static_cast<std::size_t>(pairIndex(a, b))];
    }
};
NationalStatistics nationalStatistics(const dates::DrawDates& dates,
                                      const std::vector<std::uint64_t>& draws, bool pairs);

// The archive's last `count` draws (a partial last one counting as one, as the figures count
// them) that the companion can date: its whole draws among them; all of them for 0.
std::vector<std::uint64_t> lastWholeDraws(std::uint64_t draws, std::uint64_t wholeDraws,
                                          std::uint64_t count);

} // namespace stats
