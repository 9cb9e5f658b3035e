// Any bytes in: draws of a history or one error naming a line, never a crash, a hang or a leak,
// and the same read many lines at once as a line at a time. The draws read are ordered by day,
// each with at least one of the ten wheels, every wheel's numbers distinct lotto numbers;
// written out again as a history, they read back the same.
#include "History.h"
#include "LineByLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool distinctNumbers(const std::array<std::uint8_t, archive::kFieldsPerRecord>& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] < 1 || numbers[i] > 90)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (numbers[i] == numbers[j])
                return false;
    }
    return true;
}

std::string line(const std::string& date, std::string_view code,
                 const std::array<std::uint8_t, archive::kFieldsPerRecord>& numbers) {
    std::string text = date + "\t" + std::string(code);
    for (const std::uint8_t n : numbers)
        text += "\t" + std::to_string(n);
    return text + "\n";
}

bool same(const history::Draw& a, const history::Draw& b) {
    return a.day == b.day && a.wheels == b.wheels && a.numbers == b.numbers &&
           a.national == b.national;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // parse() reads many lines at once where it can, as the import does: the same draws, or the
    // same error, as a line at a time.
    std::string oneByOne;
    std::vector<history::Draw> single;
    try {
        single = lineByLine(text);
    } catch (const history::Error& e) {
        oneByOne = e.what();
    }
    std::vector<history::Draw> draws;
    try {
        draws = history::parse(text);
    } catch (const history::Error& e) {
        if (e.what() != oneByOne)
            std::abort();
        // The line named is one of the text's.
        std::size_t lines = 1;
        for (const char c : text)
            lines += c == '\n';
        if (e.line() < 1 || e.line() > lines)
            std::abort();
        return 0;
    }
    if (!oneByOne.empty() || single.size() != draws.size())
        std::abort();
    for (std::size_t d = 0; d < draws.size(); ++d)
        if (!same(single[d], draws[d]))
            std::abort();
    std::string again;
    for (std::size_t d = 0; d < draws.size(); ++d) {
        const history::Draw& draw = draws[d];
        if (draw.wheels == 0 || draw.wheels >= (1u << archive::kWheels) ||
            (d > 0 && !(draws[d - 1].day < draw.day)) || !dates::parseDay(draw.date()))
            std::abort();
        for (int w = 0; w < archive::kWheels; ++w) {
            const auto& numbers = draw.numbers[static_cast<std::size_t>(w)];
            if (draw.has(w) ? !distinctNumbers(numbers)
                            : numbers != std::array<std::uint8_t, archive::kFieldsPerRecord>{})
                std::abort();
            if (draw.has(w))
                again +=
                    line(draw.date(), archive::kWheelCodes[static_cast<std::size_t>(w)], numbers);
        }
        if (dates::hasNational(draw.national)) {
            if (!distinctNumbers(draw.national))
                std::abort();
            again += line(draw.date(), "RN", draw.national);
        }
    }
    const std::vector<history::Draw> back = history::parse(again);
    if (back.size() != draws.size())
        std::abort();
    for (std::size_t d = 0; d < draws.size(); ++d)
        if (!same(back[d], draws[d]))
            std::abort();
    return 0;
}
