#include "Groups.h"

#include "Number.h"
#include "Tally.h"

#include <algorithm>

namespace groups {

namespace {

// Numbers 1 to 90 as bits, for a group and for a wheel's values in a draw.
struct Mask {
    std::uint64_t low = 0, high = 0;
    void set(int n) { (n < 64 ? low : high) |= std::uint64_t{1} << (n % 64); }
    bool meets(const Mask& other) const {
        return (low & other.low) != 0 || (high & other.high) != 0;
    }
};

template <std::size_t N> Mask maskOf(const std::array<std::uint8_t, N>& values) {
    Mask m;
    for (const std::uint8_t v : values)
        if (v != 0) // a value that is not a number
            m.set(v);
    return m;
}

int figureOf(int n) {
    while (n > 9)
        n = n / 10 + n % 10;
    return n;
}

} // namespace

std::vector<Group> family(Family f) {
    std::vector<Group> groups;
    switch (f) {
    case Family::Cadenze:
        for (int digit = 0; digit <= 9; ++digit) {
            Group g{"cadenza " + std::to_string(digit), {}};
            for (int n = digit == 0 ? 10 : digit; n <= stats::kNumbers; n += 10)
                g.numbers.push_back(n);
            groups.push_back(std::move(g));
        }
        break;
    case Family::Decine:
        for (int first = 1; first <= stats::kNumbers; first += 10) {
            Group g{"decina " + std::to_string(first) + "-" + std::to_string(first + 9), {}};
            for (int n = first; n <= first + 9; ++n)
                g.numbers.push_back(n);
            groups.push_back(std::move(g));
        }
        break;
    case Family::Figure:
        for (int figure = 1; figure <= 9; ++figure) {
            Group g{"figura " + std::to_string(figure), {}};
            for (int n = 1; n <= stats::kNumbers; ++n)
                if (figureOf(n) == figure)
                    g.numbers.push_back(n);
            groups.push_back(std::move(g));
        }
        break;
    case Family::Gemelli: {
        Group g{"gemelli", {}};
        for (int n = 11; n <= 88; n += 11)
            g.numbers.push_back(n);
        groups.push_back(std::move(g));
        break;
    }
    }
    return groups;
}

std::optional<Family> familyNamed(std::string_view name) {
    for (std::size_t i = 0; i < kFamilyNames.size(); ++i)
        if (kFamilyNames[i] == name)
            return static_cast<Family>(i);
    return std::nullopt;
}

Parsed parseSet(std::string_view text) {
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return {std::nullopt, Fault{Fault::Kind::Empty, {}, 0}};
    Group g;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        start = comma + 1;
        const std::optional<int> n = archive::lottoNumber(item);
        if (!n)
            return {std::nullopt, Fault{Fault::Kind::NotANumber, std::string(item), 0}};
        if (std::find(g.numbers.begin(), g.numbers.end(), *n) != g.numbers.end())
            return {std::nullopt, Fault{Fault::Kind::NumberTwice, {}, *n}};
        // Appended apart: GCC 12 takes a concatenation here for an overlapping copy.
        if (!g.numbers.empty())
            g.name += '-';
        g.name += std::to_string(*n);
        g.numbers.push_back(*n);
    }
    return {std::move(g), std::nullopt};
}

Figures figures(const std::vector<Group>& groups, const stats::DrawLog& log,
                const dates::DrawDates& dates, const std::vector<std::uint64_t>& draws) {
    std::vector<Mask> masks;
    for (const Group& g : groups) {
        Mask m;
        for (const int n : g.numbers)
            m.set(n);
        masks.push_back(m);
    }
    std::vector<std::array<stats::Tally, kFigureWheels>> tallies(groups.size());
    std::array<std::uint64_t, kFigureWheels> counted{};
    for (const std::uint64_t d : draws) {
        const stats::DrawNumbers* draw = log.draw(d);
        if (!draw)
            continue;
        std::array<Mask, stats::kWheels> wheels;
        for (int w = 0; w < stats::kWheels; ++w)
            if (draw->counted & (1u << w)) {
                wheels[static_cast<std::size_t>(w)] =
                    maskOf(draw->numbers[static_cast<std::size_t>(w)]);
                ++counted[static_cast<std::size_t>(w)];
            }
        if (draw->counted != 0)
            ++counted[stats::kAllWheels];
        const std::optional<dates::National> national = dates.national(d);
        const bool hasNational = national && dates::hasNational(*national);
        Mask nationalMask;
        if (hasNational) {
            nationalMask = maskOf(*national);
            ++counted[kNational];
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            auto& t = tallies[g];
            for (std::size_t w = 0; w < stats::kWheels; ++w)
                if (masks[g].meets(wheels[w])) {
                    t[w].out(counted[w], d);
                    t[stats::kAllWheels].out(counted[stats::kAllWheels], d);
                }
            if (hasNational && masks[g].meets(nationalMask))
                t[kNational].out(counted[kNational], d);
        }
    }
    Figures result;
    result.draws = counted;
    result.groups.resize(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t w = 0; w < kFigureWheels; ++w)
            result.groups[g][w] = tallies[g][w].figures(counted[w]);
    return result;
}

} // namespace groups
