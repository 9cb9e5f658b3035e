#include "ArchiveReader.h"

#include <algorithm>
#include <cstring>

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

void ArchiveReader::readRecord(Record& record) {
    const RecordView& view = readRecordView();
    for (int f = 0; f < kFieldsPerRecord; ++f)
        record[f].assign(view[f]);
}

} // namespace archive
