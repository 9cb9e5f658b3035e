#pragma once

#include "ArchiveReader.h"
#include "BlockTurns.h"
#include "Dates.h"
#include "Record.h"
#include "Statistics.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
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

// A whole draw as read: its numbers, how its last record ended, and DrawHasher's hash of its
// records' identities when they were asked for; the offsets where its last record begins and
// where it ends. Aligned to be stored 16 bytes at a time.
struct alignas(16) ReadDraw {
    DrawNumbers draw;
    archive::RecordEnding ending = archive::RecordEnding::Terminated;
    std::uint64_t hash = 0;
    std::uint64_t lastRecordAt = 0, end = 0;
};

// What follows an archive's whole draws: the records of a partial last draw, with their
// identities, and what stopped the reading before the archive's end, if anything; the offsets
// where the last record read whole begins and where it ends.
struct ReadTail {
    DrawNumbers draw;
    int records = 0;
    std::array<std::uint64_t, archive::kRecordsPerDraw> identities{};
    archive::RecordEnding ending = archive::RecordEnding::Terminated; // of its last record
    std::optional<archive::Failure> failure;
    std::uint64_t lastRecordAt = 0, end = 0;
};

// An archive's draws in order, a block at a time, then its tail. An archive large enough to be
// worth it is read ahead on a thread of its own, so that its next draws are read while the
// figures take these: on a machine of two cores or more, most of the reading is off the time a
// player waits. Either way the same draws, identities and failure, at the same place.
class DrawBlocks {
public:
    enum class Ahead { WhenLarge, Never };
    static constexpr std::uint64_t kAheadFromBytes = 1 << 20;
    // Throws archive::Failure(Open) when the archive cannot be opened.
    DrawBlocks(const std::string& path, bool identities, Ahead ahead = Ahead::WhenLarge,
               archive::FileOps& ops = archive::FileOps::native());
    // Stops the reading ahead, if any, and waits for it.
    ~DrawBlocks();
    DrawBlocks(const DrawBlocks&) = delete;
    DrawBlocks& operator=(const DrawBlocks&) = delete;

    // The next whole draws; none once they have all come.
    std::span<const ReadDraw> next();
    // What follows them, once next() gave none.
    const ReadTail& tail() const { return tail_; }
    // The archive's length when it was opened.
    std::uint64_t fileSize() const { return reader_.fileSize(); }
    // Identities are needed no more: later draws may come without them.
    void dropIdentities() { wantsIdentities_.store(false, std::memory_order_relaxed); }

private:
    static constexpr std::size_t kBlockDraws = 1024;
    static constexpr std::size_t kBlocks = 4;
    struct Block {
        std::vector<ReadDraw> draws = std::vector<ReadDraw>(kBlockDraws);
        std::size_t count = 0;
        bool last = false;        // the tail follows these draws
        std::exception_ptr error; // what went wrong in the reading, but a Failure
    };
    void fill(Block& block);
    void readAhead();

    archive::ArchiveReader reader_;
    std::atomic<bool> wantsIdentities_;
    std::vector<Block> blocks_;
    // The draw being read, until it is whole; then it goes to the block.
    ReadDraw open_;
    ReadTail tail_;
    bool ended_ = false;
    // Reading ahead: blocks_ filled and taken in turns.
    bool ahead_ = false;
    archive::BlockTurns turns_{kBlocks};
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
                  DrawBlocks::Ahead ahead = DrawBlocks::Ahead::WhenLarge) {
    bool identities = dates.wantsIdentities();
    DrawBlocks blocks(path, identities, ahead);
    Reading reading;
    std::uint64_t next = 1; // the archive draw being read
    const auto give = [&](const DrawNumbers& draw, int records) {
        using Returns = decltype(take(draw, next, records));
        if constexpr (std::is_same_v<Returns, bool>)
            return take(draw, next, records);
        else
            return take(draw, next, records), true;
    };
    int partial = 0; // records of a partial last draw not yet taken
    try {
        bool more = true;
        archive::RecordEnding lastEnding = archive::RecordEnding::Terminated;
        for (std::span<const ReadDraw> block; more && !(block = blocks.next()).empty();) {
            for (const ReadDraw& read : block) {
                dates.addDraw(read.hash);
                if (identities && !dates.wantsIdentities()) {
                    identities = false;
                    blocks.dropIdentities();
                }
                lastEnding = read.ending;
                reading.records += archive::kRecordsPerDraw;
                more = give(read.draw, archive::kRecordsPerDraw);
                ++next;
                if (!more)
                    break;
            }
        }
        if (more) {
            const ReadTail& tail = blocks.tail();
            for (int r = 0; r < tail.records; ++r)
                dates.add(tail.identities[static_cast<std::size_t>(r)]);
            reading.records += static_cast<std::uint64_t>(tail.records);
            partial = tail.records;
            if (tail.failure)
                throw *tail.failure;
            reading.lastEnding = tail.records > 0 ? tail.ending : lastEnding;
            if (partial > 0)
                give(tail.draw, std::exchange(partial, 0));
        } else {
            reading.lastEnding = lastEnding;
        }
    } catch (const archive::Failure& failure) {
        reading.failure = failure;
        try {
            if (partial > 0)
                give(blocks.tail().draw, std::exchange(partial, 0));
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
    // The figures over the draws `options` asks for: those over every draw that the reading
    // counted (readDrawLog) are given as they were, until a record is added, for any options
    // they hold (the same range and all wheels, and whatever of the numbers and pairs they
    // counted).
    Statistics statistics(const Options& options) const;

    // What stopped the reading of the archive, if anything.
    std::optional<std::string> failure;

private:
    friend DrawLog readDrawLog(const std::string& path, dates::DrawDates& dates,
                               std::optional<Options> counted);
    void pushWhole(const DrawNumbers& draw);

    std::size_t keep_;
    // Kept in chunks of 1,024: one more costs an allocation only once a chunk, and no copy of
    // those before; the first go a chunk at a time.
    class Chunks {
    public:
        std::size_t size() const { return size_; }
        const DrawNumbers& operator[](std::size_t i) const {
            const std::size_t at = first_ + i;
            return chunks_[at / kChunk][at % kChunk];
        }
        void push_back(const DrawNumbers& draw) {
            if ((first_ + size_) % kChunk == 0) {
                chunks_.emplace_back();
                chunks_.back().reserve(kChunk);
            }
            chunks_.back().push_back(draw);
            ++size_;
        }
        void pop_front() {
            --size_;
            if (++first_ == kChunk) {
                chunks_.erase(chunks_.begin());
                first_ = 0;
            }
        }

    private:
        static constexpr std::size_t kChunk = 1024;
        std::vector<std::vector<DrawNumbers>> chunks_;
        std::size_t first_ = 0; // in chunks_.front()
        std::size_t size_ = 0;
    };
    Chunks draws_;
    std::uint64_t firstDraw_ = 1; // the archive draw of draws_.front()
    DrawNumbers open_;
    int openRecords_ = 0;
    std::uint64_t records_ = 0;
    // The figures the reading counted, and what they were asked for.
    std::optional<std::pair<Options, Statistics>> counted_;
};

} // namespace stats
