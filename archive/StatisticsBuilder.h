#pragma once

#include "Draws.h"
#include "Statistics.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// How the figures of Statistics.h are counted: one draw at a time, at a few nanoseconds a
// record, in running figures small enough to stay in the processor's nearest caches.
namespace stats {

// Takes an archive's draws in order (or a chosen set of them, in archive order) and gives
// their figures.
class StatisticsBuilder {
public:
    // `cores`: the processors the machine has, as far as the pairs' threads go; 0 for those
    // the system leaves the process.
    explicit StatisticsBuilder(bool allWheels = true, bool pairs = false, bool numbers = true,
                               unsigned cores = 0);
    explicit StatisticsBuilder(const Options& options)
        : StatisticsBuilder(options.allWheels, options.pairs, options.numbers) {}
    // Stops its pairs' threads, if any, and waits for them.
    ~StatisticsBuilder();
    // Its pairs' threads, if any, count into it where it is.
    StatisticsBuilder(const StatisticsBuilder&) = delete;
    StatisticsBuilder& operator=(const StatisticsBuilder&) = delete;
    // The archive's draw `archiveDraw` (from 1), `records` of its records read (fewer than ten
    // only for a partial last draw, which no other follows). The first one added is the first
    // draw the figures take. Throws archive::Failure(Read) past 2,147,483,647 draws.
    void addDraw(const DrawNumbers& draw, std::uint64_t archiveDraw,
                 int records = archive::kRecordsPerDraw);
    // The figures so far, the pairs of the draws not yet counted counted first (and so not
    // const); more draws may follow.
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
        std::uint32_t firstNotNumber = 0; // the archive draw; 0 for none yet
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

    // Which archive draw a wheel's counted draw is: the counted draws come in runs of
    // consecutive archive draws, each run starting where a wheel was not drawn, or where the
    // draws taken skip some; the first one starts from counted draw 0 as archive draw 0. A few
    // runs for an archive of real draws.
    struct Runs {
        struct Run {
            std::uint32_t counted = 0;
            std::uint32_t draw = 0;
        };
        std::vector<Run> starts;
        void take(std::uint32_t counted, std::uint32_t draw) {
            if (draw - last.draw != counted - last.counted) [[unlikely]] {
                last = {counted, draw};
                starts.push_back(last);
            }
        }
        Run last{0, 0};
        // The archive draw of counted draw `counted`, 0 for 0.
        std::uint32_t drawOf(std::uint32_t counted) const;
    };

    // "All wheels" runs only its delays here: its frequencies and last draws follow from the
    // wheels' own at the end. A draw marks its numbers, one byte each, and the marks of up to
    // 256 draws are counted sixteen numbers at a time in bytes, then settled into the slots:
    // that costs less than settling each value as it comes, and the same for a draw whatever
    // its numbers.
    struct AllWheels {
        struct Slot {
            std::uint32_t lastSeen = 0; // as in Running::Slot
            std::uint32_t maxGap = 0;
        };
        using Lanes = std::uint8_t __attribute__((vector_size(16)));
        static constexpr std::size_t kLanes = (kNumbers + 16) / 16; // numbers 0 to 95
        // A number out in a span has runs of at most 255 draws there, as a byte counts.
        static constexpr unsigned kSpanDraws = 256;
        std::uint32_t draws = 0;
        std::array<Slot, kNumbers + 1> perNumber{};
        // The open draw: 0xff for each number out on any of its wheels.
        Lanes out[kLanes]{};
        // Over the span's draws so far: whether the number came out, in how many draws before
        // it first did, in how many since it last did (or since the span began), and the
        // longest such run.
        Lanes seen[kLanes]{};
        Lanes before[kLanes]{};
        Lanes run[kLanes]{};
        Lanes longest[kLanes]{};
        unsigned spanDraws = 0;
        void mark(std::uint8_t number) { reinterpret_cast<std::uint8_t*>(out)[number] = 0xff; }
        // Counts the open draw's marks, one more draw on all wheels.
        void countDraw();
        // Puts the span's figures into the slots, and starts a new span.
        void settleSpan();
    };

