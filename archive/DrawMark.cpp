/*
 * Turns the state an archive had when a draw began into text, reads that text back, and tests it
 * against the archive as it now stands. DrawTransaction fills a DrawMark with the help of
 * bytesBefore and stores what formatDrawMark makes of it. disproveDraw takes such text, parses it
 * and compares name, file identity, length and last bytes in turn, stopping at the first mismatch
 * with its reason. Parsing is strict, as a mark that is cut short or altered must prove nothing.
 */
#include "DrawMark.h"

#include "ArchiveShape.h"

#include <algorithm>
#include <charconv>

namespace archive {
namespace {

constexpr std::string_view kHeading = "drumo draw entry\n";

// The number must fill `text`: from_chars stops at the first character it cannot use, so "12x"
// yields 12 but ends early and is refused. Empty text and values too large for the type come back
// as errors.
template <typename Number> bool parseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The value of the line "key VALUE" at the start of `text`, which then moves past it.
std::optional<std::string_view> take(std::string_view& text, std::string_view key) {
    // The size test comes before the index, which would otherwise run past the end when `text` is
    // just the key.
    if (text.substr(0, key.size()) != key || text.size() <= key.size() || text[key.size()] != ' ')
        return std::nullopt;
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos)
        return std::nullopt;
    // For "length 7360" the key has 6 characters and the line feed is at 11, so the value is the
    // 11 - 6 - 1 = 4 characters from 7.
    const std::string_view value = text.substr(key.size() + 1, lf - key.size() - 1);
    text.remove_prefix(lf + 1);
    return value;
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // Without the cast, a byte above 127 could be a negative char and index before the table.
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // Both characters must be digits: "4g" parses as 4 but ends after one character.
        if (error != std::errc() || end != text.data() + i + 2)
            return std::nullopt;
        out += static_cast<char>(value);
    }
    return out;
}

} // namespace

std::string drawMarkPath(const std::string& resolvedArchive) {
    return resolvedArchive + ".drawing";
}

std::string formatDrawMark(const DrawMark& mark) {
    return std::string(kHeading) + "length " + std::to_string(mark.length) + "\nfile " +
           std::to_string(mark.file.volume) + ":" + std::to_string(mark.file.file) +
           "\nlast-bytes " + hex(mark.lastBytes) + "\narchive " + mark.archive;
}

std::optional<DrawMark> parseDrawMark(std::string_view text) {
    if (text.substr(0, kHeading.size()) != kHeading)
        return std::nullopt;
    text.remove_prefix(kHeading.size());
    DrawMark mark;
    const auto length = take(text, "length");
    const auto file = take(text, "file");
    const auto last = take(text, "last-bytes");
    // from_chars accepts a minus sign for a signed type, and bytesBefore needs a length of at
    // least 0.
    if (!length || !file || !last || !parseNumber(*length, mark.length) || mark.length < 0)
        return std::nullopt;
    const std::size_t colon = file->find(':');
    if (colon == std::string_view::npos || !parseNumber(file->substr(0, colon), mark.file.volume) ||
        !parseNumber(file->substr(colon + 1), mark.file.file))
        return std::nullopt;
    const auto bytes = unhex(*last);
    if (!bytes || bytes->size() > kMarkLastBytes)
        return std::nullopt;
    mark.lastBytes = *bytes;
    constexpr std::string_view kArchive = "archive ";
    if (text.substr(0, kArchive.size()) != kArchive || text.size() == kArchive.size())
        return std::nullopt;
    // The name comes last and has no terminator, so one that contains a line feed still reads back
    // whole.
    mark.archive = std::string(text.substr(kArchive.size()));
    return mark;
}

std::optional<std::string> bytesBefore(FileOps& ops, const std::string& path, std::int64_t length) {
    // A length of 7360 gives the 32 bytes from 7328; a length of 10 gives all 10 from 0.
    const std::int64_t from = std::max<std::int64_t>(0, length - std::int64_t{kMarkLastBytes});
    std::string bytes(static_cast<std::size_t>(length - from), '\0');
    const int handle = ops.openForRead(path);
    if (handle < 0)
        return std::nullopt;
    std::size_t got = 0;
    // A read may return less than asked, so it goes on from `got`. 0 ends the loop at the end of
    // the file, and a negative result breaks out before it can be added.
    for (std::int64_t n = 1; got < bytes.size() && n > 0; got += static_cast<std::size_t>(n))
        if ((n = ops.readAt(handle, from + static_cast<std::int64_t>(got), bytes.data() + got,
                            bytes.size() - got)) < 0)
            break;
    ops.close(handle);
    if (got != bytes.size())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> disproveDraw(FileOps& ops, std::string_view markText,
                                        const std::string& resolvedArchive,
                                        const FileIdentity& identity, const ArchiveShape& shape) {
    const std::optional<DrawMark> mark = parseDrawMark(markText);
    if (!mark)
        return "it cannot be read as one";
    if (mark->archive != resolvedArchive)
        return "it was made for " + mark->archive;
    if (!(mark->file == identity))
        return "it was made for another file of that name, which has been replaced since";
    // The tail must start where the draw began: any whole draw between them was written after
    // it, and a draw that began inside part of another was not this entry's alone.
    if (static_cast<std::uint64_t>(mark->length) != shape.wholeDrawsEnd)
        return "the draw it marks began at byte " + std::to_string(mark->length) +
               ", but the last whole draw ends at byte " + std::to_string(shape.wholeDrawsEnd);
    // An archive that cannot be read gives nothing, which equals no string, so it disproves the
    // mark too.
    if (bytesBefore(ops, resolvedArchive, mark->length) != mark->lastBytes)
        return "the bytes before byte " + std::to_string(mark->length) +
               " are no longer the ones it recorded";
    return std::nullopt;
}

} // namespace archive
