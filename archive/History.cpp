#include "History.h"

#include <algorithm>

namespace history {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNumber1to90(std::string_view text) {
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), isDigit) ||
        text[0] == '0')
        return false;
    const int value = std::stoi(std::string(text));
    return value >= 1 && value <= 90;
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

} // namespace

bool isDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '/' || text[7] != '/')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(text[i]))
            return false;
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::vector<Draw> parse(std::string_view text, std::string_view since) {
    std::vector<Draw> draws;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        const std::vector<std::string_view> fields = splitTabs(line);
        if (fields.size() != 7)
            throw Error(lineNumber,
                        "expected 7 tab-separated fields, found " + std::to_string(fields.size()));
        if (!isDate(fields[0]))
            throw Error(lineNumber, "bad date '" + std::string(fields[0]) + "'");
        const std::string_view code = fields[1];
        const auto wheel = std::find(kWheelCodes.begin(), kWheelCodes.end(), code);
        if (wheel == kWheelCodes.end() && code != "RN")
            throw Error(lineNumber, "unknown wheel '" + std::string(code) + "'");
        archive::Record numbers;
        for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
            if (!isNumber1to90(fields[2 + p]))
                throw Error(lineNumber, "bad number '" + std::string(fields[2 + p]) + "'");
            numbers[p] = std::string(fields[2 + p]);
        }

        if (draws.empty() || draws.back().date != fields[0]) {
            if (!draws.empty() && fields[0] < draws.back().date)
                throw Error(lineNumber, "date out of order");
            draws.push_back(Draw{std::string(fields[0]), {}});
        }
        if (code == "RN")
            continue;
        auto& slot = draws.back().wheels[static_cast<std::size_t>(wheel - kWheelCodes.begin())];
        if (slot)
            throw Error(lineNumber, "wheel " + std::string(code) + " twice in one draw");
        slot = std::move(numbers);
    }
    if (!since.empty())
        draws.erase(std::remove_if(draws.begin(), draws.end(),
                                   [&](const Draw& d) { return d.date < since; }),
                    draws.end());
    return draws;
}

std::vector<archive::Record> toRecords(const std::vector<Draw>& draws) {
    std::vector<archive::Record> records;
    records.reserve(draws.size() * kWheels);
    for (const Draw& draw : draws)
        for (const auto& wheel : draw.wheels)
            records.push_back(wheel ? *wheel : archive::Record{});
    return records;
}

} // namespace history
