#pragma once

#include "Record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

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
namespace stats {

inline constexpr int kWheels = 10;
inline constexpr int kAllWheels = kWheels; // the index of "all wheels" in Statistics::wheels
inline constexpr int kNumbers = 90;

struct NumberStats {
    std::uint64_t frequency = 0;
    std::uint64_t currentDelay = 0;
    std::uint64_t maxDelay = 0;
    // The archive's draw (from 1) in which it last came out, if it did.
    std::optional<std::uint64_t> lastDraw;
};

struct WheelStats {
    std::uint64_t draws = 0;      // draws that count
    std::uint64_t notNumbers = 0; // values of counted records that are not a number 1 to 90
    std::array<NumberStats, kNumbers + 1> numbers{}; // [1] to [90]
};

struct Statistics {
    std::array<WheelStats, kWheels + 1> wheels{};
    std::uint64_t records = 0;
    // Set when reading stopped early; the figures are those of the records read before.
    std::optional<std::string> failure;
};

// Takes the records in archive order, one at a time.
class StatisticsBuilder {
public:
    // Without "all wheels" (left all zero) it costs less, for callers that never show it.
    explicit StatisticsBuilder(bool allWheels = true)
        : allWheels_(allWheels) {}
    void add(const archive::RecordView& record);
    Statistics finish();

private:
    struct Running {
        // A number's running figures side by side: one cache line to touch per value.
        struct Slot {
            std::uint64_t frequency = 0;
            std::uint64_t lastSeen = 0; // counted draw + 1; 0 for never
            std::uint64_t maxGap = 0;
            std::uint64_t lastDraw = 0; // archive draw; 0 for never
        };
        std::uint64_t draws = 0;
        std::uint64_t notNumbers = 0;
        std::array<Slot, kNumbers + 1> perNumber{};
        void see(int number, std::uint64_t archiveDraw) {
            Slot& s = perNumber[static_cast<std::size_t>(number)];
            // The draw being counted is draws - 1; the run without the number ends before it.
            const std::uint64_t gap = draws - 1 - s.lastSeen;
            if (gap > s.maxGap)
                s.maxGap = gap;
            s.lastSeen = draws;
            ++s.frequency;
            s.lastDraw = archiveDraw;
        }
        WheelStats result() const;
    };

    std::array<Running, kWheels + 1> wheels_{};
    std::uint64_t records_ = 0;
    // For "all wheels": the archive draw each number last came out in, and whether the open
    // draw counts yet.
    std::array<std::uint64_t, kNumbers + 1> allDraw_{};
    bool drawCounted_ = false;
    bool allWheels_;
};

// Reads the archive once, streaming.
Statistics computeStatistics(const std::string& path, bool allWheels = true);

} // namespace stats
