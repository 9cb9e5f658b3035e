#include "Dates.h"

#include "Digits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace dates {
namespace {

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

std::uint64_t checkOf(std::uint64_t chain, std::string_view fields) {
    return archive::hashBytes(archive::hashWord(kChainStart, chain), fields);
}

std::string hex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 15];
    return text;
}

// Each character's value as a digit, 16 for none.
constexpr auto kDigitValue = [] {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t c = 0; c < values.size(); ++c)
        values[c] = c >= '0' && c <= '9'   ? static_cast<std::uint8_t>(c - '0')
                    : c >= 'a' && c <= 'f' ? static_cast<std::uint8_t>(c - 'a' + 10)
                    : c >= 'A' && c <= 'F' ? static_cast<std::uint8_t>(c - 'A' + 10)
                                           : 16;
    return values;
}();

// Digits only, in `kBase` (10, or 16 in either case), no more than always fit in `Number`; a
// line's numbers are read a few times a draw, and hexadecimal digits would make a branch per
// digit a guess.
template <unsigned kBase = 10, typename Number>
bool parseNumber(std::string_view text, Number& value) {
    static_assert(kBase == 10 || kBase == 16);
    constexpr std::size_t kDigits = kBase == 10 ? std::numeric_limits<Number>::digits10
                                                : std::numeric_limits<Number>::digits / 4;
    if (text.empty() || text.size() > kDigits)
        return false;
    Number read = 0;
    unsigned wrong = 0;
    for (const char c : text) {
        const unsigned digit = kDigitValue[static_cast<unsigned char>(c)];
        wrong |= digit >= kBase;
        read = static_cast<Number>(read * kBase + digit);
    }
    value = read;
    return wrong == 0;
}

// Five numbers 1 to 90, one blank between each two, or "-"; read in one pass, as every line
// of the companion has them.
std::optional<National> parseNational(std::string_view text) {
    National national{};
    if (text == "-")
        return national;
    constexpr unsigned kDigits = std::numeric_limits<unsigned>::digits10;
    std::size_t i = 0;
    unsigned value = 0, digits = 0;
    const auto take = [&] {
        if (digits == 0 || value < 1 || value > 90 || i == national.size())
            return false;
        national[i++] = static_cast<std::uint8_t>(value);
        value = digits = 0;
        return true;
    };
    for (const char c : text) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
        if (digit <= 9 && digits < kDigits) {
            value = value * 10 + digit;
            ++digits;
        } else if (c != ' ' || !take()) {
            return std::nullopt;
        }
    }
    if (!take() || i != national.size())
        return std::nullopt;
    return national;
}

} // namespace

