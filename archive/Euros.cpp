#include "Euros.h"

#include <algorithm>

namespace money {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isDigit);
}

void trimBlanks(std::string_view& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
}

// A first group of thousands: one to three digits, not led by a zero.
bool firstGroup(std::string_view digits) {
    return !digits.empty() && digits.size() <= 3 && digits[0] != '0' && allDigits(digits);
}

// Whole euros, plain digits or in groups of three between points; nothing for any other form.
// Past `most` it stops counting: any more is too much anyway.
std::optional<std::int64_t> wholeEuros(std::string_view text, std::int64_t most) {
    if (text.find('.') != std::string_view::npos) {
        const std::size_t first = text.find('.');
        if (!firstGroup(text.substr(0, first)))
            return std::nullopt;
        for (std::size_t at = first; at < text.size(); at += 4)
            if (text[at] != '.' || text.size() - at < 4 || !allDigits(text.substr(at + 1, 3)))
                return std::nullopt;
    } else if (!allDigits(text)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text)
        if (c != '.')
            value = std::min(value * 10 + (c - '0'), most + 1);
    return value;
}

} // namespace

Typed typedEuros(std::string_view text, std::int64_t mostCents) {
    trimBlanks(text);
    constexpr std::string_view kEuroSign = "\xE2\x82\xAC";
    if (text.size() >= kEuroSign.size() &&
        text.substr(text.size() - kEuroSign.size()) == kEuroSign) {
        text.remove_suffix(kEuroSign.size());
        trimBlanks(text);
    }
    if (text.empty())
        return {0, Fault::Empty};
    if (!std::all_of(text.begin(), text.end(),
                     [](char c) { return isDigit(c) || c == '.' || c == ','; }))
        return {0, Fault::NotAmount};

    // Where the decimals start, if anywhere.
    std::optional<std::size_t> separator;
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
        // Three digits after a comma that follows a first group: thousands in English.
        const std::string_view after = text.substr(comma + 1);
        if (firstGroup(text.substr(0, comma)) && after.size() >= 3 &&
            allDigits(after.substr(0, 3)) &&
            (after.size() == 3 || after[3] == '.' || after[3] == ','))
            return {0, Fault::Ambiguous};
        separator = comma;
    } else if (const std::size_t point = text.find('.');
               point != std::string_view::npos && point == text.rfind('.')) {
        // One point is thousands only before three digits after a first group of thousands.
        if (!(text.size() - point - 1 == 3 && firstGroup(text.substr(0, point))))
            separator = point;
    }

    const std::string_view whole = separator ? text.substr(0, *separator) : text;
    const std::string_view decimals = separator ? text.substr(*separator + 1) : std::string_view();
    if (separator) {
        if (decimals.empty() || !allDigits(decimals))
            return {0, Fault::NotAmount};
        if (decimals.size() > 2)
            return {0, Fault::Decimals};
    }
    std::int64_t euros = 0;
    if (!whole.empty() || !separator) {
        const std::optional<std::int64_t> read = wholeEuros(whole, mostCents / 100);
        if (!read)
            return {0, Fault::NotAmount};
        euros = *read;
    }
    std::int64_t cents = euros * 100;
    if (!decimals.empty())
        cents += (decimals[0] - '0') * 10 + (decimals.size() == 2 ? decimals[1] - '0' : 0);
    if (cents == 0)
        return {0, Fault::Zero};
    if (cents > mostCents)
        return {0, Fault::TooLarge};
    return {cents, std::nullopt};
}

} // namespace money
