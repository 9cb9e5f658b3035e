#include "ColumnRows.h"

#include <algorithm>
#include <cstring>

std::size_t ColumnRows::length(std::size_t row) const {
    const std::uint8_t length = lengths_[row];
    if (length != kLong)
        return length;
    const auto found = std::lower_bound(longLengths_.begin(), longLengths_.end(),
                                        std::make_pair(row, std::size_t{0}));
    return found->second;
}

std::string_view ColumnRows::at(std::size_t row) const {
    std::size_t offset = blockStarts_[row / kBlock];
    for (std::size_t r = row - row % kBlock; r < row; ++r)
        offset += length(r);
    return std::string_view(text_.data() + offset, length(row));
}

void ColumnRows::appendRare(std::string_view text) {
    const std::size_t row = lengths_.size();
    if (row % kBlock == 0)
        blockStarts_.push_back(text_.size());
    if (text.size() < kLong) {
        lengths_.push_back(static_cast<std::uint8_t>(text.size()));
    } else {
        lengths_.push_back(kLong);
        longLengths_.emplace_back(row, text.size());
    }
    text_.append(text.data(), text.size());
}

bool ColumnRows::isAscii() const {
    // One pass over the whole text, a word at a time.
    const char* bytes = text_.data();
    const std::size_t size = text_.size();
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        any |= word;
    }
    for (; i < size; ++i)
        any |= static_cast<unsigned char>(bytes[i]);
    return (any & 0x8080808080808080ULL) == 0;
}

void ColumnRows::reserve(std::size_t rows, std::size_t bytes) {
    lengths_.reserve(lengths_.size() + rows);
    blockStarts_.reserve(blockStarts_.size() + rows / kBlock + 1);
    text_.reserve(text_.size() + bytes);
}

void ColumnRows::shrinkToFit(std::size_t rows, std::size_t bytes) {
    text_.shrinkToFit(bytes);
    lengths_.shrinkToFit(rows);
    blockStarts_.shrinkToFit(rows / kBlock + 1);
}

std::size_t ColumnRows::memoryBytes() const {
    return text_.capacity() + lengths_.capacity() + blockStarts_.capacity() * sizeof(std::size_t) +
           longLengths_.capacity() * sizeof(longLengths_[0]);
}
