#pragma once

#include "ArchiveReader.h"
#include "Dates.h"
#include "Record.h"
#include "Statistics.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// An archive's draws as the figures and the ticket check see them, and the one reading of an
// archive that gives them, with their dates: what the tool, the windows and the benchmarks all
// run.
namespace stats {

// One draw as the figures see it: each wheel's values as numbers (0 for a value that is not
// one), how many values of each wheel are not numbers, and the wheels whose record counts.
struct DrawNumbers {
    std::array<std::array<std::uint8_t, archive::kFieldsPerRecord>, kWheels> numbers{};
    std::array<std::uint8_t, kWheels> notNumbers{};
    std::uint16_t counted = 0; // bit w: wheel w's record is not all empty
    // Takes the record of wheel `wheel` as toNumbers read it.
    void take(int wheel, const archive::RecordNumbers& read) {
        if (read.empty)
            return;
        notNumbers[static_cast<std::size_t>(wheel)] = static_cast<std::uint8_t>(read.notNumbers);
        counted = static_cast<std::uint16_t>(counted | 1u << wheel);
    }
};

// What a reading of an archive came to: the records read, and what stopped it, if anything.
struct Reading {
    std::uint64_t records = 0;
    // How the last record read ended.
    archive::RecordEnding lastEnding = archive::RecordEnding::Terminated;
    std::optional<archive::Failure> failure;
};

// One record as the figures take it: its values' numbers (toNumbers), how it ended, and its
// recordIdentity when it was asked for.
struct ReadRecord {
    std::array<std::uint8_t, archive::kFieldsPerRecord> numbers{};
    archive::RecordNumbers read;
    archive::RecordEnding ending = archive::RecordEnding::Terminated;
    std::uint64_t identity = 0;
};

// An archive's records in order, a block at a time. An archive large enough to be worth it
// is read ahead on a thread of its own, so that its next records are read while the figures
// take these: on a machine of two cores or more, most of the reading is off the time a player
// waits. Either way the same records, identities and failure, at the same place.
class RecordBlocks {
public:
    enum class Ahead { WhenLarge, Never };
    static constexpr std::uint64_t kAheadFromBytes = 1 << 20;
    // Throws archive::Failure(Open) when the archive cannot be opened.
    RecordBlocks(const std::string& path, bool identities, Ahead ahead = Ahead::WhenLarge);
    // Stops the reading ahead, if any, and waits for it.
    ~RecordBlocks();
    RecordBlocks(const RecordBlocks&) = delete;
    RecordBlocks& operator=(const RecordBlocks&) = delete;

    // The next records; none once they have all come, or a failure stopped them.
    std::span<const ReadRecord> next();
    // What stopped them before the archive's end, once next() gave none.
    const std::optional<archive::Failure>& failure() const { return failure_; }
    // Identities are needed no more: later records may come without them.
    void dropIdentities() { identities_.store(false, std::memory_order_relaxed); }

private:
    static constexpr std::size_t kBlockRecords = 8192;
    static constexpr std::size_t kBlocks = 4;
    struct Block {
        std::vector<ReadRecord> records = std::vector<ReadRecord>(kBlockRecords);
        std::size_t count = 0;
        bool last = false; // the archive's end, or its failure, follows these records
        std::optional<archive::Failure> failure;
        std::exception_ptr error; // anything else that went wrong in the reading
    };
    void fill(Block& block);
    void readAhead();

    archive::ArchiveReader reader_;
    std::atomic<bool> identities_;
    std::vector<Block> blocks_;
    std::optional<archive::Failure> failure_;
    bool ended_ = false;
    // Reading ahead: blocks `taken_` to `filled_` - 1 wait, in turns around blocks_; the one
    // before `taken_` is the consumer's until it asks for the next.
    bool ahead_ = false;
    std::size_t filled_ = 0, taken_ = 0;
    bool holding_ = false, stop_ = false;
    std::mutex mutex_;
    std::condition_variable filledOne_, freedOne_;
    std::thread thread_;
};

// Reads the archive at `path` once: each record's numbers and identity straight from its bytes,
// the identity to `dates`, and each draw to `take(const DrawNumbers&, std::uint64_t draw,
// int records)` once `dates` has dated it, in archive order; a partial last draw (or one that a
// read failure cut) comes last with the records it has. A `take` that returns false ends the
// reading there. Throws archive::Failure(Open) when the archive cannot be opened; a later failure,
// from the reading or from `take`, ends it and is returned.
template <typename Take>
Reading readDraws(const std::string& path, dates::DrawDates& dates, Take&& take,
                  RecordBlocks::Ahead ahead = RecordBlocks::Ahead::WhenLarge) {
    bool identities = dates.wantsIdentities();
    RecordBlocks blocks(path, identities, ahead);
    Reading reading;
    DrawNumbers draw;
    std::uint64_t next = 1; // the archive draw being read
    int records = 0;        // of it, so far
    const auto give = [&](int r) {
        using Returns = decltype(take(std::as_const(draw), next, r));
        if constexpr (std::is_same_v<Returns, bool>)
            return take(std::as_const(draw), next, r);
        else
            return take(std::as_const(draw), next, r), true;
    };
    try {
        bool more = true;
        archive::RecordEnding lastEnding = archive::RecordEnding::Terminated;
        for (std::span<const ReadRecord> block; more && !(block = blocks.next()).empty();) {
            for (const ReadRecord& record : block) {
                if (records == 0)
                    draw = DrawNumbers{};
                dates.add(record.identity);
                if (identities && !dates.wantsIdentities()) {
                    identities = false;
                    blocks.dropIdentities();
                }
                draw.numbers[static_cast<std::size_t>(records)] = record.numbers;
                draw.take(records, record.read);
                lastEnding = record.ending;
                ++reading.records;
                if (++records < archive::kRecordsPerDraw)
                    continue;
                records = 0;
                more = give(archive::kRecordsPerDraw);
                ++next;
                if (!more)
                    break;
            }
        }
        if (more && blocks.failure())
            throw *blocks.failure();
        reading.lastEnding = lastEnding;
        if (more && records > 0)
            give(std::exchange(records, 0));
    } catch (const archive::Failure& failure) {
        reading.failure = failure;
        try {
            if (records > 0)
                give(std::exchange(records, 0));
        } catch (const archive::Failure&) {
        }
    }
    return reading;
}

// The archive's draws as numbers, kept so that the figures over any range can be taken again
// without reading the archive: the statistics window's, which follows every entry. With `keep`
// only the last that many draws are kept, in memory bounded by it.
class DrawLog {
public:
    explicit DrawLog(std::size_t keep = 0)
        : keep_(keep) {}
    // A draw as readDraws hands it over; only the last may be partial.
    void addDraw(const DrawNumbers& draw, int records = archive::kRecordsPerDraw);
    // A record, as an entry writes it or a load reads it.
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
    void pushWhole(const DrawNumbers& draw);

    std::size_t keep_;
    std::deque<DrawNumbers> draws_;
    std::uint64_t firstDraw_ = 1; // the archive draw of draws_.front()
    DrawNumbers open_;
    int openRecords_ = 0;
    std::uint64_t records_ = 0;
};

} // namespace stats
