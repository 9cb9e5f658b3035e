#include "ArchiveReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The 32-byte way beside the 16-byte one, on the processors that have the latter.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define DRUMO_WIDE_VECTORS 1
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

// The record as the writer writes it when each value is empty or one or two digits, as every
// record of real draws is, from what its 32 bytes from p are, as bits (bit i for byte i: a line
// feed, a quote, a comma, a decimal digit), and `after`, the number of the value that would
// start after each byte (0 where that is not a number 1 to 90): its values' numbers by
// lottoNumber's rule, how many are not numbers, and whether all are empty. False, with nothing
// consumed, for anything else. Where the next record starts is found without a branch per byte.
// With kCounts, the processor counts bits in one instruction, and `notNumbersAfter` (bit i:
// after[i] is 0) gives how many values are not numbers.
template <bool kCounts>
[[gnu::always_inline]] inline bool
takeWrittenNumbers(const char*& p, std::uint32_t lineFeeds, std::uint32_t quotes,
                   std::uint32_t commas, std::uint32_t digits, const std::uint8_t* after,
                   std::uint32_t notNumbersAfter,
                   std::array<std::uint8_t, kFieldsPerRecord>& numbers, RecordNumbers& read,
                   std::uint64_t* identity) {
    // "","","","","" CR LF to "nn","nn","nn","nn","nn" CR LF: the line feed at 15 to 25.
    const int lf = lineFeeds == 0 ? 0 : std::countr_zero(lineFeeds);
    if (lf < 15 || lf > 25)
        return false;
    const std::uint32_t body = (std::uint32_t{1} << (lf - 1)) - 1; // before the CR
    quotes &= body;
    commas &= body;
    digits &= body;
    // Five values between four commas, each opened by a quote at its start and closed by one at
    // its end and by no other, holding digits only, at most two: then the record is exactly the
    // written form, with its CR before the line feed.
    const std::uint32_t opens = 1u | commas << 1;
    const std::uint32_t closes = commas >> 1 | std::uint32_t{1} << (lf - 2);
    bool fourCommas;
    if constexpr (kCounts) {
        fourCommas = std::popcount(commas) == 4;
    } else {
        std::uint32_t fourth = commas; // the fourth comma, alone if there are four
        fourth &= fourth - 1;
        fourth &= fourth - 1;
        fourth &= fourth - 1;
        fourCommas = fourth != 0 && (fourth & (fourth - 1)) == 0;
    }
    if (p[lf - 1] != '\r' || !fourCommas || (opens & closes) != 0 || quotes != (opens | closes) ||
        (quotes | commas | digits) != body || (digits & digits >> 1 & digits >> 2) != 0)
        return false;
    // The numbers after every byte, read at the opening quotes.
    unsigned notNumbers = 0;
    std::uint32_t next = opens;
#pragma GCC unroll 5
    for (std::size_t f = 0; f < kFieldsPerRecord; ++f) {
        const std::uint8_t n = after[static_cast<std::size_t>(std::countr_zero(next)) % 32];
        next &= next - 1;
        numbers[f] = n;
        if constexpr (!kCounts)
            notNumbers += n == 0;
    }
    if constexpr (kCounts)
        notNumbers = static_cast<unsigned>(std::popcount(notNumbersAfter & opens));
    read.notNumbers = notNumbers;
    read.empty = digits == 0;
    if (identity) {
        // The line is exactly as the writer writes it: its identity is hashed straight from its
        // bytes, the 32 from p (in the data, as the caller made sure), cut at its end.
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

// Record r of those readWrittenNumbers reads at once, as a draw keeps it: a record all empty is
// not counted, and has no value that is not a number.
[[gnu::always_inline]] inline void countIn(std::size_t r, const RecordNumbers& read,
                                           std::uint8_t* notNumbers, std::uint16_t& counted) {
    notNumbers[r] = static_cast<std::uint8_t>(read.empty ? 0 : read.notNumbers);
    counted = static_cast<std::uint16_t>(counted | unsigned{!read.empty} << r);
}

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

// takeWrittenNumbers with the bytes looked at 16 at a time, as every x86-64 processor can.
// False, with nothing consumed, for a record not in the written form, or with fewer than 34
// bytes from p.
[[gnu::always_inline]] inline bool
parseWrittenNumbers(const char*& p, const char* end,
                    std::array<std::uint8_t, kFieldsPerRecord>& numbers, RecordNumbers& read,
                    std::uint64_t* identity) {
    if (end - p < 34)
        return false;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const auto equal = [](char c) {
        return [c](__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    };
    alignas(16) std::array<std::uint8_t, 32> after;
    _mm_store_si128(reinterpret_cast<__m128i*>(after.data()), numbersAfter(p));
    _mm_store_si128(reinterpret_cast<__m128i*>(after.data() + 16), numbersAfter(p + 16));
    return takeWrittenNumbers<false>(p, bitsOf(low, high, equal('\n')),
                                     bitsOf(low, high, equal('"')), bitsOf(low, high, equal(',')),
                                     bitsOf(low, high, digitBytes), after.data(), 0, numbers, read,
                                     identity);
}
#else
bool parseWrittenNumbers(const char*&, const char*, std::array<std::uint8_t, kFieldsPerRecord>&,
                         RecordNumbers&, std::uint64_t*) {
    return false;
}
#endif

#if defined(DRUMO_WIDE_VECTORS)
// The same 32 bytes at a time, on a processor with AVX2, which counts bits in one instruction:
// fewer instructions a record, on the reading that every figure waits on.
[[gnu::target("avx2,popcnt,bmi"), gnu::always_inline]] inline __m256i digitBytesWide(__m256i v) {
    const __m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d);
}

[[gnu::target("avx2,popcnt,bmi"), gnu::always_inline]] inline __m256i
numbersAfterWide(const char* at) {
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
    const __m256i nextIsDigit = digitBytesWide(next);
    const __m256i secondIsDigit = digitBytesWide(second);
    const __m256i tens = _mm256_and_si256(_mm256_sub_epi8(next, zero), nextIsDigit);
    const __m256i units = _mm256_and_si256(_mm256_sub_epi8(second, zero), secondIsDigit);
    const __m256i more = _mm256_and_si256(
        _mm256_add_epi8(_mm256_add_epi8(_mm256_slli_epi16(tens, 3), tens), units), secondIsDigit);
    const __m256i value = _mm256_and_si256(_mm256_add_epi8(tens, more), nextIsDigit);
    return _mm256_andnot_si256(_mm256_cmpgt_epi8(value, _mm256_set1_epi8(90)), value);
}

[[gnu::target("avx2,popcnt,bmi"), gnu::always_inline]] inline std::uint32_t bits(__m256i test) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(test));
}

