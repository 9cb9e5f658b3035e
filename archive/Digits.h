#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// Numbers written as decimal digits, two at a time: the figures' tables write tens of thousands
// of rows, and a division per digit was most of their writing.
namespace archive {

inline constexpr std::array<char, 200> kTwoDigits = [] {
    std::array<char, 200> digits{};
    for (std::size_t n = 0; n < 100; ++n) {
        digits[2 * n] = static_cast<char>('0' + n / 10);
        digits[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return digits;
}();

// The two digits of `value` (below 100) at `at`.
inline void putTwoDigits(char* at, unsigned value) {
    std::memcpy(at, kTwoDigits.data() + 2 * value, 2);
}

// `value`'s digits, written back from `end`, which has room for 20 before it; where they start.
inline char* digitsBefore(char* end, std::uint64_t value) {
    while (value >= 100) {
        end -= 2;
        putTwoDigits(end, static_cast<unsigned>(value % 100));
        value /= 100;
    }
    if (value >= 10) {
        end -= 2;
        putTwoDigits(end, static_cast<unsigned>(value));
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

} // namespace archive
