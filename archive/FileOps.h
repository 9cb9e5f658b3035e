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

    // Open an existing or new file for appending; -1 on failure. Never hangs on a FIFO. Every
    // write goes to the end of the file in one step, whoever else appends.
    virtual int openForAppend(const std::string& path) = 0;
    // Open an existing file for reading; -1 on failure. Never hangs on a FIFO.
    virtual int openForRead(const std::string& path) = 0;
    // Create a file that must not exist yet, for writing; -1 on failure.
    virtual int createNew(const std::string& path) = 0;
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

    // An exclusive advisory lock held until the handle is closed, taken without waiting: false
    // when another handle holds it. Readers never take it and are never blocked by it.
    virtual bool tryLock(int handle) = 0;
    // True when the handle's file is the one the path names now (not one renamed away).
    virtual bool isFileAt(int handle, const std::string& path) = 0;
    virtual bool sameFile(int handle, int other) = 0;
    // Gives `to` the access rights of `from`'s file.
    virtual bool copyPermissions(int from, int to) = 0;
    // Put `from` in the place of `to` in one step, and make that survive a power loss.
    virtual bool replace(const std::string& from, const std::string& to) = 0;
    // Why the last operation of this thread failed, in the system's words.
    virtual std::string lastError() = 0;

    static FileOps& native();
};

// Passes every operation on to another table; a test's table overrides only what it changes.
class ForwardingFileOps : public FileOps {
public:
    explicit ForwardingFileOps(FileOps& next = FileOps::native())
        : next_(next) {}
    int openForAppend(const std::string& p) override { return next_.openForAppend(p); }
    int openForRead(const std::string& p) override { return next_.openForRead(p); }
    int createNew(const std::string& p) override { return next_.createNew(p); }
    bool isRegularFile(int h) override { return next_.isRegularFile(h); }
    std::int64_t write(int h, const char* d, std::size_t n) override {
        return next_.write(h, d, n);
    }
    std::int64_t read(int h, char* d, std::size_t n) override { return next_.read(h, d, n); }
    std::int64_t size(int h) override { return next_.size(h); }
    std::int64_t position(int h) override { return next_.position(h); }
    bool truncate(int h, std::int64_t length) override { return next_.truncate(h, length); }
    bool sync(int h) override { return next_.sync(h); }
    bool close(int h) override { return next_.close(h); }
    bool removeFile(const std::string& p) override { return next_.removeFile(p); }
    bool tryLock(int h) override { return next_.tryLock(h); }
    bool isFileAt(int h, const std::string& p) override { return next_.isFileAt(h, p); }
    bool sameFile(int h, int other) override { return next_.sameFile(h, other); }
    bool copyPermissions(int from, int to) override { return next_.copyPermissions(from, to); }
    bool replace(const std::string& from, const std::string& to) override {
        return next_.replace(from, to);
    }
    std::string lastError() override { return next_.lastError(); }

private:
    FileOps& next_;
};

// Makes a write past the process's file-size limit fail like a full disk, instead of killing
// the process before it can cut a partial record back. Each program calls it at start.
void ignoreFileSizeLimitSignal();

} // namespace archive
