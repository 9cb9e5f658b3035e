#pragma once

#include <cstddef>

// What the shipped history of draws (data/history/storico.txt, see data/README.md) holds, for
// the tests that read it whole.
inline constexpr std::size_t kHistoryDraws = 7359;
inline constexpr std::size_t kHistoryRecords = kHistoryDraws * 10;
inline constexpr std::size_t kHistoryLines = 76824;
inline constexpr std::size_t kHistoryNationalLines = 3463; // the national wheel's, not kept
