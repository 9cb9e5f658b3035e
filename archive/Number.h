#pragma once

#include "Record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace archive {

// The one rule for what a lotto number is, for every reader of draws: blanks around it aside,
// decimal digits (leading zeros allowed) of a value from 1 to 90.
inline std::optional<int> lottoNumber(std::string_view text) {
    // One or two bare digits, as nearly every value is, need no trimming.
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10u; };
    if (text.size() == 2 && digit(text[0]) && digit(text[1])) {
        const int value = (text[0] - '0') * 10 + (text[1] - '0');
        return value >= 1 && value <= 90 ? std::optional<int>(value) : std::nullopt;
    }
    if (text.size() == 1 && digit(text[0]) && text[0] != '0')
        return text[0] - '0';
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 90)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return value;
}

// A record's values as numbers, 0 for each that is not one.
struct RecordNumbers {
    unsigned notNumbers = 0; // values that are not numbers
    bool empty = false;      // every value empty
};
inline RecordNumbers toNumbers(const RecordView& record,
                               std::array<std::uint8_t, kFieldsPerRecord>& numbers) {
    std::size_t lengths = 0;
    RecordNumbers read;
    // Written out, which GCC does not do by itself at -O2: a few hundredths of the figures.
#pragma GCC unroll 5
    for (std::size_t f = 0; f < numbers.size(); ++f) {
        const int n = lottoNumber(record[f]).value_or(0);
        numbers[f] = static_cast<std::uint8_t>(n);
        read.notNumbers += n == 0;
        lengths |= record[f].size();
    }
    read.empty = lengths == 0;
    return read;
}

} // namespace archive
