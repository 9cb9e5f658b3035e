#include "Statistics.h"

#include "Digits.h"

#include <algorithm>

namespace stats {
namespace {

// Every pair by its index: the tables and the rows ask for them by the thousand.
constexpr auto kPairAt = [] {
    std::array<std::pair<std::uint8_t, std::uint8_t>, kPairs> pairs{};
    for (int a = 1; a <= kNumbers; ++a)
        for (int b = a + 1; b <= kNumbers; ++b)
            pairs[static_cast<std::size_t>(pairIndex(a, b))] = {static_cast<std::uint8_t>(a),
                                                                static_cast<std::uint8_t>(b)};
    return pairs;
}();

// The longest name a row starts with.
constexpr std::size_t kLongestWheelName = [] {
    std::size_t longest = 0;
    for (int w = 0; w <= kNational; ++w)
        longest = std::max(longest, wheelName(w).size());
    return longest;
}();

} // namespace

std::pair<int, int> pairAt(int index) {
    const auto [a, b] = kPairAt[static_cast<std::size_t>(index)];
    return {a, b};
}

std::uint64_t Statistics::notNumbers() const {
    std::uint64_t values = 0;
    for (std::size_t w = 0; w < kWheels; ++w)
        values += wheels[w].notNumbers;
    return values;
}

std::optional<Place> Statistics::firstNotNumber() const {
    std::optional<Place> first;
    for (std::size_t w = 0; w < kWheels; ++w)
        if (const auto& place = wheels[w].firstNotNumber;
            place && (!first || place->draw < first->draw))
            first = place;
    return first;
}

using archive::digitsBefore;

void appendCount(std::string& out, std::uint64_t value) {
    char digits[20];
    char* const end = digits + sizeof digits;
    const char* const p = digitsBefore(end, value);
    out.append(p, static_cast<std::size_t>(end - p));
}

void appendCsvRow(std::string& out, int wheel, int a, int b, std::uint64_t frequency,
                  std::uint64_t currentDelay, std::uint64_t maxDelay, std::string_view lastDay) {
    // The row from its end back, into one buffer, appended at once: a pairs table has tens of
    // thousands of rows, and an append per field was most of its writing. A day longer than a
    // date, which no caller gives, goes on its own.
    const std::string_view day = lastDay.size() <= 10 ? lastDay : std::string_view();
    const std::string_view name = wheelName(wheel);
    char row[kLongestWheelName + 5 * 21 + 11];
    char* const end = row + sizeof row;
    char* p = end;
    *--p = '\n';
    p -= day.size();
    day.copy(p, day.size());
    for (const std::uint64_t figure : {maxDelay, currentDelay, frequency}) {
        *--p = ',';
        p = digitsBefore(p, figure);
    }
    if (b > 0) {
        *--p = ',';
        p = digitsBefore(p, static_cast<std::uint64_t>(b));
    }
    *--p = ',';
    p = digitsBefore(p, static_cast<std::uint64_t>(a));
    *--p = ',';
    p -= name.size();
    name.copy(p, name.size());
    if (day.size() == lastDay.size()) {
        out.append(p, static_cast<std::size_t>(end - p));
        return;
    }
    out.append(p, static_cast<std::size_t>(end - 1 - p));
    out += lastDay;
    out += '\n';
}

} // namespace stats
