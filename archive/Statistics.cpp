#include "Statistics.h"

#include "ArchiveReader.h"
#include "Number.h"

#include <algorithm>

namespace stats {

WheelStats StatisticsBuilder::Running::result() const {
    WheelStats w;
    w.draws = draws;
    w.notNumbers = notNumbers;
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

void StatisticsBuilder::add(const archive::RecordView& record) {
    // The running figures are 32-bit, to stay in the cache beside the reader's buffer: past
    // their last draw (an archive of hundreds of gigabytes) they stop rather than wrap.
    if (draw_ == 0)
        throw archive::Failure(archive::Failure::Kind::Read,
                               "more draws than the statistics can count");
    ++records_;
    auto& numbers = drawNumbers_[wheel_];
    std::size_t lengths = 0;
    unsigned notNumbers = 0;
    // Both five-value loops written out, which GCC does not do by itself at -O2: a few hundredths
    // of the whole.
#pragma GCC unroll 5
    for (std::size_t f = 0; f < numbers.size(); ++f) {
        const int n = archive::lottoNumber(record[f]).value_or(0);
        numbers[f] = static_cast<std::uint8_t>(n);
        notNumbers += n == 0;
        lengths |= record[f].size();
    }
    if (lengths != 0) { // not all empty
        wheels_[wheel_].notNumbers += notNumbers;
        countedWheels_ |= 1u << wheel_;
    }
    if (++wheel_ == kWheels)
        settleDraw();
}

void StatisticsBuilder::settleDraw() {
    if (allWheels_)
        settleDraw<true>();
    else
        settleDraw<false>();
}

template <bool kAll> void StatisticsBuilder::settleDraw() {
    // "All wheels" sees the draw's numbers as they come, wheel after wheel; a number already
    // seen in the draw (about one time in four) leaves its figures as they are, with no branch.
    const std::uint32_t allCounted = all_.draws + 1;
    for (std::size_t w = 0; w < kWheels; ++w) {
        if ((countedWheels_ & (1u << w)) == 0)
            continue;
        Running& r = wheels_[w];
        const std::uint32_t counted = ++r.draws;
#pragma GCC unroll 5
        for (const std::uint8_t n : drawNumbers_[w]) {
            if (kAll) {
                AllWheels::Slot& s = all_.perNumber[n];
                const std::uint32_t gap =
                    s.lastSeen == allCounted ? 0 : allCounted - 1 - s.lastSeen;
                s.maxGap = std::max(s.maxGap, gap);
                s.lastSeen = allCounted;
            }
            r.see(n, counted, draw_);
        }
    }
    if (kAll && countedWheels_ != 0)
        all_.draws = allCounted;
    countedWheels_ = 0;
    wheel_ = 0;
    ++draw_;
}

Statistics StatisticsBuilder::finish() {
    if (wheel_ != 0)
        settleDraw(); // a partial last draw
    Statistics s;
    s.records = records_;
    for (std::size_t w = 0; w < kWheels; ++w)
        s.wheels[w] = wheels_[w].result();
    if (allWheels_) {
        WheelStats& all = s.wheels[kAllWheels];
        all.draws = all_.draws;
        for (std::size_t w = 0; w < kWheels; ++w)
            all.notNumbers += s.wheels[w].notNumbers;
        for (std::size_t n = 1; n <= kNumbers; ++n) {
            NumberStats& figures = all.numbers[n];
            for (std::size_t w = 0; w < kWheels; ++w) {
                const NumberStats& onWheel = s.wheels[w].numbers[n];
                figures.frequency += onWheel.frequency;
                if (onWheel.lastDraw &&
                    (!figures.lastDraw || *onWheel.lastDraw > *figures.lastDraw))
                    figures.lastDraw = onWheel.lastDraw;
            }
            figures.currentDelay = all_.draws - all_.perNumber[n].lastSeen;
            figures.maxDelay =
                std::max<std::uint64_t>(all_.perNumber[n].maxGap, figures.currentDelay);
        }
    }
    return s;
}

Statistics computeStatistics(const std::string& path, bool allWheels) {
    StatisticsBuilder builder(allWheels);
    std::optional<std::string> failure;
    try {
        archive::ArchiveReader reader(path);
        while (!reader.atEnd())
            builder.add(reader.readRecordView());
    } catch (const archive::Failure& e) {
        failure = e.what();
    }
    Statistics s = builder.finish();
    s.failure = failure;
    return s;
}

} // namespace stats
