#include "StatisticsBuilder.h"

#include "FileOps.h"
#include "StraightToMemory.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace stats {
namespace {

// Any two values' pair, in either order; kPairs, a slot never read, when either is not a
// number or both are the same.
constexpr auto kPairOf = [] {
    std::array<std::array<std::uint16_t, kNumbers + 1>, kNumbers + 1> table{};
    for (int a = 0; a <= kNumbers; ++a)
        for (int b = 0; b <= kNumbers; ++b)
            table[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
                static_cast<std::uint16_t>(a == 0 || b == 0 || a == b
                                               ? kPairs
                                               : pairIndex(std::min(a, b), std::max(a, b)));
    return table;
}();

// A record's ten pairs straight from the table, with no order to put them in and no test: a
// number twice gives a pair twice, which its count takes once.
[[gnu::always_inline]] inline std::array<std::uint16_t, 10>
pairsOf(const std::array<std::uint8_t, archive::kFieldsPerRecord>& n) {
    return {kPairOf[n[0]][n[1]], kPairOf[n[0]][n[2]], kPairOf[n[0]][n[3]], kPairOf[n[0]][n[4]],
            kPairOf[n[1]][n[2]], kPairOf[n[1]][n[3]], kPairOf[n[1]][n[4]], kPairOf[n[2]][n[3]],
            kPairOf[n[2]][n[4]], kPairOf[n[3]][n[4]]};
}

// Each pair out on any wheel in the block's draws `from` to `to` (not included), with that
// draw's count on all wheels, the first after `counted`: `see(pair, draw)`. Gives the count
// after them. A pair out on two wheels of one draw is seen twice in it.
template <typename Block, typename See>
[[gnu::always_inline]] inline std::uint32_t eachPairOnAll(const Block& block, std::size_t from,
                                                          std::size_t to, std::uint32_t counted,
                                                          See see) {
    for (std::size_t d = from; d < to; ++d) {
        const DrawNumbers& draw = block.draws[d].numbers;
        if (draw.counted == 0)
            continue;
        ++counted;
        for (std::size_t w = 0; w < kWheels; ++w) {
            if ((draw.counted & (1u << w)) == 0)
                continue;
#pragma GCC unroll 10
            for (const std::uint16_t pair : pairsOf(draw.numbers[w]))
                see(pair, counted);
        }
    }
    return counted;
}

} // namespace

StatisticsBuilder::StatisticsBuilder(bool allWheels, bool pairs, bool numbers, unsigned cores)
    : allWheels_(allWheels)
    , pairs_(pairs)
    , numbers_(numbers)
    , cores_(cores) {
    if (pairs_) {
        // Each with one slot more, never read, for what is not a pair.
        wheelPairs_.slots.resize(static_cast<std::size_t>(kWheels) * (kPairs + 1));
        wheelPairs_.frequencies.resize(wheelPairs_.slots.size());
        // Here already, so that counting never allocates, whichever thread it runs on.
        wheelPairs_.longGaps.resize(wheelPairs_.slots.size());
        if (allWheels_)
            allPairs_.slots.resize(kPairs + 1);
        block_.draws.resize(kBlockDraws);
    }
}
WheelStats StatisticsBuilder::Running::result() const {
    WheelStats w;
    w.draws = draws;
    w.notNumbers = notNumbers;
    if (firstNotNumber > 0)
        w.firstNotNumber = Place{firstNotNumber, 0};
    for (std::size_t n = 1; n <= kNumbers; ++n) {
        NumberStats& s = w.numbers[n];
        const Slot& slot = perNumber[n];
        s.frequency = slot.frequency;
        s.currentDelay = draws - slot.lastSeen;
        s.maxDelay = std::max<std::uint64_t>(slot.maxGap, s.currentDelay);
        if (slot.lastDraw > 0)
            s.lastDraw = slot.lastDraw;
    }
    return w;
}

std::uint32_t StatisticsBuilder::Runs::drawOf(std::uint32_t counted) const {
    if (counted == 0)
        return 0;
    // Before the first run that starts, counted draw k is archive draw k.
    const auto after =
        std::upper_bound(starts.begin(), starts.end(), counted,
                         [](std::uint32_t c, const Run& r) { return c < r.counted; });
    const Run run = after == starts.begin() ? Run{0, 0} : *(after - 1);
    return run.draw + (counted - run.counted);
}

void StatisticsBuilder::addDraw(const DrawNumbers& draw, std::uint64_t archiveDraw, int records) {
    // The running figures are 32-bit, to stay in the cache beside the reader's buffer: past
    // their last draw (an archive of hundreds of gigabytes) they stop rather than wrap.
    if (archiveDraw > kLastDraw)
        throw archive::Failure(archive::Failure::Kind::Read,
                               "more draws than the statistics can count");
    if (firstDraw_ == 0)
        firstDraw_ = archiveDraw;
    draw_ = static_cast<std::uint32_t>(archiveDraw);
    for (std::size_t w = 0; w < kWheels; ++w)
        if ((draw.counted & (1u << w)) && draw.notNumbers[w] > 0) [[unlikely]] {
            wheels_[w].notNumbers += draw.notNumbers[w];
            if (wheels_[w].firstNotNumber == 0)
                wheels_[w].firstNotNumber = draw_;
        }
    records_ += static_cast<std::uint64_t>(records);
    settleDraw(draw);
}

void StatisticsBuilder::settleDraw(const DrawNumbers& draw) {
    if (!numbers_)
        settleDraw<false, false>(draw);
    else if (allWheels_)
        settleDraw<true, true>(draw);
    else
        settleDraw<false, true>(draw);
}

template <bool kAll, bool kNumbers> void StatisticsBuilder::settleDraw(const DrawNumbers& d) {
    const std::uint32_t allCounted = all_.draws + 1;
    const std::uint32_t draw = draw_; // kept in a register: the writes below might alias it
    const unsigned countedWheels = d.counted;
    for (std::size_t w = 0; w < kWheels; ++w) {
        if ((countedWheels & (1u << w)) == 0)
            continue;
        Running& r = wheels_[w];
        const std::uint32_t counted = ++r.draws;
        if constexpr (kNumbers) {
#pragma GCC unroll 5
            for (const std::uint8_t n : d.numbers[w])
                r.see(n, counted, draw);
            // Apart, as a mark (a byte) might alias anything the counting keeps in registers.
            if constexpr (kAll) {
#pragma GCC unroll 5
                for (const std::uint8_t n : d.numbers[w])
                    all_.mark(n);
            }
        }
        if (pairs_)
            runs_[w].take(counted, draw);
    }
    if (pairs_) {
        // A block for the threads straight to memory: they read the one before it there.
        if (blockDraws_ == kBlockDraws)
            storeStraight(block_.draws[block_.count], PairBlock::Draw{d});
        else
            block_.draws[block_.count].numbers = d;
        if (allWheels_ && countedWheels != 0)
            runs_[kAllWheels].take(allCounted, draw);
        if (++block_.count == blockDraws_)
            countPairs();
    }
    if (allWheels_ && countedWheels != 0) {
        if constexpr (kAll)
            all_.countDraw();
        else
            all_.draws = allCounted;
    }
}

void StatisticsBuilder::AllWheels::countDraw() {
    ++draws;
    // Lane by lane, with no branch: a number out restarts its run, one not yet out in the span
    // adds a draw before its first. (A comparison's lanes are all ones where it holds.)
#pragma GCC unroll 6
    for (std::size_t i = 0; i < kLanes; ++i) {
        const Lanes o = out[i];
        out[i] = Lanes{};
        run[i] = (run[i] + 1) & ~o;
        seen[i] |= o;
        before[i] += reinterpret_cast<Lanes>(seen[i] == 0) & 1;
        longest[i] = longest[i] > run[i] ? longest[i] : run[i];
    }
    if (++spanDraws == kSpanDraws)
        settleSpan();
}

void StatisticsBuilder::AllWheels::settleSpan() {
    // The span's draws are the last spanDraws counted on all wheels.
    const std::uint32_t start = draws - spanDraws;
    const auto* const seenAt = reinterpret_cast<const std::uint8_t*>(seen);
    const auto* const beforeAt = reinterpret_cast<const std::uint8_t*>(before);
    const auto* const runAt = reinterpret_cast<const std::uint8_t*>(run);
    const auto* const longestAt = reinterpret_cast<const std::uint8_t*>(longest);
    for (std::size_t n = 1; n <= kNumbers; ++n) {
        if (seenAt[n] == 0)
            continue; // its run goes on into the next span
        Slot& s = perNumber[n];
        // The run that its first draw in the span ends, then the longest within the span (the
        // runs at either end of it, cut short, are no longer than the whole ones).
        s.maxGap = std::max(
            {s.maxGap, start + beforeAt[n] - s.lastSeen, static_cast<std::uint32_t>(longestAt[n])});
        s.lastSeen = draws - runAt[n];
    }
    for (std::size_t i = 0; i < kLanes; ++i)
        seen[i] = before[i] = run[i] = longest[i] = Lanes{};
    spanDraws = 0;
}

// Each thread takes its part of the block handed over; the last one done settles all wheels'
// stretches, in order, and the next block is handed over only then.
class StatisticsBuilder::PairThreads {
public:
    PairThreads(WheelPairs& wheels, AllPairs* all, unsigned cores)
        : wheels_(wheels)
        , all_(all) {
        block_.draws.resize(kBlockDraws);
        if (cores == 0)
            cores = archive::processorsToRun();
        // As many threads for each kind of pairs as the cores beside the reading and the
        // counting allow, up to six; from four on, the ten wheels in five parts of two.
        const std::size_t kinds = all_ ? 2 : 1;
        const std::size_t each =
            std::clamp<std::size_t>(cores > 2 + kinds ? (cores - 2) / kinds : 1, 1, 6);
        const std::size_t wheelParts = each >= 4 ? 5 : each;
        for (std::size_t i = 0; i < wheelParts; ++i)
            parts_.push_back({false, i * kWheels / wheelParts, (i + 1) * kWheels / wheelParts});
        if (all_) {
            stretches_.resize(each - 1);
            for (std::size_t i = 0; i < each; ++i)
                parts_.push_back({true, i, each});
        }
        threads_.reserve(parts_.size());
        try {
            for (const Part& part : parts_)
                threads_.emplace_back([this, &part] { run(part); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~PairThreads() { stop(); }
    PairThreads(const PairThreads&) = delete;
    PairThreads& operator=(const PairThreads&) = delete;

    // Takes the full block to count, and gives back in its place one already counted.
    void hand(PairBlock& block) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            counted_.wait(lock, [&] { return !busy_; });
            std::swap(block_, block);
            ++handed_;
            left_ = parts_.size();
            busy_ = true;
        }
        handedOne_.notify_all();
    }
    // Waits until every block handed over is counted: the figures are then the builder's to read.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        counted_.wait(lock, [&] { return !busy_; });
    }

private:
    // The wheels `from` to `to` (not included), or all wheels over the block's stretch `from`
    // of `to` equal ones; a stretch after the first is counted into stretches_[from - 1].
    struct Part {
        bool allWheels;
        std::size_t from, to;
    };

    void run(const Part& part) {
        for (std::uint64_t done = 0;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                handedOne_.wait(lock, [&] { return stop_ || handed_ > done; });
                if (stop_)
                    return;
                done = handed_;
            }
            if (!part.allWheels)
                wheels_.count(block_, part.from, part.to);
            else if (part.from == 0)
                all_->count(block_, block_.count / part.to);
            else
                stretches_[part.from - 1].count(block_, part.from * block_.count / part.to,
                                                (part.from + 1) * block_.count / part.to);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (--left_ > 0)
                    continue;
            }
            // The last one done: the other threads wait for the next block.
            for (const AllPairsStretch& later : stretches_)
                later.settleInto(*all_);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                busy_ = false;
            }
            counted_.notify_one();
        }
    }
    void stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        handedOne_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    WheelPairs& wheels_;
    AllPairs* all_;
    std::vector<Part> parts_;
    std::vector<AllPairsStretch> stretches_;
    PairBlock block_; // the one being counted, or last counted
    std::mutex mutex_;
    std::condition_variable handedOne_, counted_;
    std::uint64_t handed_ = 0;
    std::size_t left_ = 0; // parts of the block handed over still being counted
    bool busy_ = false;    // until the block handed over is counted and settled
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

