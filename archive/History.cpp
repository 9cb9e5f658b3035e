#include "History.h"

#include "Number.h"

#include <algorithm>
#include <cstring>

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

// The wheel of a code's two capital letters, from kWheelCodes: 0 to 9, kNational for RN,
// kNoWheel for any other.
constexpr int kNational = -1, kNoWheel = -2;
constexpr std::array<std::int8_t, 26 * 26> kWheelOfCode = [] {
    std::array<std::int8_t, 26 * 26> table{};
    table.fill(kNoWheel);
    const auto at = [](std::string_view code) {
        return static_cast<std::size_t>((code[0] - 'A') * 26 + (code[1] - 'A'));
    };
    for (int w = 0; w < kWheels; ++w)
        table[at(kWheelCodes[static_cast<std::size_t>(w)])] = static_cast<std::int8_t>(w);
    table[at("RN")] = kNational;
    return table;
}();

// A line as the official file writes it, "YYYY/MM/DD<TAB>CC<TAB>n<TAB>n<TAB>n<TAB>n<TAB>n" with
// numbers of one or two digits, from `at`, read at a few nanoseconds a line: where its last
// number ends, which the caller sees is the line's end. Anything else, right or wrong, is left
// to the parser of every field, which names what is wrong (nullptr). At least 14 bytes up to
// `end`, which may lie past the line's end.
const char* DrawParser::quickLine(const char* at, const char* end, dates::Day& day, int& wheel,
                                  std::array<std::uint8_t, archive::kFieldsPerRecord>& values) {
    if (at[10] != '\t' || at[13] != '\t')
        return nullptr;
    // The date of the draw being read, as its first line wrote it, is most often this one's.
    if (current_ && std::memcmp(at, currentDay_.data(), currentDay_.size()) == 0) {
        day = current_->day;
    } else {
        const std::optional<dates::Day> parsed = dates::parseDay(std::string_view(at, 10));
        if (!parsed)
            return nullptr;
        day = *parsed;
    }
    const auto letter = [](char c) { return static_cast<unsigned>(c - 'A'); };
    const unsigned first = letter(at[11]), second = letter(at[12]);
    if (first >= 26 || second >= 26)
        return nullptr;
    wheel = kWheelOfCode[first * 26 + second];
    if (wheel == kNoWheel)
        return nullptr;
    at += 14;
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
    std::uint64_t seen[2] = {0, 0}; // the numbers so far, a bit each
    for (std::size_t p = 0; p < values.size(); ++p) {
        if (at == end)
            return nullptr;
        unsigned value = digit(*at++);
        if (value > 9)
            return nullptr;
        if (at != end && digit(*at) <= 9)
            value = value * 10 + digit(*at++);
        const bool last = p + 1 == values.size();
        if (value < 1 || value > 90 || (!last && (at == end || *at++ != '\t')))
            return nullptr;
        const std::uint64_t bit = std::uint64_t{1} << (value & 63);
        if (seen[value >> 6] & bit)
            return nullptr;
        seen[value >> 6] |= bit;
        values[p] = static_cast<std::uint8_t>(value);
    }
    return at;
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

    dates::Day day;
    int w = kNational;
    std::array<std::uint8_t, archive::kFieldsPerRecord> values{};
    if (text.size() < 14 || quickLine(text.data(), text.data() + text.size(), day, w, values) !=
                                text.data() + text.size()) {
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
        const std::optional<dates::Day> parsed = dates::parseDay(fields[0]);
        if (!parsed)
            throw Error(number, "bad date " + excerpt(fields[0]));
        day = *parsed;
        const std::string_view code = fields[1];
        const auto wheel = std::find(kWheelCodes.begin(), kWheelCodes.end(), code);
        if (wheel == kWheelCodes.end() && code != "RN")
            throw Error(number, "unknown wheel " + excerpt(code));
        w = wheel == kWheelCodes.end() ? -1 : static_cast<int>(wheel - kWheelCodes.begin());
        for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
            const auto value = archive::lottoNumber(fields[2 + p]);
            if (!value)
                throw Error(number, "bad number " + excerpt(fields[2 + p]));
            if (std::find(values.begin(), values.begin() + p, *value) != values.begin() + p)
                throw Error(number, "number " + std::to_string(*value) + " twice on one wheel");
            values[p] = static_cast<std::uint8_t>(*value);
        }
    }

    return accept(number, text, day, w, values);
}

