#include "History.h"

#include "Number.h"

#include <algorithm>

namespace history {
namespace {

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
    return dates::parseDay(text).has_value();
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
    if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (text.empty()) {
        if (blankLine_ == 0)
            blankLine_ = number;
        return std::nullopt;
    }
    if (blankLine_ != 0)
        throw Error(blankLine_, "a blank line among the draws (only the last lines may be blank)");

    std::array<std::string_view, 7> fields;
    std::size_t count = 0;
    if (!text.empty() && text.back() == '\t')
        throw Error(number, "a tab after the last field");
    if (!splitTabs(text, fields, count))
        throw Error(number, "expected 7 tab-separated fields, found more");
    if (count != 7)
        throw Error(number, "expected 7 tab-separated fields, found " + std::to_string(count) +
                                (count == 1 && text.find(' ') != std::string_view::npos
                                     ? " (separated by blanks, not tabs?)"
                                     : ""));
    const std::optional<dates::Day> day = dates::parseDay(fields[0]);
    if (!day)
        throw Error(number, "bad date " + excerpt(fields[0]));
    const std::string_view code = fields[1];
    const auto wheel = std::find(kWheelCodes.begin(), kWheelCodes.end(), code);
    const bool national = code == "RN";
    if (wheel == kWheelCodes.end() && !national)
        throw Error(number, "unknown wheel " + excerpt(code));
    std::array<std::uint8_t, archive::kFieldsPerRecord> values{};
    for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
        const auto value = archive::lottoNumber(fields[2 + p]);
        if (!value)
            throw Error(number, "bad number " + excerpt(fields[2 + p]));
        if (std::find(values.begin(), values.begin() + p, *value) != values.begin() + p)
            throw Error(number, "number " + std::to_string(*value) + " twice on one wheel");
        values[p] = static_cast<std::uint8_t>(*value);
    }

    std::optional<Draw> finished;
    if (!current_ || current_->day != *day) {
        if (current_ && *day < current_->day)
            throw Error(number, "date out of order");
        finished = close();
        current_ = Draw{*day, 0, {}, {}};
        currentFirstLine_ = number;
        currentHasNational_ = false;
    }
    if (national) {
        if (currentHasNational_)
            throw Error(number, "wheel RN twice in one draw");
        currentHasNational_ = true;
        current_->national = values;
        return finished;
    }
    const int w = static_cast<int>(wheel - kWheelCodes.begin());
    if (current_->has(w))
        throw Error(number, "wheel " + std::string(code) + " twice in one draw");
    current_->wheels |= static_cast<std::uint16_t>(1u << w);
    current_->numbers[static_cast<std::size_t>(w)] = values;
    return finished;
}

std::optional<Draw> DrawParser::close() {
    if (!current_)
        return std::nullopt;
    Draw draw = *current_;
    current_.reset();
    // A draw of the national wheel alone would become ten empty records.
    if (draw.wheels == 0)
        throw Error(currentFirstLine_,
                    "the draw of " + draw.date() + " has none of the ten wheels");
    if (since_.ymd != 0 && draw.day < since_)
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
    for (int w = 0; w < kWheels; ++w) {
        archive::Record record;
        if (draw.has(w))
            for (int p = 0; p < archive::kFieldsPerRecord; ++p)
                record[p] = std::to_string(draw.numbers[static_cast<std::size_t>(w)][p]);
        records.push_back(std::move(record));
    }
}

void appendRecordBytes(std::string& out, const Draw& draw) {
    for (int w = 0; w < kWheels; ++w) {
        for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
            out += p == 0 ? "\"" : ",\"";
            if (draw.has(w)) {
                const unsigned n = draw.numbers[static_cast<std::size_t>(w)][p];
                if (n >= 10)
                    out += static_cast<char>('0' + n / 10);
                out += static_cast<char>('0' + n % 10);
            }
            out += '"';
        }
        out += "\r\n";
    }
}

std::vector<archive::Record> toRecords(const std::vector<Draw>& draws) {
    std::vector<archive::Record> records;
    records.reserve(draws.size() * kWheels);
    for (const Draw& draw : draws)
        appendRecords(records, draw);
    return records;
}

} // namespace history
