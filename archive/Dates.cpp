#include "Dates.h"

#include <charconv>
#include <cstdio>

namespace dates {
namespace {

// FNV-1a, 64 bits: a check against change and mix-ups, the same on every system.
constexpr std::uint64_t kPrime = 0x100000001b3ull;

std::uint64_t mix(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    return hash;
}

std::uint64_t mixNumber(std::uint64_t hash, std::uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8) {
        hash ^= value & 0xff;
        hash *= kPrime;
    }
    return hash;
}

std::uint64_t mixRecord(std::uint64_t hash, const archive::RecordView& record) {
    for (const std::string_view value : record)
        hash = mix(mix(hash, value), "\x1f");
    return mix(hash, "\x1e");
}

std::string nationalText(const National& national) {
    if (!hasNational(national))
        return "-";
    std::string text;
    for (const std::uint8_t n : national) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(n);
    }
    return text;
}

// The line's fields before its check, as written.
std::string lineFields(std::uint64_t draw, const Day& day, const National& national) {
    return std::to_string(draw) + "\t" + day.text() + "\t" + nationalText(national);
}

std::uint64_t checkOf(std::uint64_t chain, std::string_view fields) {
    return mix(mixNumber(kChainStart, chain), fields);
}

std::string hex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 15];
    return text;
}

template <typename Number> bool parseNumber(std::string_view text, Number& value, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<National> parseNational(std::string_view text) {
    National national{};
    if (text == "-")
        return national;
    for (std::size_t i = 0; i < national.size(); ++i) {
        const std::size_t blank = text.find(' ');
        const std::string_view number = text.substr(0, blank);
        unsigned value = 0;
        if (!parseNumber(number, value) || value < 1 || value > 90)
            return std::nullopt;
        national[i] = static_cast<std::uint8_t>(value);
        if ((blank == std::string_view::npos) != (i + 1 == national.size()))
            return std::nullopt;
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    }
    return national;
}

} // namespace

std::string Day::text() const {
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year(), month(), day());
    return text;
}

std::optional<Day> parseDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '/' || text[7] != '/')
        return std::nullopt;
    unsigned year = 0, month = 0, day = 0;
    if (!parseNumber(text.substr(0, 4), year) || !parseNumber(text.substr(5, 2), month) ||
        !parseNumber(text.substr(8, 2), day) || month < 1 || month > 12 || day < 1)
        return std::nullopt;
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return std::nullopt;
    return Day{year * 10000 + month * 100 + day};
}

std::uint64_t drawHash(const std::array<archive::RecordView, archive::kRecordsPerDraw>& draw) {
    std::uint64_t hash = kChainStart;
    for (const archive::RecordView& record : draw)
        hash = mixRecord(hash, record);
    return hash;
}

std::uint64_t chainAfter(std::uint64_t chain, std::uint64_t drawHash) {
    return mixNumber(chain, drawHash);
}

bool DrawHasher::add(const archive::RecordView& record) {
    if (records_ == 0)
        open_ = kChainStart;
    open_ = mixRecord(open_, record);
    if (++records_ < archive::kRecordsPerDraw)
        return false;
    records_ = 0;
    drawHash_ = open_;
    chain_ = chainAfter(chain_, drawHash_);
    ++draws_;
    return true;
}

std::string companionPath(const std::string& resolvedArchive) {
    return resolvedArchive + ".dates";
}

std::string formatCompanion(const std::vector<DatedDraw>& draws) {
    std::string text = "# drumo dates 1: estrazione, data, Nazionale, controllo\n";
    for (const DatedDraw& d : draws) {
        const std::string fields = lineFields(d.draw, d.day, d.national);
        text += fields + "\t" + hex(checkOf(d.chain, fields)) + "\n";
    }
    return text;
}

