#include "ArchiveReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace archive {
namespace {

enum class Parse { Done, NeedMore, Fail };

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool endsField(char c) {
    return c == ',' || c == '\r' || c == '\n';
}

// The buffer always holds a quote just past its data, so this search needs no bounds check.
const char* findQuote(const char* p, const char* end) {
    while (*p != '"')
        ++p;
    return p < end ? p : nullptr;
}

// Parses one field at p into `value`, which points into the data, or into `unquoted` for a value
// that had doubled quotes to undo. When `final` is false the data may go on past `end`, so any
// decision that depends on what follows `end` asks for more instead of guessing.
Parse parseField(const char*& p, const char* end, bool final, std::string_view& value,
                 std::string& unquoted, RecordEnding& ending) {
    while (p < end && isBlank(*p))
        ++p;
    if (p == end)
        return final ? Parse::Fail : Parse::NeedMore;

    if (*p == '"') {
        const char* start = ++p;
        bool doubled = false;
        for (;;) {
            const char* quote = findQuote(p, end);
            if (!quote) {
                if (!final)
                    return Parse::NeedMore;
                // An unclosed quote takes the rest of the data.
                ending = RecordEnding::OpenQuote;
                if (doubled)
                    unquoted.append(p, end);
                value = doubled ? std::string_view(unquoted) : std::string_view(start, end - start);
                p = end;
                return Parse::Done;
            }
            if (quote + 1 == end && !final)
                return Parse::NeedMore;
            if (quote + 1 < end && quote[1] == '"') {
                if (!doubled) {
                    unquoted.clear();
                    doubled = true;
                }
                unquoted.append(p, quote + 1);
                p = quote + 2;
                continue;
            }
            if (doubled)
                unquoted.append(p, quote);
            value = doubled ? std::string_view(unquoted) : std::string_view(start, quote - start);
            p = quote + 1;
            break;
        }
        while (p < end && !endsField(*p))
            ++p;
    } else {
        const char* start = p;
        while (p < end && !endsField(*p))
            ++p;
        const char* last = p;
        while (last > start && last[-1] == ' ')
            --last;
        value = std::string_view(start, last - start);
    }

    if (p == end) {
        if (!final)
            return Parse::NeedMore;
        if (ending == RecordEnding::Terminated)
            ending = RecordEnding::NoLineEnd;
        return Parse::Done;
    }
    if (*p == '\r') {
        if (p + 1 == end && !final)
            return Parse::NeedMore;
        ++p;
        if (p < end && *p == '\n')
            ++p;
    } else {
        ++p;
    }
    return Parse::Done;
}

// The record exactly as the writer writes it, "v1","v2","v3","v4","v5" CR LF with no quote inside
// a value, which is nearly every record. False, with nothing consumed, for anything else, which
// the general parser then reads.
bool parseWrittenRecord(const char*& p, const char* end, RecordView& view) {
    const char* q = p;
    for (int f = 0; f < kFieldsPerRecord; ++f) {
        if (q >= end || *q != '"')
            return false;
        const char* start = ++q;
        q = findQuote(q, end);
        if (!q || end - q < 2 || q[1] != (f + 1 < kFieldsPerRecord ? ',' : '\r'))
            return false;
        view[f] = std::string_view(start, static_cast<std::size_t>(q - start));
        q += 2;
    }
    if (q >= end || *q != '\n')
        return false;
    p = q + 1;
    return true;
}

// The low n bytes of a word, for n from 0 to 8.
constexpr std::array<std::uint64_t, 9> kLowBytes = {0,
                                                    0xff,
                                                    0xffff,
                                                    0xffffff,
                                                    0xffffffff,
                                                    0xffffffffff,
                                                    0xffffffffffff,
                                                    0xffffffffffffff,
                                                    0xffffffffffffffff};

#if defined(__SSE2__)
// Per byte of v, all ones where it is a decimal digit.
[[gnu::always_inline]] inline __m128i digitBytes(__m128i v) {
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
}

// Per byte i of the 16 from `at`, the number of a value that starts after it, if bytes i + 1
// and i + 2 are one or two digits and then not a digit: 0 where that is not a number 1 to 90.
[[gnu::always_inline]] inline __m128i numbersAfter(const char* at) {
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
    const __m128i nextIsDigit = digitBytes(next);
    const __m128i secondIsDigit = digitBytes(second);
    // Each digit 0 to 9 by then, so that the 16-bit shift moves no bit into the next byte.
    const __m128i tens = _mm_and_si128(_mm_sub_epi8(next, zero), nextIsDigit);
    const __m128i units = _mm_and_si128(_mm_sub_epi8(second, zero), secondIsDigit);
    // One digit, or the first of two times ten plus the second: tens + (9 tens + units).
    const __m128i more = _mm_and_si128(
        _mm_add_epi8(_mm_add_epi8(_mm_slli_epi16(tens, 3), tens), units), secondIsDigit);
    const __m128i value = _mm_and_si128(_mm_add_epi8(tens, more), nextIsDigit);
    return _mm_andnot_si128(_mm_cmpgt_epi8(value, _mm_set1_epi8(90)), value);
}

// Which of the 32 bytes in low and high `test` holds for, as bits.
template <typename Test> std::uint32_t bitsOf(__m128i low, __m128i high, Test test) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(test(low))) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(test(high))) << 16;
}

