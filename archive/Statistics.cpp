#include "Statistics.h"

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

void appendCount(std::string& out, std::uint64_t value) {
    char digits[20];
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.append(p, static_cast<std::size_t>(end - p));
}

void appendCsvRow(std::string& out, int wheel, int a, int b, std::uint64_t frequency,
                  std::uint64_t currentDelay, std::uint64_t maxDelay, std::string_view lastDay) {
    out += wheelName(wheel);
    out += ',';
    appendCount(out, static_cast<std::uint64_t>(a));
    if (b > 0) {
        out += ',';
        appendCount(out, static_cast<std::uint64_t>(b));
    }
    for (const std::uint64_t figure : {frequency, currentDelay, maxDelay}) {
        out += ',';
        appendCount(out, figure);
    }
    out += ',';
    out += lastDay;
    out += '\n';
}

} // namespace stats
