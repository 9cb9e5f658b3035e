#pragma once

#include <optional>
#include <string_view>

namespace archive {

// The one rule for what a lotto number is, for every reader of draws: blanks around it aside,
// decimal digits (leading zeros allowed) of a value from 1 to 90.
inline std::optional<int> lottoNumber(std::string_view text) {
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

} // namespace archive
