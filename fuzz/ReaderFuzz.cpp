// Any bytes in: whole records or a read failure out, never a crash, a hang or a leak. The same
// bytes read through a tiny buffer and through a large one give the same records and the same
// failure, so the refill logic cannot change what is read; read as numbers, they give the
// numbers and the identities of those records, with the same failure, in each way a reader can
// take them from their bytes; and read a whole draw at a time, as the figures read them, they are
// those records' draws, each with its hash and offsets, then its partial last draw.
#include "ArchiveReader.h"
#include "Dates.h"
#include "Draws.h"
#include "MemoryFile.h"
#include "Number.h"
#include "ReaderWays.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Outcome {
    std::vector<archive::Record> records;
    std::vector<std::uint64_t> ends; // the offset after each record
    std::optional<std::uint64_t> failedAt;
};

struct NumbersOutcome {
    std::vector<std::array<std::uint8_t, archive::kFieldsPerRecord>> numbers;
    std::vector<std::uint64_t> identities;
    std::optional<std::uint64_t> failedAt;
    bool operator==(const NumbersOutcome&) const = default;
};

NumbersOutcome readNumbers(std::string_view bytes, std::size_t bufferSize) {
    MemoryFile file(bytes, bufferSize);
    archive::ArchiveReader reader("fuzz", bufferSize, file);
    NumbersOutcome outcome;
    try {
        while (!reader.atEnd()) {
            std::array<std::uint8_t, archive::kFieldsPerRecord> numbers{};
            std::uint64_t identity = 0;
            const archive::RecordNumbers read = reader.readRecordNumbers(numbers, &identity);
            outcome.identities.push_back(identity);
            unsigned notNumbers = 0;
            for (const std::uint8_t n : numbers)
                notNumbers += n == 0;
            if (read.notNumbers != notNumbers)
                std::abort();
            outcome.numbers.push_back(numbers);
        }
    } catch (const archive::Failure& failure) {
        outcome.failedAt = failure.offset();
    }
    return outcome;
}

NumbersOutcome numbersOf(const Outcome& outcome) {
    NumbersOutcome numbers{{}, {}, outcome.failedAt};
    for (const archive::Record& record : outcome.records) {
        archive::RecordView view;
        for (std::size_t f = 0; f < view.size(); ++f)
            view[f] = record[f];
        numbers.identities.push_back(archive::recordIdentity(view));
        std::array<std::uint8_t, archive::kFieldsPerRecord> n{};
        archive::toNumbers(view, n);
        numbers.numbers.push_back(n);
    }
    return numbers;
}

std::string drawLine(const stats::DrawNumbers& draw, std::uint64_t hash, std::uint64_t lastRecordAt,
                     std::uint64_t end) {
    std::string line = std::to_string(hash) + ' ' + std::to_string(draw.counted) + ' ' +
                       std::to_string(lastRecordAt) + ' ' + std::to_string(end);
    for (std::size_t w = 0; w < archive::kRecordsPerDraw; ++w) {
        line += ' ' + std::to_string(draw.notNumbers[w]);
        for (const std::uint8_t n : draw.numbers[w])
            line += ',' + std::to_string(n);
    }
    return line + '\n';
}

Outcome readAll(std::string_view bytes, std::size_t bufferSize, std::size_t largestRead) {
    MemoryFile file(bytes, largestRead);
    archive::ArchiveReader reader("fuzz", bufferSize, file);
    Outcome outcome;
    try {
        while (!reader.atEnd()) {
            outcome.records.push_back(reader.readRecord());
            outcome.ends.push_back(reader.offset());
        }
    } catch (const archive::Failure& failure) {
        outcome.failedAt = failure.offset();
    }
    return outcome;
}

// The draws of the records read one by one, as DrawBlocks gives them, and its tail.
std::string expectedDraws(const Outcome& outcome) {
    std::string text;
    const std::size_t whole = outcome.records.size() / archive::kRecordsPerDraw;
    stats::DrawNumbers draw;
    dates::DrawHasher hasher;
    for (std::size_t r = 0; r < outcome.records.size(); ++r) {
        const auto w = static_cast<int>(r % archive::kRecordsPerDraw);
        if (w == 0)
            draw = stats::DrawNumbers{};
        const archive::RecordView view = archive::viewOf(outcome.records[r]);
        draw.take(w, archive::toNumbers(view, draw.numbers[static_cast<std::size_t>(w)]));
        if (r / archive::kRecordsPerDraw == whole)
            continue; // the tail's: no hash
        if (hasher.add(archive::recordIdentity(view)))
            text += drawLine(draw, hasher.drawHash(), outcome.ends[r - 1], outcome.ends[r]);
    }
    const std::size_t tail = outcome.records.size() % archive::kRecordsPerDraw;
    text += "tail " + std::to_string(tail);
    if (tail > 0)
        text += drawLine(draw, 0, 0, 0);
    if (outcome.failedAt)
        text += "failed at " + std::to_string(*outcome.failedAt);
    return text;
}

std::string drawsRead(std::string_view bytes, std::size_t largestRead) {
    MemoryFile file(bytes, largestRead);
    stats::DrawBlocks blocks("fuzz", true, stats::DrawBlocks::Ahead::Never, file);
    std::string text;
    for (std::span<const stats::ReadDraw> block; !(block = blocks.next()).empty();)
        for (const stats::ReadDraw& d : block)
            text += drawLine(d.draw, d.hash, d.lastRecordAt, d.end);
    const stats::ReadTail& tail = blocks.tail();
    text += "tail " + std::to_string(tail.records);
    if (tail.records > 0)
        text += drawLine(tail.draw, 0, 0, 0);
    if (tail.failure)
        text += "failed at " + std::to_string(tail.failure->offset());
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t smallBuffer = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Outcome small = readAll(bytes, smallBuffer, smallBuffer);
    const Outcome large = readAll(bytes, archive::ArchiveReader::kDefaultBufferSize, bytes.size());
    if (small.records != large.records || small.failedAt != large.failedAt)
        std::abort();
    const NumbersOutcome expected = numbersOf(large);
    for (const bool wide : ReaderWay::onThisMachine()) {
        const ReaderWay way(wide);
        if (readNumbers(bytes, smallBuffer) != expected ||
            readNumbers(bytes, archive::ArchiveReader::kDefaultBufferSize) != expected)
            std::abort();
    }
    const std::string draws = expectedDraws(large);
    for (const bool wide : ReaderWay::onThisMachine()) {
        const ReaderWay way(wide);
        if (drawsRead(bytes, smallBuffer) != draws || drawsRead(bytes, bytes.size()) != draws)
            std::abort();
    }
    return 0;
}
