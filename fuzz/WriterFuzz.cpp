// Any values written read back whole: the input is cut into values at each 0xFF byte, five to a
// record, and the formatted records must read back as exactly those values.
#include "ArchiveReader.h"
#include "MemoryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<archive::Record> records(1);
    int field = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            if (++field == archive::kFieldsPerRecord) {
                records.emplace_back();
                field = 0;
            }
            continue;
        }
        records.back()[field] += static_cast<char>(data[i]);
    }

    std::string bytes;
    for (const archive::Record& record : records)
        archive::appendFormattedRecord(bytes, record);

    MemoryFile file(bytes, 1 + size % 7);
    archive::ArchiveReader reader("fuzz", 1 + size % 13, file);
    for (const archive::Record& written : records) {
        if (reader.atEnd() || reader.readRecord() != written)
            std::abort();
    }
    if (!reader.atEnd())
        std::abort();
    return 0;
}
