#include "Draws.h"

#include "StatisticsBuilder.h"

#include <algorithm>

namespace stats {

void DrawLog::pushWhole(const DrawNumbers& draw) {
    draws_.push_back(draw);
    if (keep_ > 0 && draws_.size() > keep_) {
        draws_.pop_front();
        ++firstDraw_;
    }
}

void DrawLog::addDraw(const DrawNumbers& draw, int records) {
    records_ += static_cast<std::uint64_t>(records);
    if (records == archive::kRecordsPerDraw) {
        pushWhole(draw);
        return;
    }
    open_ = draw;
    openRecords_ = records;
}

void DrawLog::add(const archive::RecordView& record) {
    ++records_;
    open_.take(openRecords_,
               archive::toNumbers(record, open_.numbers[static_cast<std::size_t>(openRecords_)]));
    if (++openRecords_ < kWheels)
        return;
    pushWhole(open_);
    open_ = DrawNumbers{};
    openRecords_ = 0;
}

void DrawLog::add(const archive::Record& record) {
    add(archive::viewOf(record));
}

Statistics DrawLog::statistics(const Options& options) const {
    StatisticsBuilder builder(options);
    const std::uint64_t held = draws_.size() + (openRecords_ > 0);
    const std::uint64_t taken =
        options.lastDraws == 0 ? held : std::min<std::uint64_t>(options.lastDraws, held);
    std::uint64_t draw = firstDraw_ + (held - taken);
    for (std::size_t d = static_cast<std::size_t>(held - taken); d < draws_.size(); ++d)
        builder.addDraw(draws_[d], draw++);
    // A partial last draw counts with the wheels it has.
    if (openRecords_ > 0 && taken > 0)
        builder.addDraw(open_, draw, openRecords_);
    Statistics s = builder.finish();
    s.records = records_;
    s.firstDraw = taken == 0 ? draws() + 1 : draws() - taken + 1;
    s.failure = failure;
    return s;
}

} // namespace stats