[[gnu::target("avx2,popcnt,bmi"), gnu::always_inline]] inline bool
parseWrittenNumbersWide(const char*& p, const char* end,
                        std::array<std::uint8_t, kFieldsPerRecord>& numbers, RecordNumbers& read,
                        std::uint64_t* identity) {
    if (end - p < 34)
        return false;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    alignas(32) std::array<std::uint8_t, 32> after;
    const __m256i values = numbersAfterWide(p);
    _mm256_store_si256(reinterpret_cast<__m256i*>(after.data()), values);
    return takeWrittenNumbers<true>(
        p, bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))),
        bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"'))),
        bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(','))), bits(digitBytesWide(v)), after.data(),
        bits(_mm256_cmpeq_epi8(values, _mm256_setzero_si256())), numbers, read, identity);
}

[[gnu::target("avx2,popcnt,bmi")]] bool
parseOneWide(const char*& p, const char* end, std::array<std::uint8_t, kFieldsPerRecord>& numbers,
             RecordNumbers& read, std::uint64_t* identity) {
    return parseWrittenNumbersWide(p, end, numbers, read, identity);
}

[[gnu::target("avx2,popcnt,bmi")]] std::size_t
takeManyWide(const char*& p, const char* end, std::size_t records,
             std::array<std::uint8_t, kFieldsPerRecord>* numbers, std::uint8_t* notNumbers,
             std::uint16_t& counted, std::uint64_t* identities, const char*& last) {
    std::size_t r = 0;
    for (const char* at = p; r < records; ++r, at = p) {
        RecordNumbers read;
        if (!parseWrittenNumbersWide(p, end, numbers[r], read,
                                     identities ? identities + r : nullptr))
            break;
        countIn(r, read, notNumbers, counted);
        last = at;
    }
    return r;
}