std::string Day::text() const {
    // Two digits at a time: the tables write one for every row.
    std::string text = "0000/00/00";
    const auto year = static_cast<unsigned>(this->year() % 10000);
    archive::putTwoDigits(&text[0], year / 100);
    archive::putTwoDigits(&text[2], year % 100);
    archive::putTwoDigits(&text[5], static_cast<unsigned>(month()));
    archive::putTwoDigits(&text[8], static_cast<unsigned>(day()));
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

std::string companionPath(const std::string& resolvedArchive) {
    return resolvedArchive + ".dates";
}

constexpr std::string_view kCompanionHeader =
    "# drumo dates 2: estrazione, data, Nazionale, controllo\n";

void appendCompanionLine(std::string& out, const DatedDraw& d) {
    const std::size_t start = out.size();
    out += std::to_string(d.draw);
    out += '\t';
    out += d.day.text();
    out += '\t';
    out += nationalText(d.national);
    const std::string_view fields(out.data() + start, out.size() - start);
    const std::string check = hex(checkOf(d.chain, fields));
    out += '\t';
    out += check;
    out += '\n';
}

std::string formatCompanion(const std::vector<DatedDraw>& draws) {
    std::string text(kCompanionHeader);
    for (const DatedDraw& d : draws)
        appendCompanionLine(text, d);
    return text;
}

CompanionWriter::CompanionWriter(FileOps& ops, const std::string& resolvedArchive)
    : ops_(ops)
    , target_(companionPath(resolvedArchive))
    , temporary_(target_ + ".new") {
    // An unfinished one, left by a writer killed before its rename: never in use, and made
    // only of what the archive and the history say.
    ops_.removeFile(temporary_);
    handle_ = ops_.createNew(temporary_);
    written_ = handle_ >= 0;
    text_ = kCompanionHeader;
}

CompanionWriter::~CompanionWriter() {
    // Never put in place: it goes.
    if (handle_ >= 0) {
        ops_.close(handle_);
        ops_.removeFile(temporary_);
    }
}

void CompanionWriter::add(const DatedDraw& line) {
    appendCompanionLine(text_, line);
    if (text_.size() >= (1 << 16))
        flush();
}

void CompanionWriter::flush() {
    written_ = written_ && archive::writeAll(ops_, handle_, text_.data(), text_.size());
    text_.clear();
}

bool CompanionWriter::putInPlace() {
    flush();
    const bool synced = written_ && ops_.sync(handle_);
    const bool closed = handle_ >= 0 && ops_.close(handle_);
    handle_ = kNoHandle;
    // Killed before this step: the old companion, right for the draws it still matches. After
    // it: the new one.
    int none = -1;
    if (!synced || !closed ||
        ops_.replaceHeld(none, temporary_, target_, [] { return true; }) == archive::Replaced::No) {
        ops_.removeFile(temporary_);
        return false;
    }
    return true;
}

bool writeCompanion(FileOps& ops, const std::string& resolvedArchive,
                    const std::vector<DatedDraw>& draws) {
    CompanionWriter writer(ops, resolvedArchive);
    for (const DatedDraw& d : draws)
        writer.add(d);
    return writer.putInPlace();
}

DrawDates::DrawDates(const std::string& resolvedArchive, FileOps& ops)
    : ops_(&ops)
    , path_(companionPath(resolvedArchive)) {
    const int handle = ops.openForRead(path_);
    if (handle < 0)
        return;
    ops.close(handle);
    textEnded_ = false;
}

void DrawDates::add(const archive::RecordView& record) {
    add(wantsIdentities() ? archive::recordIdentity(record) : 0);
}

void DrawDates::add(const archive::Record& record) {
    add(archive::viewOf(record));
}

bool DrawDates::nextLine(std::string_view& line) {
    constexpr std::size_t kPiece = 1 << 18;
    for (;;) {
        const std::size_t end = text_.find('\n', at_);
        if (end != std::string::npos || (textEnded_ && at_ < text_.size())) {
            const std::size_t stop = end == std::string::npos ? text_.size() : end;
            line = std::string_view(text_.data() + at_, stop - at_);
            return true;
        }
        if (textEnded_)
            return false;
        // The next piece, behind what is left of this one. Opened for each piece, so that no
        // handle stays open on a companion that an import may replace.
        textOffset_ += static_cast<std::int64_t>(at_);
        text_.erase(0, at_);
        at_ = 0;
        const std::size_t had = text_.size();
        text_.resize(had + kPiece);
        const int handle = ops_->openForRead(path_);
        const std::int64_t n =
            handle < 0 ? -1
                       : ops_->readAt(handle, textOffset_ + static_cast<std::int64_t>(had),
                                      text_.data() + had, kPiece);
        if (handle >= 0)
            ops_->close(handle);
        text_.resize(had + static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
        // A companion that cannot be read dates nothing more.
        if (n <= 0)
            textEnded_ = true;
    }
}

// A line as appendCompanionLine writes it, for draw `draw`, with its check holding: read in one
// pass, with no search for its end, as nearly every line is. False, with nothing consumed, for
// anything else, which the general reading then takes.
bool DrawDates::quickLine(std::uint64_t draw, Day& day, National& national) {
    constexpr std::size_t kNumberDigits = std::numeric_limits<std::uint64_t>::digits10;
    constexpr std::size_t kNationalLength = 14; // "90 90 90 90 90"
    constexpr std::size_t kHalf = 8;            // of the check's digits
    constexpr std::size_t kLongest = kNumberDigits + 1 + 10 + 1 + kNationalLength + 1 + 4 * kHalf;
    if (text_.size() - at_ < kLongest)
        return false;
    const char* const line = text_.data() + at_;
    std::size_t n = 0;
    while (n <= kNumberDigits && line[n] >= '0' && line[n] <= '9')
        ++n;
    std::uint64_t number = 0;
    if (line[n] != '\t' || !parseNumber(std::string_view(line, n), number) || number != draw)
        return false;
    // Each field made of digits, slashes, blanks or a dash: no line ends inside them.
    const char* const date = line + n + 1;
    const char* const numbers = date + 11;
    std::size_t length = 0;
    while (length <= kNationalLength && numbers[length] != '\t')
        ++length;
    const char* const digits = numbers + length + 1;
    std::uint32_t high = 0, low = 0;
    if (date[10] != '\t' || length > kNationalLength || digits[2 * kHalf] != '\n' ||
        !parseNumber<16>(std::string_view(digits, kHalf), high) ||
        !parseNumber<16>(std::string_view(digits + kHalf, kHalf), low))
        return false;
    const std::optional<Day> parsedDay = parseDay(std::string_view(date, 10));
    const std::optional<National> parsedNational = parseNational(std::string_view(numbers, length));
    const std::string_view fields(line, static_cast<std::size_t>(digits - 1 - line));
    if (!parsedDay || !parsedNational ||
        checkOf(hasher_.chain(), fields) != (std::uint64_t{high} << 32 | low))
        return false;
    day = *parsedDay;
    national = *parsedNational;
    at_ += static_cast<std::size_t>(digits + 2 * kHalf + 1 - line);
    return true;
}

// The companion's lines come in the archive's order: those of earlier draws than this one (from
// an edited or foreign companion) are passed over, a later one waits for its draw.
void DrawDates::drawEnded() {
    const std::uint64_t draw = hasher_.draws();
    Day day;
    National national{};
    std::string_view line;
    while (!quickLine(draw, day, national) && nextLine(line)) {
        const std::size_t lineEnd = at_ + line.size() + 1;
        const std::size_t tab = line.find('\t');
        std::uint64_t number = 0;
        if (line.empty() || line[0] == '#' || !parseNumber(line.substr(0, tab), number) ||
            number < draw) {
            at_ = lineEnd;
            continue;
        }
        if (number > draw)
            break;
        at_ = lineEnd;
        // number, date, national, check
        const std::size_t lastTab = line.rfind('\t');
        const std::string_view fields = line.substr(0, lastTab);
        std::uint64_t check = 0;
        if (lastTab == std::string_view::npos || lastTab == tab ||
            !parseNumber<16>(line.substr(lastTab + 1), check) ||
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
    // Only the draws up to the last dated one keep a day.
    if (day.ymd != 0) {
        days_.resize(static_cast<std::size_t>(draw - 1));
        nationals_.resize(static_cast<std::size_t>(draw - 1));
        days_.push_back(day);
        nationals_.push_back(national);
        ++dated_;
    }
    // Read through: what is left of it goes.
    if (!wantsIdentities()) {
        std::string().swap(text_);
        at_ = 0;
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

} // namespace dates