    // The last draws settled whose pairs are not yet counted: the first 512 counted as they
    // come, a reading's later ones handed to threads in blocks long enough that a hand-over
    // costs little beside their counting.
    static constexpr std::size_t kFirstBlockDraws = 512;
    static constexpr std::size_t kBlockDraws = 4096;
    struct PairBlock {
        // Aligned to be stored 16 bytes at a time.
        struct alignas(16) Draw {
            DrawNumbers numbers;
        };
        std::vector<Draw> draws; // kBlockDraws, when pairs are wanted
        std::size_t count = 0;
    };
    // The wheels' pairs, counted a block at a time, wheel by wheel, so that one wheel's figures
    // at a time are in the cache. A gap is signed: a pair met again in its draw has a gap of -1
    // there, which leaves its figures as they are, with no test. A wheel's pairs take 8 bytes
    // each, so that one wheel's all fit in the nearest cache: the frequency counts since the
    // last spill into `frequencies` (at most 65,535 draws before), and the longest gap is kept
    // here up to kSlotGap, beyond it in `longGaps` (a pair unseen on a wheel for 32,768 draws or
    // more, which real draws never leave).
    struct WheelPairs {
        struct Slot {
            std::uint32_t lastSeen = 0;
            std::uint16_t frequency = 0;
            std::int16_t maxGap = 0;
        };
        static constexpr std::int32_t kSlotGap = 0x7fff;
        // A spill after this many draws leaves room for one block more in a slot's frequency.
        static constexpr std::uint32_t kSpillDraws = 0xffff - kBlockDraws;
        // kWheels * (kPairs + 1): each wheel with one slot more, never read, for what is not a
        // pair.
        std::vector<Slot> slots;
        std::vector<std::uint32_t> frequencies;
        std::vector<std::uint32_t> longGaps;
        // Each wheel's own, so that wheels counted on different threads share nothing.
        std::array<std::uint32_t, kWheels> unspilledDraws{}; // blocks' draws since the last spill
        std::array<std::uint32_t, kWheels> draws{};          // counted draws so far
        // The block's pairs on wheels `from` to `to` (not included).
        void count(const PairBlock& block, std::size_t from = 0, std::size_t to = kWheels);
    };
    // All wheels' pairs, draw by draw: only their delays, as their frequencies and last draws
    // follow from the wheels' own at the end.
    struct AllPairs {
        struct Slot {
            std::uint32_t lastSeen = 0;
            std::int32_t maxGap = 0;
        };
        std::vector<Slot> slots; // kPairs + 1
        std::uint32_t draws = 0; // counted on all wheels so far
        // The block's first `to` draws.
        void count(const PairBlock& block, std::size_t to = kBlockDraws);
    };
    // A later stretch of a block's draws on all wheels, counted apart (on a thread of its own)
    // from the draws before it, its draws counted from the stretch's start, then settled into
    // the figures of those before once they are counted: a pair's first draw in the stretch
    // ends the run without it that began before.
    struct AllPairsStretch {
        // Six bytes a pair, so that the stretch's all stay in the nearest cache: a stretch is
        // at most a block long.
        static_assert(kBlockDraws <= 0x7fff);
        struct Slot {
            std::uint16_t lastSeen = 0; // 0 for not yet seen in the stretch
            std::int16_t maxGap = 0;    // within the stretch, the run before its first included
            std::uint16_t first = 0;    // 0 for not yet seen
        };
        std::vector<Slot> slots = std::vector<Slot>(kPairs + 1);
        std::uint32_t draws = 0; // counted on all wheels in the stretch
        // Draws `from` to `to` (not included) of the block.
        void count(const PairBlock& block, std::size_t from, std::size_t to);
        // Into the figures up to the stretch's start.
        void settleInto(AllPairs& all) const;
    };
    // A long reading's pairs are counted on threads of their own, a block behind the draws
    // being settled: the wheels' split by wheels, all wheels' by stretches of the block, as many
    // as the machine has cores to spare. Most of their cost is then off the time the figures
    // take.
    class PairThreads;

    // Counts the draw's numbers, and for "all wheels" each of them once.
    void settleDraw(const DrawNumbers& draw);
    template <bool kAll, bool kNumbers> void settleDraw(const DrawNumbers& draw);
    // Counts the full block's pairs, or hands it to the threads, and starts a new one.
    void countPairs();
    // The figures as they stand, every draw settled and its pairs counted.
    Statistics result(const AllWheels& onAll) const;

    std::array<Running, kWheels> wheels_{};
    // Per wheel, and for all wheels at kAllWheels, for the pairs' last draws.
    std::array<Runs, kWheels + 1> runs_{};
    AllWheels all_;
    std::uint64_t records_ = 0;
    std::uint32_t draw_ = 0;                               // the archive draw being settled
    static constexpr std::uint64_t kLastDraw = 0x7fffffff; // so that a gap fits a signed int
    bool allWheels_;
    bool pairs_;
    bool numbers_;
    unsigned cores_; // 0 for the machine's
    std::uint64_t firstDraw_ = 0;
    // Sized when pairs are wanted; all wheels' only with all wheels.
    WheelPairs wheelPairs_;
    AllPairs allPairs_;
    PairBlock block_;
    bool triedThreads_ = false;                 // to start the pairs' threads
    std::size_t blockDraws_ = kFirstBlockDraws; // the open block's, once full
    // Last, so that it goes first: its threads stop before what they count goes.
    std::unique_ptr<PairThreads> pairThreads_;
};

} // namespace stats