bool processorHasWideVectors() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("bmi");
}
#else
bool processorHasWideVectors() {
    return false;
}
#endif

std::size_t takeMany(const char*& p, const char* end, std::size_t records,
                     std::array<std::uint8_t, kFieldsPerRecord>* numbers, std::uint8_t* notNumbers,
                     std::uint16_t& counted, std::uint64_t* identities, const char*& last) {
    std::size_t r = 0;
    for (const char* at = p; r < records; ++r, at = p) {
        RecordNumbers read;
        if (!parseWrittenNumbers(p, end, numbers[r], read, identities ? identities + r : nullptr))
            break;
        countIn(r, read, notNumbers, counted);
        last = at;
    }
    return r;
}

std::atomic<bool>& wideVectorsWanted() {
    static std::atomic<bool> wanted{true};
    return wanted;
}

} // namespace

ArchiveReader::ArchiveReader(const std::string& path, std::size_t bufferSize, FileOps& ops,
                             std::size_t maxRecordBytes)
    : ops_(ops)
    , path_(path)
    , maxRecordBytes_(maxRecordBytes)
    , wide_(wideVectors()) {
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
    const char* const end = buffer_.data() + end_;
#if defined(DRUMO_WIDE_VECTORS)
    const bool taken = wide_ ? parseOneWide(p, end, numbers, read, identity)
                             : parseWrittenNumbers(p, end, numbers, read, identity);
#else
    const bool taken = parseWrittenNumbers(p, end, numbers, read, identity);
#endif
    if (taken) {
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

std::size_t ArchiveReader::readWrittenNumbers(std::size_t records,
                                              std::array<std::uint8_t, kFieldsPerRecord>* numbers,
                                              std::uint8_t* notNumbers, std::uint16_t& counted,
                                              std::uint64_t* identities, std::uint64_t& lastAt) {
    const char* const data = buffer_.data();
    const char* const end = data + end_;
    const char* p = data + pos_;
    const char* last = p;
#if defined(DRUMO_WIDE_VECTORS)
    const std::size_t r =
        wide_ ? takeManyWide(p, end, records, numbers, notNumbers, counted, identities, last)
              : takeMany(p, end, records, numbers, notNumbers, counted, identities, last);
#else
    const std::size_t r = takeMany(p, end, records, numbers, notNumbers, counted, identities, last);
#endif
    if (r == 0)
        return 0;
    lastAt = discarded_ + static_cast<std::uint64_t>(last - data);
    pos_ = static_cast<std::size_t>(p - data);
    recordsRead_ += r;
    lastEnding_ = RecordEnding::Terminated;
    return r;
}

bool ArchiveReader::wideVectors() {
    static const bool has = processorHasWideVectors();
    return has && wideVectorsWanted().load(std::memory_order_relaxed);
}

void ArchiveReader::useWideVectors(bool wide) {
    wideVectorsWanted().store(wide, std::memory_order_relaxed);
}

void ArchiveReader::readRecord(Record& record) {
    const RecordView& view = readRecordView();
    for (int f = 0; f < kFieldsPerRecord; ++f)
        record[f].assign(view[f]);
}

} // namespace archive
