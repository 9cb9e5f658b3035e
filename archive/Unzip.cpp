#include "Unzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace archive {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kDataDescriptor = 0x08074b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kStored = 0, kDeflated = 8;
constexpr std::uint16_t kSizesAfterData = 1u << 3;
constexpr std::uint16_t kEncrypted = 1u << 0;

std::uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | u[1] << 8);
}

std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
           static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24;
}

} // namespace

struct ZipEntryReader::Inflater {
    z_stream stream{};
    bool open = false;
    ~Inflater() {
        if (open)
            inflateEnd(&stream);
    }
};

bool ZipEntryReader::startsZip(std::string_view bytes) {
    return bytes.size() >= 4 && le32(bytes.data()) == kLocalHeader;
}

ZipEntryReader::ZipEntryReader(Source source)
    : source_(std::move(source))
    , inflater_(std::make_unique<Inflater>()) {
    while (buffer_.size() < kLocalHeaderSize && fill()) {
    }
    if (!startsZip(buffer_))
        throw ZipError("not a zip archive");
    if (buffer_.size() < kLocalHeaderSize)
        throw ZipError("the zip archive ends inside its first header");
    const char* h = buffer_.data();
    flags_ = le16(h + 6);
    method_ = le16(h + 8);
    expectedCrc_ = le32(h + 14);
    compressedLeft_ = le32(h + 18);
    expectedSize_ = le32(h + 22);
    const std::size_t nameLength = le16(h + 26), extraLength = le16(h + 28);
    while (buffer_.size() < kLocalHeaderSize + nameLength + extraLength && fill()) {
    }
    if (buffer_.size() < kLocalHeaderSize + nameLength + extraLength)
        throw ZipError("the zip archive ends inside its first header");
    name_ = buffer_.substr(kLocalHeaderSize, nameLength);
    at_ = kLocalHeaderSize + nameLength + extraLength;
    if (flags_ & kEncrypted)
        throw ZipError("the file inside the zip archive is encrypted");
    if (method_ == kDeflated) {
        if (inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK)
            throw ZipError("cannot start inflating the zip archive");
        inflater_->open = true;
    } else if (method_ != kStored || (flags_ & kSizesAfterData)) {
        throw ZipError("the file inside the zip archive is compressed in a way not supported "
                       "(method " +
                       std::to_string(method_) + ")");
    }
}

ZipEntryReader::~ZipEntryReader() = default;

bool ZipEntryReader::fill() {
    if (sourceEnded_)
        return false;
    if (at_ > 0 && at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    }
    char chunk[1 << 16];
    const std::int64_t n = source_(chunk, sizeof chunk);
    if (n < 0)
        throw ZipError("cannot read the zip archive");
    if (n == 0) {
        sourceEnded_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::int64_t ZipEntryReader::read(char* out, std::size_t size) {
    while (!done_ && size > 0) {
        const std::size_t n = take(out, size);
        if (n > 0) {
            crc_ = static_cast<std::uint32_t>(
                crc32(crc_, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(n)));
            produced_ += n;
            return static_cast<std::int64_t>(n);
        }
    }
    return 0;
}

// Some of the file's bytes, or none yet (when it needs more input, or has just ended).
std::size_t ZipEntryReader::take(char* out, std::size_t size) {
    if (method_ == kStored) {
        if (compressedLeft_ == 0) {
            finishEntry();
            return 0;
        }
        if (at_ == buffer_.size() && !fill())
            throw ZipError("the zip archive ends inside its file");
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>({size, buffer_.size() - at_, compressedLeft_}));
        std::memcpy(out, buffer_.data() + at_, n);
        at_ += n;
        compressedLeft_ -= n;
        return n;
    }
    if (at_ == buffer_.size() && !fill())
        throw ZipError("the zip archive ends inside its file");
    z_stream& z = inflater_->stream;
    z.next_in = reinterpret_cast<Bytef*>(buffer_.data() + at_);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(buffer_.size() - at_, 1u << 30));
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    const int result = inflate(&z, Z_NO_FLUSH);
    const std::size_t consumed = (buffer_.size() - at_) - z.avail_in;
    at_ += consumed;
    const std::size_t produced = std::min<std::size_t>(size, 1u << 30) - z.avail_out;
    if (result == Z_STREAM_END) {
        // What was inflated is handed out first; the end is settled on the next call.
        if (produced > 0) {
            method_ = kStored;
            compressedLeft_ = 0;
            return produced;
        }
        finishEntry();
        return 0;
    }
    if (result != Z_OK && result != Z_BUF_ERROR)
        throw ZipError("the file inside the zip archive is damaged");
    return produced;
}

// The file's length and CRC, from its header or from the descriptor after it, and nothing but
// the archive's directory after that: a second file is not one history.
void ZipEntryReader::finishEntry() {
    done_ = true;
    const auto need = [&](std::size_t bytes) {
        while (buffer_.size() - at_ < bytes && fill()) {
        }
        return buffer_.size() - at_ >= bytes;
    };
    if (flags_ & kSizesAfterData) {
        if (!need(16))
            throw ZipError("the zip archive ends after its file");
        std::size_t skip = le32(buffer_.data() + at_) == kDataDescriptor ? 4 : 0;
        expectedCrc_ = le32(buffer_.data() + at_ + skip);
        expectedSize_ = le32(buffer_.data() + at_ + skip + 8);
        at_ += skip + 12;
    }
    if (crc_ != expectedCrc_ || (produced_ & 0xffffffffu) != expectedSize_)
        throw ZipError("the file inside the zip archive is damaged (its check does not match)");
    if (need(4) && le32(buffer_.data() + at_) == kLocalHeader)
        throw ZipError("the zip archive holds more than one file");
    if (need(4) && le32(buffer_.data() + at_) != kCentralHeader)
        throw ZipError("the zip archive has something unexpected after its file");
}

} // namespace archive