// The record as the writer writes it when each value is empty or one or two digits, as every
// record of real draws is: its values' numbers by lottoNumber's rule, how many are not numbers,
// and whether all are empty. Its bytes are looked at 16 at a time, so that where the next record
// starts is found without a branch per byte, and every value's number is worked out at once.
// False, with nothing consumed, for anything else, or with fewer than 34 bytes from p.
bool parseWrittenNumbers(const char*& p, const char* end,
                         std::array<std::uint8_t, kFieldsPerRecord>& numbers, RecordNumbers& read,
                         std::uint64_t* identity) {
    if (end - p < 34)
        return false;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const auto equal = [](char c) {
        return [c](__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    };
    const std::uint32_t lineFeeds = bitsOf(low, high, equal('\n'));
    // "","","","","" CR LF to "nn","nn","nn","nn","nn" CR LF: the line feed at 15 to 25.
    const int lf = lineFeeds == 0 ? 0 : std::countr_zero(lineFeeds);
    if (lf < 15 || lf > 25)
        return false;
    const std::uint32_t body = (std::uint32_t{1} << (lf - 1)) - 1; // before the CR
    const std::uint32_t quotes = bitsOf(low, high, equal('"')) & body;
    const std::uint32_t commas = bitsOf(low, high, equal(',')) & body;
    const std::uint32_t digits = bitsOf(low, high, digitBytes) & body;
    // Five values between four commas, each opened by a quote at its start and closed by one at
    // its end and by no other, holding digits only, at most two: then the record is exactly the
    // written form, with its CR before the line feed.
    const std::uint32_t opens = 1u | commas << 1;
    const std::uint32_t closes = commas >> 1 | std::uint32_t{1} << (lf - 2);
    std::uint32_t fourth = commas; // the fourth comma, alone if there are four
    fourth &= fourth - 1;
    fourth &= fourth - 1;
    fourth &= fourth - 1;
    if (p[lf - 1] != '\r' || fourth == 0 || (fourth & (fourth - 1)) != 0 || (opens & closes) != 0 ||
        quotes != (opens | closes) || (quotes | commas | digits) != body ||
        (digits & digits >> 1 & digits >> 2) != 0)
        return false;
    // The numbers after every byte, read at the opening quotes.
    alignas(16) std::array<std::uint8_t, 32> after;
    _mm_store_si128(reinterpret_cast<__m128i*>(after.data()), numbersAfter(p));
    _mm_store_si128(reinterpret_cast<__m128i*>(after.data() + 16), numbersAfter(p + 16));
    unsigned notNumbers = 0;
    std::uint32_t next = opens;
#pragma GCC unroll 5
    for (std::size_t f = 0; f < kFieldsPerRecord; ++f) {
        const std::uint8_t n = after[static_cast<std::size_t>(std::countr_zero(next)) % 32];
        next &= next - 1;
        numbers[f] = n;
        notNumbers += n == 0;
    }
    read.notNumbers = notNumbers;
    read.empty = digits == 0;
    if (identity) {
        // The line is exactly as the writer writes it: its identity is hashed straight from its
        // bytes, the 32 from p (in the data, as the test above made sure), cut at its end.
        // 16 to 26 bytes: the first two words are whole.
        const auto length = static_cast<unsigned>(lf + 1);
        std::array<std::uint64_t, 4> words;
        std::memcpy(words.data(), p, sizeof words);
        if constexpr (std::endian::native == std::endian::big)
            for (std::uint64_t& word : words)
                word = __builtin_bswap64(word);
        words[2] &= kLowBytes[std::min(length - 16, 8u)];
        words[3] &= kLowBytes[length > 24 ? length - 24 : 0];
        std::uint64_t hash = kHashSeed;
#pragma GCC unroll 4
        for (const std::uint64_t word : words)
            hash = hashWord(hash, word);
        *identity = hashWord(hash, length);
    }
    p += lf + 1;
    return true;
}
#else
bool parseWrittenNumbers(const char*&, const char*, std::array<std::uint8_t, kFieldsPerRecord>&,
                         RecordNumbers&, std::uint64_t*) {
    return false;
}
#endif

} // namespace

