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
    // Throws archive::Failure(Read) past 4,294,967,295 draws.
    void add(const archive::RecordView& record);
    Statistics finish();

private:
    struct Running {
        // A number's running figures side by side: one cache line to touch per value.
        struct Slot {
            std::uint32_t frequency = 0;
            std::uint32_t lastSeen = 0; // the counted draw (from 1) it was last in; 0 for never
            std::uint32_t maxGap = 0;
            std::uint32_t lastDraw = 0; // archive draw; 0 for never
        };
        std::uint32_t draws = 0;
        std::uint64_t notNumbers = 0;
        // [1] to [90]; [0] takes the values that are not numbers, and is never read.
        std::array<Slot, kNumbers + 1> perNumber{};
        // Counts the number in counted draw `counted` (from 1), once however often it is there.
        void see(std::size_t number, std::uint32_t counted, std::uint32_t archiveDraw) {
            Slot& s = perNumber[number];
            if (s.lastSeen == counted)
                return;
            // The run without the number ends before this draw.
            const std::uint32_t gap = counted - 1 - s.lastSeen;
            if (gap > s.maxGap)
                s.maxGap = gap;
            s.lastSeen = counted;
            ++s.frequency;
            s.lastDraw = archiveDraw;
        }
        WheelStats result() const;
    };

    // Counts the open draw's numbers, and for "all wheels" each of them once.
    void settleDraw();
    template <bool kAll> void settleDraw();
    // "All wheels" runs only its delays here: its frequencies and last draws follow from the
    // wheels' own at the end.
    struct AllWheels {
        struct Slot {
            std::uint32_t lastSeen = 0; // as in Running::Slot
            std::uint32_t maxGap = 0;
        };
        std::uint32_t draws = 0;
        std::array<Slot, kNumbers + 1> perNumber{};
    };

    std::array<Running, kWheels> wheels_{};
    AllWheels all_;
    std::uint64_t records_ = 0;
    std::size_t wheel_ = 0;  // of the next record, from 0
    std::uint32_t draw_ = 1; // the archive draw of the next record; 0 once past the last
    // The open draw's values as numbers, 0 for any that is not one, and as bits the wheels
    // whose record counts. Counting a value writes where only the value says; a draw's worth
    // of those writes at a time, apart from the reading, costs less than each in its turn.
    std::array<std::array<std::uint8_t, archive::kFieldsPerRecord>, kWheels> drawNumbers_{};
    unsigned countedWheels_ = 0;
    bool allWheels_;
};

// Reads the archive once, streaming.
Statistics computeStatistics(const std::string& path, bool allWheels = true);

} // namespace stats
