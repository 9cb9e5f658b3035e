#include "Statistics.h"

#include "ArchiveReader.h"
#include "Number.h"

#include <algorithm>

namespace stats {

WheelStats StatisticsBuilder::Running::result() const {
    WheelStats w;
    w.draws = draws;
    w.notNumbers = notNumbers;
    for (int n = 1; n <= kNumbers; ++n) {
        NumberStats& s = w.numbers[static_cast<std::size_t>(n)];
        s.frequency = frequency[n];
        s.currentDelay = draws - lastSeen[n];
        s.maxDelay = std::max(maxGap[n], s.currentDelay);
        if (lastDraw[n] > 0)
            s.lastDraw = lastDraw[n];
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
        ++r.draws;
        drawCounted_ = true;
        std::uint64_t seen[2] = {0, 0};
        for (std::string_view value : record) {
            const auto n = archive::lottoNumber(value);
            if (!n) {
                ++r.notNumbers;
                ++wheels_[kAllWheels].notNumbers;
                continue;
            }
            // A number twice in one record came out once.
            std::uint64_t& word = seen[*n >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (*n & 63);
            if (word & bit)
                continue;
            word |= bit;
            r.see(*n, archiveDraw);
            if (allWheels_ && drawNumbers_[*n]++ == 0)
                drawList_[drawListSize_++] = static_cast<std::uint8_t>(*n);
        }
    }
    if (allWheels_ && records_ % kWheels == 0)
        closeDraw();
}

void StatisticsBuilder::closeDraw() {
    if (!drawCounted_)
        return;
    Running& all = wheels_[kAllWheels];
    ++all.draws;
    const std::uint64_t archiveDraw = (records_ + kWheels - 1) / kWheels;
    // In order of appearance: each number once, whatever the order, so the figures are the same.
    for (std::size_t i = 0; i < drawListSize_; ++i) {
        const int n = drawList_[i];
        all.see(n, archiveDraw);
        // Every wheel it came out on counts once.
        all.frequency[n] += drawNumbers_[n] - 1u;
        drawNumbers_[n] = 0;
    }
    drawListSize_ = 0;
    drawCounted_ = false;
}

Statistics StatisticsBuilder::finish() {
    if (allWheels_)
        closeDraw(); // a partial last draw counts as far as it goes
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
