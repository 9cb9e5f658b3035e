#include "Statistics.h"

#include "ArchiveReader.h"
#include "Number.h"

#include <algorithm>

namespace stats {

void StatisticsBuilder::Running::see(int number, std::uint64_t archiveDraw) {
    // The draw being counted is draws - 1; the run without the number ends just before it.
    const std::uint64_t draw = draws - 1;
    const std::uint64_t gap = lastSeen[number] == 0 ? draw : draw - lastSeen[number];
    maxGap[number] = std::max(maxGap[number], gap);
    lastSeen[number] = draw + 1;
    ++frequency[number];
    lastDraw[number] = archiveDraw;
}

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
        std::uint8_t seen[kNumbers + 1] = {};
        for (std::string_view value : record) {
            const auto n = archive::lottoNumber(value);
            if (!n) {
                ++r.notNumbers;
                ++wheels_[kAllWheels].notNumbers;
                continue;
            }
            // A number twice in one record came out once.
            if (seen[*n]++)
                continue;
            r.see(*n, archiveDraw);
            ++drawNumbers_[*n];
        }
    }
    if (records_ % kWheels == 0)
        closeDraw();
}

void StatisticsBuilder::closeDraw() {
    if (!drawCounted_)
        return;
    Running& all = wheels_[kAllWheels];
    ++all.draws;
    const std::uint64_t archiveDraw = (records_ + kWheels - 1) / kWheels;
    for (int n = 1; n <= kNumbers; ++n) {
        if (drawNumbers_[n] == 0)
            continue;
        all.see(n, archiveDraw);
        // Every wheel it came out on counts once.
        all.frequency[n] += drawNumbers_[n] - 1;
        drawNumbers_[n] = 0;
    }
    drawCounted_ = false;
}

Statistics StatisticsBuilder::finish() {
    closeDraw(); // a partial last draw counts as far as it goes
    Statistics s;
    s.records = records_;
    for (std::size_t w = 0; w <= kWheels; ++w)
        s.wheels[w] = wheels_[w].result();
    return s;
}

Statistics computeStatistics(const std::string& path) {
    StatisticsBuilder builder;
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
