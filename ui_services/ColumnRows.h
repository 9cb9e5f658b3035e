#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The rows of one list column in one compact store: the texts (UTF-8) back to back, one length
// byte per row and one offset per block of rows. A column of millions of rows costs little more
// than its text, and appending or reading a row costs the same however many rows there are.
class ColumnRows {
public:
    void append(std::string_view text) {
        if (lengths_.size() % kBlock == 0)
            blockStarts_.push_back(text_.size());
        if (text.size() < kLong) {
            lengths_.push_back(static_cast<std::uint8_t>(text.size()));
        } else {
            lengths_.push_back(kLong);
            longLengths_.emplace_back(lengths_.size() - 1, text.size());
        }
        text_.append(text);
    }

    std::size_t size() const { return lengths_.size(); }
    bool empty() const { return lengths_.empty(); }
    std::string_view at(std::size_t row) const;

    void clear() { ColumnRows().swap(*this); }
    void swap(ColumnRows& other) noexcept {
        text_.swap(other.text_);
        lengths_.swap(other.lengths_);
        blockStarts_.swap(other.blockStarts_);
        longLengths_.swap(other.longLengths_);
    }
    // Gives back the room reserved for growth, once a bulk fill is complete.
    void shrinkToFit();
    std::size_t memoryBytes() const;

private:
    static constexpr std::size_t kBlock = 64;
    static constexpr std::uint8_t kLong = 255;

    std::size_t length(std::size_t row) const;

    std::string text_;
    std::vector<std::uint8_t> lengths_;
    std::vector<std::size_t> blockStarts_;
    // (row, length) of the rare rows of 255 bytes or more, in row order.
    std::vector<std::pair<std::size_t, std::size_t>> longLengths_;
};
