#pragma once

#include "ArchiveReader.h"
#include "Dates.h"
#include "Record.h"
#include "Statistics.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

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

// Reads the archive at `path` once: each record's numbers and identity straight from its bytes,
// the identity to `dates`, and each draw to `take(const DrawNumbers&, std::uint64_t draw,
// int records)` once `dates` has dated it, in archive order; a partial last draw (or one that a
// read failure cut) comes last with the records it has. A `take` that returns false ends the
// reading there. Throws archive::Failure(Open) when the archive cannot be opened; a later failure,
// from the reading or from `take`, ends it and is returned.
template <typename Take>
Reading readDraws(const std::string& path, dates::DrawDates& dates, Take&& take) {
    archive::ArchiveReader reader(path);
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
        while (more && !reader.atEnd()) {
            if (records == 0)
                draw = DrawNumbers{};
            std::uint64_t identity = 0;
            const archive::RecordNumbers read =
                reader.readRecordNumbers(draw.numbers[static_cast<std::size_t>(records)],
                                         dates.wantsIdentities() ? &identity : nullptr);
            dates.add(identity);
            draw.take(records, read);
            ++reading.records;
            if (++records < archive::kRecordsPerDraw)
                continue;
            records = 0;
            more = give(archive::kRecordsPerDraw);
            ++next;
        }
        reading.lastEnding = reader.lastEnding();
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