bool writeCompanion(FileOps& ops, const std::string& resolvedArchive,
                    const std::vector<DatedDraw>& draws) {
    const std::string target = companionPath(resolvedArchive);
    const std::string temporary = target + ".new";
    // An unfinished one, left by a writer killed before its rename: never in use, and made
    // only of what the archive and the history say.
    ops.removeFile(temporary);
    const int handle = ops.createNew(temporary);
    if (handle < 0)
        return false;
    const std::string text = formatCompanion(draws);
    const bool written =
        archive::writeAll(ops, handle, text.data(), text.size()) && ops.sync(handle);
    const bool closed = ops.close(handle);
    // Killed before this step: the old companion, right for the draws it still matches. After
    // it: the new one.
    int none = -1;
    if (!written || !closed ||
        ops.replaceHeld(none, temporary, target, [] { return true; }) == archive::Replaced::No) {
        ops.removeFile(temporary);
        return false;
    }
    return true;
}

DrawDates::DrawDates(const std::string& resolvedArchive, FileOps& ops) {
    const int handle = ops.openForRead(companionPath(resolvedArchive));
    if (handle < 0)
        return;
    char chunk[1 << 16];
    std::int64_t n = 0;
    while ((n = ops.read(handle, chunk, sizeof chunk)) > 0)
        text_.append(chunk, static_cast<std::size_t>(n));
    ops.close(handle);
    if (n < 0)
        text_.clear();
}

void DrawDates::add(const archive::RecordView& record) {
    if (hasher_.add(record))
        drawEnded();
}

void DrawDates::add(const archive::Record& record) {
    archive::RecordView view;
    for (int f = 0; f < archive::kFieldsPerRecord; ++f)
        view[f] = record[f];
    add(view);
}

// The companion's lines come in the archive's order: those of earlier draws than this one (from
// an edited or foreign companion) are passed over, a later one waits for its draw.
void DrawDates::drawEnded() {
    const std::uint64_t draw = hasher_.draws();
    Day day;
    National national{};
    while (at_ < text_.size()) {
        std::size_t end = text_.find('\n', at_);
        if (end == std::string::npos)
            end = text_.size();
        const std::string_view line(text_.data() + at_, end - at_);
        const std::size_t tab = line.find('\t');
        std::uint64_t number = 0;
        if (line.empty() || line[0] == '#' || !parseNumber(line.substr(0, tab), number) ||
            number < draw) {
            at_ = end + 1;
            continue;
        }
        if (number > draw)
            break;
        at_ = end + 1;
        // number, date, national, check
        const std::size_t lastTab = line.rfind('\t');
        const std::string_view fields = line.substr(0, lastTab);
        std::uint64_t check = 0;
        if (lastTab == std::string_view::npos || lastTab == tab ||
            !parseNumber(line.substr(lastTab + 1), check, 16) ||
            checkOf(hasher_.chain(), fields) != check)
            break;
        const std::string_view rest = fields.substr(tab + 1);
        const std::size_t second = rest.find('\t');
        const std::optional<Day> parsedDay = parseDay(rest.substr(0, second));
        const std::optional<National> parsedNational = second == std::string_view::npos
                                                           ? std::nullopt
                                                           : parseNational(rest.substr(second + 1));
        if (parsedDay && parsedNational) {
            day = *parsedDay;
            national = *parsedNational;
        }
        break;
    }
    if (at_ >= text_.size())
        std::string().swap(text_);
    days_.push_back(day);
    nationals_.push_back(national);
    if (day.ymd != 0) {
        chains_.push_back(hasher_.chain());
        ++dated_;
    }
}

std::optional<Day> DrawDates::day(std::uint64_t draw) const {
    if (draw < 1 || draw > days_.size() || days_[draw - 1].ymd == 0)
        return std::nullopt;
    return days_[draw - 1];
}

std::optional<National> DrawDates::national(std::uint64_t draw) const {
    if (draw < 1 || draw > nationals_.size() || !hasNational(nationals_[draw - 1]))
        return std::nullopt;
    return nationals_[draw - 1];
}

std::vector<DatedDraw> DrawDates::lines() const {
    std::vector<DatedDraw> lines;
    lines.reserve(dated_);
    std::size_t c = 0;
    for (std::size_t d = 0; d < days_.size(); ++d)
        if (days_[d].ymd != 0)
            lines.push_back({d + 1, chains_[c++], days_[d], nationals_[d]});
    return lines;
}

} // namespace dates
