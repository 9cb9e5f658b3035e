#pragma once

#include "ArchiveReader.h"
#include "Record.h"
#include "Wheels.h"

#include <array>
#include <cstdint>
#include <deque>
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
// cannot reach back before them, but a number's last draw keeps its number in the archive.
namespace stats {

using archive::kWheels;
inline constexpr int kAllWheels = kWheels; // the index of "all wheels" in Statistics::wheels
inline constexpr int kNumbers = 90;
inline constexpr int kPairs = kNumbers * (kNumbers - 1) / 2; // 4,005

// The headers of the figures as CSV, the tool's and the statistics window's alike.
// ultima_uscita is the date of the last appearance, YYYY/MM/DD, empty when it is not known.
inline constexpr std::string_view kNumbersCsvHeader =
    "ruota,numero,frequenza,ritardo_attuale,ritardo_massimo,ultima_uscita";
inline constexpr std::string_view kPairsCsvHeader =
    "ruota,numero1,numero2,frequenza,ritardo_attuale,ritardo_massimo,ultima_uscita";

// The index of the pair a < b among the 4,005 in increasing order: (1, 2), (1, 3) .. (89, 90).
constexpr int pairIndex(int a, int b) {
    return (a - 1) * (2 * kNumbers - a) / 2 + (b - a - 1);
}
// The pair at that index, smaller number first.
std::pair<int, int> pairAt(int index);

struct PairStats {
    std::uint64_t frequency = 0;
    std::uint64_t currentDelay = 0;
    std::uint64_t maxDelay = 0;
};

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
};

struct NumberStats {
    std::uint64_t frequency = 0;
    std::uint64_t currentDelay = 0;
    std::uint64_t maxDelay = 0;
    // The archive's draw (from 1) in which it last came out, if it did.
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

// One draw as the figures see it: each wheel's values as numbers (0 for a value that is not
// one), how many values of each wheel are not numbers, and the wheels whose record counts.
struct DrawNumbers {
    std::array<std::array<std::uint8_t, archive::kFieldsPerRecord>, kWheels> numbers{};
    std::array<std::uint8_t, kWheels> notNumbers{};
    std::uint16_t counted = 0; // bit w: wheel w's record is not all empty
};

// Takes the records in archive order, one at a time, or whole draws.
class StatisticsBuilder {
public:
    explicit StatisticsBuilder(bool allWheels = true, bool pairs = false, bool numbers = true);
    // Throws archive::Failure(Read) past 2,147,483,647 draws.
    void add(const archive::RecordView& record);
    // The reader's next record, read as numbers only: what the figures of a whole archive
    // take, at less cost than the values.
    void addNext(archive::ArchiveReader& reader);
    // The archive's draw `archiveDraw` (from 1), for figures over a range of draws: the first
    // one added is the range's first counted draw.
    void addDraw(const DrawNumbers& draw, std::uint32_t archiveDraw);
    // The figures so far; a partial last draw counts as far as it goes.
    Statistics finish() const;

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

    // Throws once the figures can count no more draws.
    void checkRoom() const;
    // Takes the open draw's record just read, and settles the draw after its last one.
    void take(const archive::RecordNumbers& read);
    // Counts the open draw's numbers, and for "all wheels" each of them once.
    void settleDraw();
    template <bool kAll, bool kNumbers> void settleDraw();
    // Puts the open draw's pairs of wheel w, its `counted`-th counted draw, into the block.
    void collectPairs(std::size_t w, std::uint32_t counted);
    // Counts the block's pairs: wheel by wheel, so that one wheel's figures at a time are in
    // the cache, then all wheels draw by draw.
    void countPairs();
    // The figures as they stand, every draw settled.
    Statistics result() const;

