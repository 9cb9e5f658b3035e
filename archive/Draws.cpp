#include "Draws.h"

#include "StatisticsBuilder.h"
#include "StraightToMemory.h"

#include <algorithm>
#include <system_error>

namespace stats {
namespace {

// A whole draw into the block that the figures take next: read ahead, straight to memory, as
// the figures' core read the block's last draws. fill() fences these stores before the block is
// handed over.
void putDraw(ReadDraw& to, const ReadDraw& from, bool ahead) {
    if (ahead)
        storeStraight(to, from);
    else
        to = from;
}

} // namespace

DrawBlocks::DrawBlocks(const std::string& path, bool identities, Ahead ahead, archive::FileOps& ops)
    : reader_(path, archive::ArchiveReader::kDefaultBufferSize, ops)
    , wantsIdentities_(identities) {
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

DrawBlocks::~DrawBlocks() {
    if (!ahead_)
        return;
    turns_.stop();
    thread_.join();
}

// Whole draws into the block until it is full or the archive ends; at the end, what is left
// of the draw being read, and what stopped the reading, go to the tail. A block is full only
// between two draws, so each fill starts a draw.
void DrawBlocks::fill(Block& block) {
    block.count = 0;
    int records = 0; // of the draw being read
    bool identities = false;
    std::array<std::uint64_t, archive::kRecordsPerDraw> identity{};
    try {
        while (block.count < kBlockDraws && !reader_.atEnd()) {
            open_.draw = DrawNumbers{};
            identities = wantsIdentities_.load(std::memory_order_relaxed);
            // As many as can be at once, as nearly every draw can be; then one by one.
            records = static_cast<int>(reader_.readWrittenNumbers(
                archive::kRecordsPerDraw, open_.draw.numbers.data(), open_.draw.notNumbers.data(),
                open_.draw.counted, identities ? identity.data() : nullptr, open_.lastRecordAt));
            if (records > 0)
                open_.end = reader_.offset();
            while (records < archive::kRecordsPerDraw && !(records > 0 && reader_.atEnd())) {
                const auto r = static_cast<std::size_t>(records);
                const std::uint64_t at = reader_.offset();
                open_.draw.take(records,
                                reader_.readRecordNumbers(open_.draw.numbers[r],
                                                          identities ? &identity[r] : nullptr));
                open_.lastRecordAt = at;
                open_.end = reader_.offset();
                ++records;
            }
            if (records < archive::kRecordsPerDraw)
                break;
            records = 0;
            open_.ending = reader_.lastEnding();
            open_.hash = 0;
            if (identities) {
                dates::DrawHasher hasher;
                for (const std::uint64_t each : identity)
                    hasher.add(each);
                open_.hash = hasher.drawHash();
            }
            putDraw(block.draws[block.count], open_, ahead_);
            ++block.count;
        }
        block.last = reader_.atEnd();
    } catch (const archive::Failure& failure) {
        tail_.failure = failure;
        block.last = true;
    } catch (...) {
        block.error = std::current_exception();
        block.last = true;
    }
    fenceStores();
    if (block.last) {
        tail_.records = records;
        if (records > 0) {
            tail_.draw = open_.draw;
            if (identities)
                tail_.identities = identity;
        }
        tail_.ending = reader_.lastEnding();
        tail_.lastRecordAt = open_.lastRecordAt;
        tail_.end = open_.end;
    }
}

void DrawBlocks::readAhead() {
    for (bool last = false; !last;) {
        const std::optional<std::size_t> free = turns_.nextToFill();
        if (!free)
            return;
        Block& block = blocks_[*free];
        fill(block);
        last = block.last;
        turns_.filled();
    }
}

std::span<const ReadDraw> DrawBlocks::next() {
    if (ended_)
        return {};
    Block* block = &blocks_.front();
    if (ahead_) {
        block = &blocks_[turns_.nextFilled()];
    } else {
        fill(*block);
    }
    if (block->last) {
        ended_ = true;
        if (block->error)
            std::rethrow_exception(block->error);
    }
    return {block->draws.data(), block->count};
}

void DrawLog::pushWhole(const DrawNumbers& draw) {
    draws_.push_back(draw);
    if (keep_ > 0 && draws_.size() > keep_) {
        draws_.pop_front();
        ++firstDraw_;
    }
}

void DrawLog::addDraw(const DrawNumbers& draw, int records) {
    counted_.reset();
    records_ += static_cast<std::uint64_t>(records);
    if (records == archive::kRecordsPerDraw) {
        pushWhole(draw);
        return;
    }
    open_ = draw;
    openRecords_ = records;
}

void DrawLog::add(const archive::RecordView& record) {
    counted_.reset();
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
    if (counted_) {
        const auto& [had, figures] = *counted_;
        if (had.allWheels == options.allWheels && had.lastDraws == options.lastDraws &&
            (had.pairs || !options.pairs) && (had.numbers || !options.numbers)) {
            // Only what was asked, as a count of that alone would give it; the pairs, 1.7 MB,
            // not copied at all unless asked for.
            Statistics s;
            s.wheels = figures.wheels;
            if (options.pairs)
                s.pairs = figures.pairs;
            s.records = figures.records;
            s.firstDraw = figures.firstDraw;
            s.failure = figures.failure;
            if (!options.numbers)
                for (WheelStats& wheel : s.wheels)
                    wheel.numbers = {};
            return s;
        }
    }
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
