#include "Draws.h"

#include "StatisticsBuilder.h"

#include <algorithm>
#include <system_error>

namespace stats {

RecordBlocks::RecordBlocks(const std::string& path, bool identities, Ahead ahead)
    : reader_(path)
    , identities_(identities) {
    ahead_ = ahead == Ahead::WhenLarge && reader_.fileSize() >= kAheadFromBytes;
    blocks_.resize(ahead_ ? kBlocks : 1);
    if (!ahead_)
        return;
    try {
        thread_ = std::thread([this] { readAhead(); });
    } catch (const std::system_error&) {
        // No thread to be had: read as asked, as for a small archive.
        ahead_ = false;
        blocks_.resize(1);
    }
}

RecordBlocks::~RecordBlocks() {
    if (!ahead_)
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    freedOne_.notify_one();
    thread_.join();
}

void RecordBlocks::fill(Block& block) {
    block.count = 0;
    try {
        while (block.count < kBlockRecords && !reader_.atEnd()) {
            ReadRecord& record = block.records[block.count];
            record.identity = 0;
            record.read = reader_.readRecordNumbers(
                record.numbers,
                identities_.load(std::memory_order_relaxed) ? &record.identity : nullptr);
            record.ending = reader_.lastEnding();
            ++block.count;
        }
        block.last = block.count < kBlockRecords || reader_.atEnd();
    } catch (const archive::Failure& failure) {
        block.failure = failure;
        block.last = true;
    } catch (...) {
        block.error = std::current_exception();
        block.last = true;
    }
}

void RecordBlocks::readAhead() {
    for (bool last = false; !last;) {
        Block* block = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            freedOne_.wait(lock, [&] { return stop_ || filled_ - taken_ + holding_ < kBlocks; });
            if (stop_)
                return;
            block = &blocks_[filled_ % kBlocks];
        }
        fill(*block);
        last = block->last;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++filled_;
        }
        filledOne_.notify_one();
    }
}

std::span<const ReadRecord> RecordBlocks::next() {
    if (ended_)
        return {};
    Block* block = &blocks_.front();
    if (ahead_) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (holding_) {
            holding_ = false;
            freedOne_.notify_one();
        }
        filledOne_.wait(lock, [&] { return filled_ > taken_; });
        block = &blocks_[taken_++ % kBlocks];
        holding_ = true;
    } else {
        fill(*block);
    }
    if (block->last) {
        ended_ = true;
        if (block->error)
            std::rethrow_exception(block->error);
        failure_ = block->failure;
    }
    return {block->records.data(), block->count};
}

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
