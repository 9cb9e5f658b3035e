#pragma once

#include "BulkMemory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The rows of one list column in one compact store: the texts (UTF-8) back to back, one length
// byte per row and one offset per block of rows. A column of millions of rows costs little more
// than its text, and appending or reading a row costs the same however many rows there are.
class ColumnRows {
public:
    void append(std::string_view text) {
        // One predictable test keeps the usual row, short and inside a block with room, inline.
        const std::size_t row = lengths_.size();
        if (row % kBlock == 0 || text.size() >= kLong || !lengths_.hasRoom(1) ||
            !text_.hasRoom(text.size() + 2)) {
            appendRare(text);
            return;
        }
        lengths_.pushUnchecked(static_cast<std::uint8_t>(text.size()));
        if (text.size() <= 2)
            text_.appendShortUnchecked(text.data(), text.size());
        else
            text_.appendUnchecked(text.data(), text.size());
    }

    // A value and the empty row below it, as the columns show every value: the common case, a
    // short value not at the end of a block, with one test for both rows.
    void appendWithBlank(std::string_view text) {
        const std::size_t row = lengths_.size();
        const std::size_t inBlock = row % kBlock;
        if (inBlock == 0 || inBlock == kBlock - 1 || text.size() > 2 || !lengths_.hasRoom(2) ||
            !text_.hasRoom(4)) {
            append(text);
            appendBlank();
            return;
        }
        const std::size_t size = text.size();
        std::uint8_t* lengths = lengths_.claimUnchecked(2);
        lengths[0] = static_cast<std::uint8_t>(size);
        lengths[1] = 0;
        if (size != 0)
            text_.setTail(putShort(text_.tail(), text));
    }

    // Fills columns from records, each value followed by its blank row, as a load does: `next()`
    // gives the next record's N values, or null at the end; whatever it throws comes through,
    // the records before it in the columns. Where the columns write next is kept here, in
    // locals no byte written can be taken for, and most records go in with one test for all
    // columns: a long archive's load is mostly this loop.
    template <std::size_t N, typename Next>
    static void appendRecordsWithBlanks(std::array<ColumnRows, N>& columns, Next&& next);

    // An empty row, as the columns put below every value.
    void appendBlank() {
        const std::size_t row = lengths_.size();
        if (row % kBlock == 0 || !lengths_.hasRoom(1)) {
            appendRare({});
            return;
        }
        lengths_.pushUnchecked(0);
    }

    std::size_t size() const { return lengths_.size(); }
    bool empty() const { return lengths_.size() == 0; }
    std::string_view at(std::size_t row) const;
    // True when every byte of every row is below 0x80.
    bool isAscii() const;
    // Makes room for `rows` more rows holding `bytes` more text, for a bulk fill.
    void reserve(std::size_t rows, std::size_t bytes);

