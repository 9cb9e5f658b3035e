#pragma once

#include "FileOps.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// One read-only file held in memory, so a fuzzer can hand the reader any bytes at full speed,
// and tiny reads make every record cross the buffer's edge.
class MemoryFile final : public archive::ForwardingFileOps {
public:
    MemoryFile(std::string_view bytes, std::size_t largestRead)
        : bytes_(bytes)
        , largestRead_(std::max<std::size_t>(1, largestRead)) {}

    int openForAppend(const std::string&) override { return -1; }
    int openForRead(const std::string&) override { return 3; }
    bool isRegularFile(int) override { return true; }
    std::int64_t write(int, const char*, std::size_t) override { return -1; }
    std::int64_t read(int, char* data, std::size_t size) override {
        const std::size_t n = std::min({size, largestRead_, bytes_.size() - offset_});
        std::memcpy(data, bytes_.data() + offset_, n);
        offset_ += n;
        return static_cast<std::int64_t>(n);
    }
    std::int64_t size(int) override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t position(int) override { return static_cast<std::int64_t>(offset_); }
    bool truncate(int, std::int64_t) override { return false; }
    bool sync(int) override { return true; }
    bool close(int) override { return true; }
    bool removeFile(const std::string&) override { return false; }

private:
    std::string_view bytes_;
    std::size_t largestRead_;
    std::size_t offset_ = 0;
};
