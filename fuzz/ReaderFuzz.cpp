// Any bytes in: whole records or a read failure out, never a crash, a hang or a leak. The same
// bytes read through a tiny buffer and through a large one give the same records and the same
// failure, so the refill logic cannot change what is read; read as numbers, they give the
// numbers and the identities of those records, with the same failure, in each way a reader can
// take them from their bytes.
#include "ArchiveReader.h"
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

Outcome readAll(std::string_view bytes, std::size_t bufferSize, std::size_t largestRead) {
    MemoryFile file(bytes, largestRead);
    archive::ArchiveReader reader("fuzz", bufferSize, file);
    Outcome outcome;
    try {
        while (!reader.atEnd())
            outcome.records.push_back(reader.readRecord());
    } catch (const archive::Failure& failure) {
        outcome.failedAt = failure.offset();
    }
    return outcome;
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
    return 0;
}
