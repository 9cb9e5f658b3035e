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
        s.maxDelay = std::max(slot.maxGap, s.currentDelay);
        if (slot.lastDraw > 0)
            s.lastDraw = slot.lastDraw;
    }
    return w;
}

void StatisticsBuilder::add(const archive::RecordView& record) {
    const std::size_t wheel = records_ % kWheels;
    const std::uint64_t archiveDraw = records_ / kWheels + 1;
    ++records_;
    const bool empty =
        std::all_of(record.begin(), record.end(), [](std::string_view v) { return v.empty(); });
    if (!empty) {
        Running& r = wheels_[wheel];
        Running& all = wheels_[kAllWheels];
        ++r.draws;
        if (allWheels_ && !drawCounted_) {
            ++all.draws; // the draw counts for all wheels from its first counted wheel
            drawCounted_ = true;
        }
        std::uint64_t seen[2] = {0, 0};
        for (std::string_view value : record) {
            const auto n = archive::lottoNumber(value);
            if (!n) {
                ++r.notNumbers;
                ++all.notNumbers;
                continue;
            }
            // A number twice in one record came out once.
            std::uint64_t& word = seen[*n >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (*n & 63);
            if (word & bit)
                continue;
            word |= bit;
            r.see(*n, archiveDraw);
            if (!allWheels_)
                continue;
            // For all wheels, once per draw for its delays; every wheel for its frequency.
            if (allDraw_[*n] != archiveDraw) {
                allDraw_[*n] = archiveDraw;
                all.see(*n, archiveDraw);
            } else {
                ++all.perNumber[static_cast<std::size_t>(*n)].frequency;
            }
        }
    }
    if (records_ % kWheels == 0)
        drawCounted_ = false;
}

Statistics StatisticsBuilder::finish() {
    Statistics s;
    s.records = records_;
    for (std::size_t w = 0; w <= kWheels; ++w)
        s.wheels[w] = wheels_[w].result();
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
