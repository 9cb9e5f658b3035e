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
        std::uint64_t draws = 0;
        std::uint64_t notNumbers = 0;
        std::array<std::uint64_t, kNumbers + 1> frequency{};
        std::array<std::uint64_t, kNumbers + 1> lastSeen{}; // counted draw + 1; 0 for never
        std::array<std::uint64_t, kNumbers + 1> maxGap{};
        std::array<std::uint64_t, kNumbers + 1> lastDraw{}; // archive draw; 0 for never
        void see(int number, std::uint64_t archiveDraw) {
            // The draw being counted is draws - 1; the run without the number ends before it.
            const std::uint64_t draw = draws - 1;
            const std::uint64_t gap = draw - lastSeen[number]; // lastSeen is 0 for never
            if (gap > maxGap[number])
                maxGap[number] = gap;
            lastSeen[number] = draw + 1;
            ++frequency[number];
            lastDraw[number] = archiveDraw;
        }
        WheelStats result() const;
    };
    void closeDraw();

    std::array<Running, kWheels + 1> wheels_{};
    std::uint64_t records_ = 0;
    // The numbers of the open archive draw, on any wheel, for "all wheels".
    std::array<std::uint8_t, kNumbers + 1> drawNumbers_{};
    std::array<std::uint8_t, kWheels * archive::kFieldsPerRecord> drawList_{};
    std::size_t drawListSize_ = 0;
    bool drawCounted_ = false;
    bool allWheels_;
};

// Reads the archive once, streaming.
Statistics computeStatistics(const std::string& path, bool allWheels = true);

} // namespace stats
