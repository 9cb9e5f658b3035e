// Any bytes in: whole records or a read failure out, never a crash, a hang or a leak. The same
// bytes read through a tiny buffer and through a large one give the same records and the same
// failure, so the refill logic cannot change what is read.
#include "ArchiveReader.h"
#include "MemoryFile.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Outcome {
    std::vector<archive::Record> records;
    std::optional<std::uint64_t> failedAt;
};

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
    return 0;
}