StatisticsBuilder::~StatisticsBuilder() = default;

void StatisticsBuilder::countPairs() {
    // The first block is counted here, and a short one after it when there are no threads yet:
    // a reading of only those is over before a thread would have started. From the next on, on
    // the threads, or here when there is no thread to be had.
    if (!triedThreads_ && blockDraws_ == kBlockDraws && block_.count >= kFirstBlockDraws) {
        triedThreads_ = true;
        try {
            pairThreads_ = std::make_unique<PairThreads>(wheelPairs_,
                                                         allWheels_ ? &allPairs_ : nullptr, cores_);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    if (pairThreads_) {
        fenceStores();
        pairThreads_->hand(block_);
    } else {
        wheelPairs_.count(block_);
        if (allWheels_)
            allPairs_.count(block_);
    }
    block_.count = 0;
    blockDraws_ = kBlockDraws;
}

void StatisticsBuilder::WheelPairs::count(const PairBlock& block, std::size_t from,
                                          std::size_t to) {
    for (std::size_t w = from; w < to; ++w) {
        Slot* const wheel = slots.data() + w * (kPairs + 1);
        std::uint32_t counted = draws[w];
        for (std::size_t d = 0; d < block.count; ++d) {
            const DrawNumbers& draw = block.draws[d].numbers;
            if ((draw.counted & (1u << w)) == 0)
                continue;
            ++counted;
            // A pair met twice in a record has a gap of -1 the second time, which moves none
            // of its figures.
#pragma GCC unroll 10
            for (const std::uint16_t pair : pairsOf(draw.numbers[w])) {
                Slot& s = wheel[pair];
                const auto gap = static_cast<std::int32_t>(counted - 1 - s.lastSeen);
                if (gap > kSlotGap) [[unlikely]] {
                    std::uint32_t& longest = longGaps[w * (kPairs + 1) + pair];
                    longest = std::max(longest, static_cast<std::uint32_t>(gap));
                } else {
                    s.maxGap = std::max(s.maxGap, static_cast<std::int16_t>(gap));
                }
                s.frequency = static_cast<std::uint16_t>(s.frequency + (gap >= 0));
                s.lastSeen = counted;
            }
        }
        draws[w] = counted;
        // A slot's frequency grows by one a draw at most: spilt before it could wrap.
        unspilledDraws[w] += static_cast<std::uint32_t>(block.count);
        if (unspilledDraws[w] > kSpillDraws) {
            for (std::size_t at = w * (kPairs + 1); at < (w + 1) * (kPairs + 1); ++at) {
                frequencies[at] += slots[at].frequency;
                slots[at].frequency = 0;
            }
            unspilledDraws[w] = 0;
        }
    }
}

void StatisticsBuilder::AllPairs::count(const PairBlock& block, std::size_t to) {
    // A pair seen again in its draw leaves its figures as they are.
    draws = eachPairOnAll(block, 0, std::min(to, block.count), draws,
                          [this](std::uint16_t pair, std::uint32_t counted) {
                              Slot& s = slots[pair];
                              s.maxGap = std::max(
                                  s.maxGap, static_cast<std::int32_t>(counted - 1 - s.lastSeen));
                              s.lastSeen = counted;
                          });
}

void StatisticsBuilder::AllPairsStretch::count(const PairBlock& block, std::size_t from,
                                               std::size_t to) {
    std::fill(slots.begin(), slots.end(), Slot{});
    draws = eachPairOnAll(block, from, std::min(to, block.count), 0,
                          [this](std::uint16_t pair, std::uint32_t drawAt) {
                              const auto at = static_cast<std::uint16_t>(drawAt);
                              Slot& s = slots[pair];
                              s.first = s.lastSeen == 0 ? at : s.first;
                              s.maxGap = std::max(s.maxGap,
                                                  static_cast<std::int16_t>(at - 1 - s.lastSeen));
                              s.lastSeen = at;
                          });
}

void StatisticsBuilder::AllPairsStretch::settleInto(AllPairs& all) const {
    const std::uint32_t before = all.draws;
    for (std::size_t p = 0; p < kPairs; ++p) {
        const Slot& s = slots[p];
        if (s.first == 0)
            continue; // its run goes on past the stretch
        AllPairs::Slot& figures = all.slots[p];
        figures.maxGap = std::max(
            {figures.maxGap, static_cast<std::int32_t>(before + s.first - 1 - figures.lastSeen),
             std::int32_t{s.maxGap}});
        figures.lastSeen = before + s.lastSeen;
    }
    all.draws = before + draws;
}

Statistics StatisticsBuilder::finish() {
    // The draws settled whose pairs are not yet counted go as a block of their own, and more
    // draws can follow in the next one.
    if (block_.count > 0)
        countPairs();
    // What the threads count is read once they are done with every block handed over.
    if (pairThreads_)
        pairThreads_->wait();
    if (all_.spanDraws == 0)
        return result(all_);
    // Settled on a copy, so that more draws can follow: the numbers on all wheels not yet
    // counted.
    AllWheels all = all_;
    all.settleSpan();
    return result(all);
}

Statistics StatisticsBuilder::result(const AllWheels& onAll) const {
    Statistics s;
    s.records = records_;
    s.firstDraw = firstDraw_ == 0 ? 1 : firstDraw_;
    for (std::size_t w = 0; w < kWheels; ++w) {
        if (numbers_) {
            s.wheels[w] = wheels_[w].result();
        } else {
            s.wheels[w].draws = wheels_[w].draws;
            s.wheels[w].notNumbers = wheels_[w].notNumbers;
            if (wheels_[w].firstNotNumber > 0)
                s.wheels[w].firstNotNumber = Place{wheels_[w].firstNotNumber, 0};
        }
        if (s.wheels[w].firstNotNumber)
            s.wheels[w].firstNotNumber->wheel = static_cast<int>(w);
    }
    if (allWheels_) {
        WheelStats& all = s.wheels[kAllWheels];
        all.draws = onAll.draws;
        all.notNumbers = s.notNumbers();
        all.firstNotNumber = s.firstNotNumber();
        for (std::size_t n = 1; numbers_ && n <= kNumbers; ++n) {
            NumberStats& figures = all.numbers[n];
            for (std::size_t w = 0; w < kWheels; ++w) {
                const NumberStats& onWheel = s.wheels[w].numbers[n];
                figures.frequency += onWheel.frequency;
                if (onWheel.lastDraw &&
                    (!figures.lastDraw || *onWheel.lastDraw > *figures.lastDraw))
                    figures.lastDraw = onWheel.lastDraw;
            }
            figures.currentDelay = onAll.draws - onAll.perNumber[n].lastSeen;
            figures.maxDelay =
                std::max<std::uint64_t>(onAll.perNumber[n].maxGap, figures.currentDelay);
        }
    }
    if (pairs_) {
        s.pairs.resize(static_cast<std::size_t>(kWheels + 1) * kPairs);
        for (std::size_t w = 0; w < kWheels; ++w) {
            const std::uint32_t draws = wheels_[w].draws;
            for (std::size_t p = 0; p < kPairs; ++p) {
                const std::size_t at = w * (kPairs + 1) + p;
                const WheelPairs::Slot& slot = wheelPairs_.slots[at];
                PairStats& figures = s.pairs[w * kPairs + p];
                figures.frequency = std::uint64_t{wheelPairs_.frequencies[at]} + slot.frequency;
                figures.currentDelay = draws - slot.lastSeen;
                figures.maxDelay =
                    std::max({static_cast<std::uint64_t>(slot.maxGap), figures.currentDelay,
                              std::uint64_t{wheelPairs_.longGaps[at]}});
                if (slot.lastSeen > 0)
                    figures.lastDraw = runs_[w].drawOf(slot.lastSeen);
                if (allWheels_)
                    s.pairs[kAllWheels * kPairs + p].frequency += figures.frequency;
            }
        }
        for (std::size_t p = 0; allWheels_ && p < kPairs; ++p) {
            PairStats& figures = s.pairs[kAllWheels * kPairs + p];
            const AllPairs::Slot& slot = allPairs_.slots[p];
            figures.currentDelay = onAll.draws - slot.lastSeen;
            figures.maxDelay =
                std::max(static_cast<std::uint64_t>(slot.maxGap), figures.currentDelay);
            if (slot.lastSeen > 0)
                figures.lastDraw = runs_[kAllWheels].drawOf(slot.lastSeen);
        }
    }
    return s;
}

} // namespace stats
