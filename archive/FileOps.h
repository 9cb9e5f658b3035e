#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace archive {

// Everything the archive code asks of the operating system, in one small table, so that a test
// can put a failing disk under the writer. Handles are the platform's file descriptors.
class FileOps {
public:
    virtual ~FileOps() = default;

    // Open an existing or new file for appending; -1 on failure. Never hangs on a FIFO.
    virtual int openForAppend(const std::string& path) = 0;
    // Open an existing file for reading; -1 on failure. Never hangs on a FIFO.
    virtual int openForRead(const std::string& path) = 0;
    virtual bool isRegularFile(int handle) = 0;
    // Bytes written or read, or -1 on failure.
    virtual std::int64_t write(int handle, const char* data, std::size_t size) = 0;
    virtual std::int64_t read(int handle, char* data, std::size_t size) = 0;
    // The file's length, or -1.
    virtual std::int64_t size(int handle) = 0;
    // The position after the last write, which in append mode is the end of what we wrote.
    virtual std::int64_t position(int handle) = 0;
    virtual bool truncate(int handle, std::int64_t length) = 0;
    virtual bool sync(int handle) = 0;
    virtual bool close(int handle) = 0;
    // Remove one file (or symbolic link); never a folder.
    virtual bool removeFile(const std::string& path) = 0;

    static FileOps& native();
};

} // namespace archive
