#include "Statistics.h"

#include "ArchiveReader.h"
#include "Number.h"

#include <algorithm>
#include <bit>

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
    // Counted along rather than divided out of the record count: this runs for every record.
    const std::size_t wheel = wheel_;
    const std::uint32_t archiveDraw = draw_;
    ++records_;
    // A record with a first value is not empty: only the rest need looking at otherwise.
    const bool empty =
        record[0].empty() &&
        std::all_of(record.begin() + 1, record.end(), [](std::string_view v) { return v.empty(); });
    if (!empty) {
        Running& r = wheels_[wheel];
        const std::uint32_t counted = ++r.draws;
        // The record's numbers as bits, for "all wheels", with no branch on which half a number
        // falls in: that would be mispredicted on every third value.
        std::uint64_t low = 0, high = 0; // 1 to 63, 64 to 90
        for (std::string_view value : record) {
            const int n = archive::lottoNumber(value).value_or(0);
            if (n == 0) {
                ++r.notNumbers;
                continue;
            }
            if (!r.see(n, counted, archiveDraw))
                continue; // twice in one record: it came out once
            const std::uint64_t bit = std::uint64_t{1} << (n & 63);
            const std::uint64_t inHigh = std::uint64_t{0} - static_cast<std::uint64_t>(n >> 6);
            low |= bit & ~inHigh;
            high |= bit & inHigh;
        }
        drawLow_ |= low;
        drawHigh_ |= high;
        drawCounted_ = true;
    }
    if (++wheel_ == kWheels) {
        settleDraw();
        wheel_ = 0;
        ++draw_;
    }
}

void StatisticsBuilder::settleDraw() {
    if (allWheels_ && drawCounted_) {
        const std::uint32_t counted = ++all_.draws;
        const auto see = [&](std::size_t n) {
            all_.maxGap[n] =
                std::max<std::uint32_t>(all_.maxGap[n], counted - 1 - all_.lastSeen[n]);
            all_.lastSeen[n] = counted;
        };
        for (std::uint64_t word = drawLow_; word != 0; word &= word - 1)
            see(static_cast<std::size_t>(std::countr_zero(word)));
        for (std::uint64_t word = drawHigh_; word != 0; word &= word - 1)
            see(64 + static_cast<std::size_t>(std::countr_zero(word)));
    }
    drawLow_ = drawHigh_ = 0;
    drawCounted_ = false;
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
            figures.currentDelay = all_.draws - all_.lastSeen[n];
            figures.maxDelay = std::max<std::uint64_t>(all_.maxGap[n], figures.currentDelay);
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
