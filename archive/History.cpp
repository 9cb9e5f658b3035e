#include "History.h"

#include "Number.h"

#include <algorithm>

namespace history {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int twoDigits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Splits at tabs into `fields`; false when there are more than it holds.
template <std::size_t N>
bool splitTabs(std::string_view line, std::array<std::string_view, N>& fields, std::size_t& count) {
    count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (count == N)
            return false;
        fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (tab == std::string_view::npos)
            return true;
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
    const int year = twoDigits(text, 0) * 100 + twoDigits(text, 2);
    const int month = twoDigits(text, 5);
    const int day = twoDigits(text, 8);
    if (month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string excerpt(std::string_view text) {
    constexpr std::size_t kShown = 24;
    std::string shown(text.substr(0, kShown));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            c = '?';
    return "'" + shown + (text.size() > kShown ? "...'" : "'");
}

std::optional<Draw> DrawParser::line(std::string_view text) {
    const std::size_t number = ++lines_;
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);

    std::array<std::string_view, 7> fields;
    std::size_t count = 0;
    if (!splitTabs(text, fields, count) || count != 7)
        throw Error(number, "expected 7 tab-separated fields, found " +
                                (count > 7 ? std::string("more") : std::to_string(count)));
    const std::string_view date = fields[0];
    if (!isDate(date))
        throw Error(number, "bad date " + excerpt(date));
    const std::string_view code = fields[1];
    const auto wheel = std::find(kWheelCodes.begin(), kWheelCodes.end(), code);
    const bool national = code == "RN";
    if (wheel == kWheelCodes.end() && !national)
        throw Error(number, "unknown wheel " + excerpt(code));
    archive::Record numbers;
    std::array<int, archive::kFieldsPerRecord> values{};
    for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
        const auto value = archive::lottoNumber(fields[2 + p]);
        if (!value)
            throw Error(number, "bad number " + excerpt(fields[2 + p]));
        if (std::find(values.begin(), values.begin() + p, *value) != values.begin() + p)
            throw Error(number, "number " + std::to_string(*value) + " twice on one wheel");
        values[p] = *value;
        numbers[p] = std::to_string(*value);
    }

    std::optional<Draw> finished;
    if (!current_ || current_->date != date) {
        if (current_ && date < current_->date)
            throw Error(number, "date out of order");
        finished = close();
        current_ = Draw{std::string(date), {}};
        currentFirstLine_ = number;
        currentHasNational_ = false;
    }
    if (national) {
        if (currentHasNational_)
            throw Error(number, "wheel RN twice in one draw");
        currentHasNational_ = true;
        return finished;
    }
    auto& slot = current_->wheels[static_cast<std::size_t>(wheel - kWheelCodes.begin())];
    if (slot)
        throw Error(number, "wheel " + std::string(code) + " twice in one draw");
    slot = std::move(numbers);
    return finished;
}

std::optional<Draw> DrawParser::close() {
    if (!current_)
        return std::nullopt;
    Draw draw = std::move(*current_);
    current_.reset();
    // A draw of the national wheel alone would become ten empty records.
    if (std::none_of(draw.wheels.begin(), draw.wheels.end(),
                     [](const auto& w) { return w.has_value(); }))
        throw Error(currentFirstLine_, "the draw of " + draw.date + " has none of the ten wheels");
    if (!since_.empty() && draw.date < since_)
        return std::nullopt;
    return draw;
}

std::optional<Draw> DrawParser::finish() {
    return close();
}

std::vector<Draw> parse(std::string_view text, std::string_view since) {
    std::vector<Draw> draws;
    DrawParser parser(since);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (auto draw = parser.line(text.substr(start, end - start)))
            draws.push_back(std::move(*draw));
        start = end + 1;
    }
    if (auto draw = parser.finish())
        draws.push_back(std::move(*draw));
    return draws;
}

void appendRecords(std::vector<archive::Record>& records, const Draw& draw) {
    for (const auto& wheel : draw.wheels)
        records.push_back(wheel ? *wheel : archive::Record{});
}

std::vector<archive::Record> toRecords(const std::vector<Draw>& draws) {
    std::vector<archive::Record> records;
    records.reserve(draws.size() * kWheels);
    for (const Draw& draw : draws)
        appendRecords(records, draw);
    return records;
}

} // namespace history
