#include "ArchiveReader.h"

#include <cstring>

namespace archive {
namespace {

enum class Parse { Done, NeedMore, Fail };

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsField(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Parses one field at p. When `final` is false the data may go on past `end`, so any decision that
// depends on what follows `end` asks for more instead of guessing.
Parse parseField(const char*& p, const char* end, bool final, std::string& value) {
    while (p < end && isBlank(*p))
        ++p;
    if (p == end)
        return final ? Parse::Fail : Parse::NeedMore;

    value.clear();
    if (*p == '"') {
        ++p;
        for (;;) {
            const char* quote = static_cast<const char*>(std::memchr(p, '"', end - p));
            if (!quote) {
                if (!final)
                    return Parse::NeedMore;
                // An unclosed quote takes the rest of the data.
                value.append(p, end);
                p = end;
                return Parse::Done;
            }
            value.append(p, quote);
            if (quote + 1 == end && !final)
                return Parse::NeedMore;
            if (quote + 1 < end && quote[1] == '"') {
                value += '"';
                p = quote + 2;
                continue;
            }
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
        value.assign(start, last);
    }

    if (p == end)
        return final ? Parse::Done : Parse::NeedMore;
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

Parse parseRecord(const char*& p, const char* end, bool final, Record& record) {
    for (std::string& value : record) {
        const Parse result = parseField(p, end, final, value);
        if (result != Parse::Done)
            return result;
    }
    return Parse::Done;
}

} // namespace

ArchiveReader::ArchiveReader(const std::string& path, std::size_t bufferSize, FileOps& ops)
    : ops_(ops), path_(path), buffer_(bufferSize > 0 ? bufferSize : 1) {
    handle_ = ops_.openForRead(path);
    if (handle_ < 0)
        throw Failure(Failure::Kind::Open, "cannot open '" + path + "' for reading");
    if (!ops_.isRegularFile(handle_)) {
        ops_.close(handle_);
        handle_ = -1;
        throw Failure(Failure::Kind::Open, "'" + path + "' is not a regular file");
    }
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
    }
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    const std::int64_t n = ops_.read(handle_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0)
        throw Failure(Failure::Kind::Read, "cannot read '" + path_ + "'", offset());
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
}

bool ArchiveReader::atEnd() {
    while (pos_ == end_) {
        if (!fill())
            return true;
    }
    return false;
}

void ArchiveReader::readRecord(Record& record) {
    for (;;) {
        const char* p = buffer_.data() + pos_;
        const Parse result = parseRecord(p, buffer_.data() + end_, eof_, record);
        if (result == Parse::Done) {
            pos_ = static_cast<std::size_t>(p - buffer_.data());
            ++recordsRead_;
            return;
        }
        if (result == Parse::Fail)
            throw Failure(Failure::Kind::Read,
                          "'" + path_ + "' ends inside record " + std::to_string(recordsRead_ + 1),
                          offset());
        fill();
    }
}

} // namespace archive
