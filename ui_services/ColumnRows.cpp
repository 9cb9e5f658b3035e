#include "ColumnRows.h"

#include <algorithm>

std::size_t ColumnRows::length(std::size_t row) const {
    const std::uint8_t length = lengths_[row];
    if (length != kLong)
        return length;
    const auto found =
        std::lower_bound(longLengths_.begin(), longLengths_.end(), std::make_pair(row, std::size_t{0}));
    return found->second;
}

std::string_view ColumnRows::at(std::size_t row) const {
    std::size_t offset = blockStarts_[row / kBlock];
    for (std::size_t r = row - row % kBlock; r < row; ++r)
        offset += length(r);
    return std::string_view(text_).substr(offset, length(row));
}

void ColumnRows::shrinkToFit() {
    text_.shrink_to_fit();
    lengths_.shrink_to_fit();
    blockStarts_.shrink_to_fit();
    longLengths_.shrink_to_fit();
}

std::size_t ColumnRows::memoryBytes() const {
    return text_.capacity() + lengths_.capacity() + blockStarts_.capacity() * sizeof(std::size_t) +
           longLengths_.capacity() * sizeof(longLengths_[0]);
}
