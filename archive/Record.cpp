#include "Record.h"

#include <bit>
#include <cstring>

namespace archive {

void appendFormattedRecord(std::string& out, const Record& record) {
    appendFormattedRecord(out, viewOf(record));
}

void appendFormattedRecord(std::string& out, const RecordView& record) {
    for (int p = 0; p < kFieldsPerRecord; ++p) {
        if (p > 0)
            out += ',';
        out += '"';
        for (char c : record[p]) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

std::string formatRecord(const Record& record) {
    std::string out;
    appendFormattedRecord(out, record);
    return out;
}

std::uint64_t hashBytes(std::uint64_t seed, std::string_view bytes) {
    std::uint64_t hash = seed;
    const std::size_t words = (bytes.size() + 31) / 32 * 4;
    for (std::size_t w = 0; w < words; ++w) {
        const std::size_t at = 8 * w;
        std::uint64_t value = 0;
        if (at + 8 <= bytes.size()) {
            std::memcpy(&value, bytes.data() + at, sizeof value);
            if constexpr (std::endian::native == std::endian::big)
                value = __builtin_bswap64(value);
        } else {
            for (std::size_t i = at; i < bytes.size(); ++i)
                value |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * (i - at));
        }
        hash = hashWord(hash, value);
    }
    return hashWord(hash, bytes.size());
}

std::uint64_t recordIdentity(const RecordView& record) {
    std::string line;
    line.reserve(32);
    appendFormattedRecord(line, record);
    return hashBytes(kHashSeed, line);
}

} // namespace archive