ArchiveReader::ArchiveReader(const std::string& path, std::size_t bufferSize, FileOps& ops,
                             std::size_t maxRecordBytes)
    : ops_(ops)
    , path_(path)
    , maxRecordBytes_(maxRecordBytes) {
    buffer_.resize((bufferSize > 0 ? bufferSize : 1) + kPadding);
    buffer_[end_] = '"';
    handle_ = ops_.openForRead(path);
    if (handle_ < 0)
        throw Failure(Failure::Kind::Open,
                      "cannot open '" + path + "' for reading: " + ops_.lastError());
    if (!ops_.isRegularFile(handle_)) {
        ops_.close(handle_);
        handle_ = -1;
        throw Failure(Failure::Kind::Open, "'" + path + "' is not a regular file");
    }
    fileSize_ = static_cast<std::uint64_t>(std::max<std::int64_t>(0, ops_.size(handle_)));
}

ArchiveReader::~ArchiveReader() {
    if (handle_ >= 0)
        ops_.close(handle_);
}

bool ArchiveReader::fill() {
    if (eof_)
        return false;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        discarded_ += pos_;
        end_ -= pos_;
        pos_ = 0;
        buffer_[end_] = '"';
    }
    if (end_ + kPadding == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    const std::int64_t n =
        ops_.read(handle_, buffer_.data() + end_, buffer_.size() - kPadding - end_);
    if (n < 0)
        throw Failure(Failure::Kind::Read, "cannot read '" + path_ + "': " + ops_.lastError(),
                      offset());
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(n);
    buffer_[end_] = '"';
    return true;
}

bool ArchiveReader::refillForAtEnd() {
    while (pos_ == end_) {
        if (!fill())
            return true;
    }
    return false;
}

const RecordView& ArchiveReader::readRecordView() {
    for (;;) {
        const char* p = buffer_.data() + pos_;
        const char* end = buffer_.data() + end_;
        if (parseWrittenRecord(p, end, view_)) {
            pos_ = static_cast<std::size_t>(p - buffer_.data());
            ++recordsRead_;
            return view_;
        }
        Parse result = Parse::Done;
        lastEnding_ = RecordEnding::Terminated;
        for (int f = 0; f < kFieldsPerRecord && result == Parse::Done; ++f)
            result = parseField(p, end, eof_, view_[f], unquoted_[f], lastEnding_);
        if (result == Parse::Done) {
            pos_ = static_cast<std::size_t>(p - buffer_.data());
            ++recordsRead_;
            return view_;
        }
        if (result == Parse::Fail)
            throw Failure(Failure::Kind::Read,
                          "'" + path_ + "' ends inside record " + std::to_string(recordsRead_ + 1),
                          offset());
        if (end_ - pos_ >= maxRecordBytes_)
            throw Failure(Failure::Kind::Read,
                          "record " + std::to_string(recordsRead_ + 1) + " of '" + path_ +
                              "' is longer than " + std::to_string(maxRecordBytes_) + " bytes",
                          offset());
        fill();
    }
}

RecordNumbers ArchiveReader::readRecordNumbers(std::array<std::uint8_t, kFieldsPerRecord>& numbers,
                                               std::uint64_t* identity) {
    RecordNumbers read;
    const char* p = buffer_.data() + pos_;
    if (parseWrittenNumbers(p, buffer_.data() + end_, numbers, read, identity)) {
        pos_ = static_cast<std::size_t>(p - buffer_.data());
        ++recordsRead_;
        lastEnding_ = RecordEnding::Terminated;
        return read;
    }
    const RecordView& values = readRecordView();
    if (identity)
        *identity = recordIdentity(values);
    return toNumbers(values, numbers);
}

void ArchiveReader::readRecord(Record& record) {
    const RecordView& view = readRecordView();
    for (int f = 0; f < kFieldsPerRecord; ++f)
        record[f].assign(view[f]);
}

} // namespace archive