    // A gap is signed: a pair met again in its draw has a gap of -1 there, which leaves its
    // figures as they are, with no test. A wheel's pairs take 8 bytes each, so that one
    // wheel's all fit in the nearest cache: the frequency counts since the last spill into
    // wheelFrequencies_ (at most 65,535 draws before), and the longest gap is kept here up to
    // kSlotGap, beyond it in longGaps_ (a pair unseen on a wheel for 32,768 draws or more,
    // which real draws never leave).
    struct PairSlot {
        std::uint32_t lastSeen = 0;
        std::uint16_t frequency = 0;
        std::int16_t maxGap = 0;
    };
    static constexpr std::int32_t kSlotGap = 0x7fff;
    // Records a gap beyond kSlotGap of the pair at `at` in wheelPairs_.
    void longGap(std::size_t at, std::int32_t gap);
    struct AllPairSlot {
        std::uint32_t lastSeen = 0;
        std::int32_t maxGap = 0;
    };
    // The pairs of the last draws settled, not yet counted: per draw and wheel, its ten pairs'
    // indices (kPairs for what is not a pair) and the wheel's counted draw (0 for a wheel that
    // does not count); per draw, its counted draw on all wheels.
    static constexpr std::size_t kBlockDraws = 512;
    // A spill after this many draws leaves room for one block more in a slot's frequency.
    static constexpr std::uint32_t kSpillDraws = 0xffff - kBlockDraws;
    struct PairBlock {
        std::vector<std::array<std::uint16_t, 10>> pairs =
            std::vector<std::array<std::uint16_t, 10>>(kBlockDraws * kWheels);
        std::vector<std::uint32_t> counted = std::vector<std::uint32_t>(kBlockDraws * kWheels);
        std::vector<std::uint32_t> allCounted = std::vector<std::uint32_t>(kBlockDraws);
        std::size_t draws = 0;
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

    std::array<Running, kWheels> wheels_{};
    AllWheels all_;
    std::uint64_t records_ = 0;
    std::size_t wheel_ = 0;  // of the next record, from 0
    std::uint32_t draw_ = 1; // the archive draw of the next record; 0 once past the last
    static constexpr std::uint32_t kLastDraw = 0x7fffffff; // so that a gap fits a signed int
    // The open draw's values as numbers, 0 for any that is not one, and as bits the wheels
    // whose record counts. Counting a value writes where only the value says; a draw's worth
    // of those writes at a time, apart from the reading, costs less than each in its turn.
    std::array<std::array<std::uint8_t, archive::kFieldsPerRecord>, kWheels> drawNumbers_{};
    unsigned countedWheels_ = 0;
    bool allWheels_;
    bool pairs_;
    bool numbers_;
    std::uint64_t firstDraw_ = 0;
    // kWheels * (kPairs + 1), and kPairs + 1 for all wheels, when pairs are wanted.
    std::vector<PairSlot> wheelPairs_;
    std::vector<std::uint32_t> wheelFrequencies_;
    std::vector<std::uint32_t> longGaps_; // empty until a gap needs it
    std::uint32_t unspilledDraws_ = 0;    // blocks' draws since the last spill
    std::vector<AllPairSlot> allPairs_;
    PairBlock block_;
};

// The archive's draws as numbers, kept so that the figures over any range can be taken again
// without reading the archive: the statistics window's, which follows every entry. With `keep`
// only the last that many draws are kept, in memory bounded by it.
class DrawLog {
public:
    explicit DrawLog(std::size_t keep = 0)
        : keep_(keep) {}
    void add(const archive::RecordView& record);
    void add(const archive::Record& record);
    std::uint64_t records() const { return records_; }
    // Draws, a partial last one included, and whole draws only.
    std::uint64_t draws() const { return firstDraw_ - 1 + draws_.size() + (openRecords_ > 0); }
    std::uint64_t wholeDraws() const { return firstDraw_ - 1 + draws_.size(); }
    // The archive's whole draw `draw` (from 1), if it is kept.
    const DrawNumbers* draw(std::uint64_t draw) const {
        return draw >= firstDraw_ && draw < firstDraw_ + draws_.size()
                   ? &draws_[static_cast<std::size_t>(draw - firstDraw_)]
                   : nullptr;
    }
    Statistics statistics(const Options& options) const;

    // What stopped the reading of the archive, if anything.
    std::optional<std::string> failure;

private:
    std::size_t keep_;
    std::deque<DrawNumbers> draws_;
    std::uint64_t firstDraw_ = 1; // the archive draw of draws_.front()
    DrawNumbers open_;
    int openRecords_ = 0;
    std::uint64_t records_ = 0;
};

// Reads the archive once, streaming; a range takes memory for its draws only.
Statistics computeStatistics(const std::string& path, const Options& options = {});

} // namespace stats
