#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace archive {

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one file inside a zip archive, as the official history comes, read as its bytes arrive
// (from a file or from standard input alike): stored or deflated, inflated by zlib, its length
// and CRC checked at its end. A zip of more than one file, or one that needs what a single
// pass cannot give (a stored file of unknown length), is refused with a ZipError.
class ZipEntryReader {
public:
    // Like FileOps::read: bytes read, 0 at the end, -1 on failure.
    using Source = std::function<std::int64_t(char*, std::size_t)>;
    explicit ZipEntryReader(Source source);
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    // Up to `size` bytes of the file, 0 once it is all read. Throws ZipError; -1 when the
    // source failed.
    std::int64_t read(char* out, std::size_t size);
    // The file's name inside the archive.
    const std::string& name() const { return name_; }

    // True for bytes that begin a zip archive.
    static bool startsZip(std::string_view bytes);

private:
    struct Inflater;
    bool fill();
    std::size_t take(char* out, std::size_t size);
    void finishEntry();

    Source source_;
    std::string buffer_; // read from the source, not used yet
    std::size_t at_ = 0;
    bool sourceEnded_ = false;
    std::string name_;
    std::uint16_t flags_ = 0, method_ = 0;
    std::uint32_t crc_ = 0, expectedCrc_ = 0;
    std::uint64_t compressedLeft_ = 0, expectedSize_ = 0, produced_ = 0;
    bool done_ = false;
    std::unique_ptr<Inflater> inflater_;
};

} // namespace archive