    void clear() { ColumnRows().swap(*this); }
    void swap(ColumnRows& other) noexcept {
        text_.swap(other.text_);
        lengths_.swap(other.lengths_);
        blockStarts_.swap(other.blockStarts_);
        longLengths_.swap(other.longLengths_);
    }
    // Gives back the room reserved for growth, once a bulk fill is complete, where it is much,
    // keeping room for `rows` more rows of `bytes` more text.
    void shrinkToFit(std::size_t rows = 0, std::size_t bytes = 0);
    std::size_t memoryBytes() const;

private:
    // A growable array of plain values whose appends stay inline: a column is filled a row at a
    // time, millions of times, with one or two bytes each.
    template <typename T> class Array {
    public:
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_; }
        const T& operator[](std::size_t i) const { return data_[i]; }
        const T* data() const { return data_.get(); }
        bool hasRoom(std::size_t count) const { return capacity_ - size_ >= count; }
        void pushUnchecked(const T& value) { data_[size_++] = value; }
        // Where the next value goes, and the values up to `end` counted in, for a caller that
        // writes them itself (within the capacity).
        T* tail() { return data_.get() + size_; }
        void setTail(T* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
        // Counts `count` more values and gives where they go, for the caller to write.
        T* claimUnchecked(std::size_t count) {
            T* out = data_.get() + size_;
            size_ += count;
            return out;
        }
        void appendUnchecked(const T* __restrict values, std::size_t count) {
            T* __restrict out = data_.get() + size_;
            size_ += count;
            for (std::size_t i = 0; i < count; ++i)
                out[i] = values[i];
        }
        // Up to two values, with room for two: both slots are written whatever the count, so
        // that the one- and two-digit numbers a column mostly holds cost no guess at their length.
        void appendShortUnchecked(const T* values, std::size_t count) {
            static const T none{};
            const T* first = count > 0 ? values : &none;
            const T* second = count > 1 ? values + 1 : &none;
            T* out = data_.get() + size_;
            out[0] = *first;
            out[1] = *second;
            size_ += count;
        }
        void push_back(const T& value) {
            if (!hasRoom(1))
                grow(size_ + 1);
            pushUnchecked(value);
        }
        void append(const T* values, std::size_t count) {
            if (!hasRoom(count))
                grow(size_ + count);
            appendUnchecked(values, count);
        }
        void reserve(std::size_t wanted) {
            if (wanted > capacity_)
                reallocate(wanted);
        }
        // Copying a large array to save a little room costs more than the room is worth.
        void shrinkToFit(std::size_t headroom) {
            if (capacity_ - size_ > size_ / 2 + headroom)
                reallocate(size_ + headroom);
            else if (capacity_ - size_ < headroom)
                reallocate(size_ + headroom);
        }
        void swap(Array& other) noexcept {
            data_.swap(other.data_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }

    private:
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        struct Release {
            std::size_t capacity; // in values; a value-initialised Release has 0
            void operator()(T* data) const noexcept { bulk::release(data, capacity * sizeof(T)); }
        };

        void grow(std::size_t wanted) { reallocate(std::max(wanted, capacity_ * 2 + 16)); }
        void reallocate(std::size_t capacity) {
            std::unique_ptr<T[], Release> data(
                capacity ? static_cast<T*>(bulk::allocate(capacity * sizeof(T))) : nullptr,
                Release{capacity});
            std::copy(data_.get(), data_.get() + size_, data.get());
            data_ = std::move(data);
            capacity_ = capacity;
        }

        std::unique_ptr<T[], Release> data_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    static constexpr std::size_t kBlock = 64;
    static constexpr std::uint8_t kLong = 255;

    std::size_t length(std::size_t row) const;
    void appendRare(std::string_view text);
    // Writes a value of one or two bytes at `out`, where there is room for two, and gives where
    // the next goes. Both bytes whatever the length, the second zero for one digit: no guess at
    // one digit or two, which mix in every column. Read before writing: a byte written might be
    // any of these as far as the compiler knows.
    static char* putShort(char* out, std::string_view text) {
        const std::size_t size = text.size();
        const char first = text[0];
        const char second = static_cast<char>(text[size - 1] & -static_cast<int>(size >> 1));
        out[0] = first;
        out[1] = second;
        return out + size;
    }

    Array<char> text_;
    Array<std::uint8_t> lengths_;
    Array<std::size_t> blockStarts_;
    // (row, length) of the rare rows of 255 bytes or more, in row order.
    std::vector<std::pair<std::size_t, std::size_t>> longLengths_;
};

template <std::size_t N, typename Next>
void ColumnRows::appendRecordsWithBlanks(std::array<ColumnRows, N>& columns, Next&& next) {
    // Each column by a constant index, so that where the columns write next can stay in
    // registers through the loop.
    const auto eachColumn = [](auto&& f) {
        [&]<std::size_t... P>(std::index_sequence<P...>) {
            (f(std::integral_constant<std::size_t, P>{}), ...);
        }
        (std::make_index_sequence<N>{});
    };
    struct Place {
        std::uint8_t* lengths;
        char* text;
    };
    std::array<Place, N> places;
    // Records that can go in with no test but their values' lengths: none may start or end a
    // block, or need room the columns have not got (two bytes of text written per value).
    std::size_t quickRecords = 0;
    const auto take = [&] {
        quickRecords = SIZE_MAX;
        eachColumn([&](auto p) {
            ColumnRows& c = columns[p];
            const std::size_t row = c.lengths_.size();
            places[p] = {c.lengths_.tail(), c.text_.tail()};
            // The next block's rows go to memory not yet in the cache, often never touched:
            // asking for it now keeps the writes of this block from waiting for it.
            for (int ahead = 1; ahead <= 2; ++ahead) {
                __builtin_prefetch(places[p].lengths + 64 * ahead, 1);
                __builtin_prefetch(places[p].text + 64 * ahead, 1);
            }
            const std::size_t inBlock = row % kBlock;
            std::size_t pairs = inBlock == 0 || inBlock % 2 != 0 ? 0 : (kBlock - inBlock) / 2;
            pairs = std::min(pairs, (c.lengths_.capacity() - row) / 2);
            const std::size_t textRoom = c.text_.capacity() - c.text_.size();
            pairs = std::min(pairs, textRoom < 2 ? 0 : (textRoom - 2) / 2);
            quickRecords = std::min(quickRecords, pairs);
        });
    };
    const auto give = [&] {
        eachColumn([&](auto p) {
            columns[p].lengths_.setTail(places[p].lengths);
            columns[p].text_.setTail(places[p].text);
        });
    };
    take();
    try {
        while (const auto* record = next()) {
            bool slow = quickRecords == 0;
            eachColumn([&](auto p) { slow |= (*record)[p].size() > 2; });
            if (slow) {
                // A long value, or the end of a block or of the room: the record the slow way.
                give();
                for (std::size_t p = 0; p < N; ++p)
                    columns[p].appendWithBlank((*record)[p]);
                take();
                continue;
            }
            --quickRecords;
            eachColumn([&](auto p) {
                const std::string_view value = (*record)[p];
                const std::size_t size = value.size();
                Place& at = places[p];
                // The value's length and the blank row's zero in one store.
                const std::uint8_t pair[2] = {static_cast<std::uint8_t>(size), 0};
                std::memcpy(at.lengths, pair, sizeof pair);
                at.lengths += 2;
                if (size != 0)
                    at.text = putShort(at.text, value);
            });
        }
    } catch (...) {
        give();
        throw;
    }
    give();
}