std::size_t DrawParser::lines(std::string_view text, std::optional<Draw>& finished) {
    // The first line may begin with a byte-order mark, and after a blank one any other is an
    // error: both line()'s to say.
    if (lines_ == 0 || blankLine_ != 0)
        return 0;
    // The longest line taken here, with its CR and LF: nothing is read past the text's end.
    constexpr std::size_t kLongest = 28 + 2;
    std::size_t taken = 0;
    while (text.size() - taken >= kLongest) {
        const char* const at = text.data() + taken;
        dates::Day day;
        int w = kNational;
        std::array<std::uint8_t, archive::kFieldsPerRecord> values{};
        const char* const stop = quickLine(at, text.data() + text.size(), day, w, values);
        // The line ends there, with LF or CR LF, as line() would be given it.
        const std::size_t lineEnd = !stop                                ? 0
                                    : stop[0] == '\n'                    ? 1
                                    : stop[0] == '\r' && stop[1] == '\n' ? 2
                                                                         : 0;
        if (lineEnd == 0)
            return taken;
        const std::string_view line(at, static_cast<std::size_t>(stop - at));
        taken += line.size() + lineEnd;
        // Most often one more wheel of the draw being read.
        if (current_ && current_->day == day && w != kNational && !current_->has(w)) {
            ++lines_;
            put(w, values);
            continue;
        }
        if ((finished = accept(++lines_, line, day, w, values)))
            return taken;
    }
    return taken;
}

std::optional<Draw>
DrawParser::accept(std::size_t number, std::string_view text, const dates::Day& day, int w,
                   const std::array<std::uint8_t, archive::kFieldsPerRecord>& values) {
    std::optional<Draw> finished;
    if (!current_ || current_->day != day) {
        if (current_ && day < current_->day)
            throw Error(number, "date out of order");
        finished = close();
        current_ = Draw{day, 0, {}, {}};
        currentFirstLine_ = number;
        currentHasNational_ = false;
        // The line's own date, as the next lines of the draw will write it again.
        const std::string_view written = text.substr(0, 10);
        std::copy(written.begin(), written.end(), currentDay_.begin());
    }
    if (w < 0) {
        if (currentHasNational_)
            throw Error(number, "wheel RN twice in one draw");
        currentHasNational_ = true;
        current_->national = values;
        return finished;
    }
    if (current_->has(w))
        throw Error(number, "wheel " + std::string(kWheelCodes[static_cast<std::size_t>(w)]) +
                                " twice in one draw");
    put(w, values);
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
    // As the import reads it: many lines at a time, line by line where those cannot be.
    for (std::size_t start = 0; start < text.size();) {
        std::optional<Draw> draw;
        if (const std::size_t taken = parser.lines(text.substr(start), draw)) {
            start += taken;
        } else {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            draw = parser.line(text.substr(start, end - start));
            start = end + 1;
        }
        if (draw)
            draws.push_back(std::move(*draw));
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
    // Into room made once: an update writes every draw of the history's new years.
    const std::size_t start = out.size();
    out.resize(start + kWheels * 26);
    char* at = out.data() + start;
    for (int w = 0; w < kWheels; ++w) {
        for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
            if (p > 0)
                *at++ = ',';
            *at++ = '"';
            if (draw.has(w)) {
                const unsigned n = draw.numbers[static_cast<std::size_t>(w)][p];
                if (n >= 10)
                    *at++ = static_cast<char>('0' + n / 10);
                *at++ = static_cast<char>('0' + n % 10);
            }
            *at++ = '"';
        }
        *at++ = '\r';
        *at++ = '\n';
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

std::vector<archive::Record> toRecords(const std::vector<Draw>& draws) {
    std::vector<archive::Record> records;
    records.reserve(draws.size() * kWheels);
    for (const Draw& draw : draws)
        appendRecords(records, draw);
    return records;
}

} // namespace history
