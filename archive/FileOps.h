#pragma once

#include "Record.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace archive {

// Which file a handle holds, as the system tells files apart: device and inode, or volume and
// file index on Windows. Two names of one file have the same identity.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::uint32_t links = 0; // how many names the file has
    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && file == other.file;
    }
};

// How putting a new file in an archive's place ended.
enum class Replaced {
    No,          // refused by the system; the archive is as it was
    Changed,     // the archive changed while the replace waited for it; it is as it was
    Yes,         // the new file is in place, and on disk
    YesUnsynced, // in place, but its folder could not be saved to disk: a power loss may undo it
};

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
    // A file of the program's own, for what it reads once and must read again, in the system's
    // folder for temporary files, with no name anyone else can open: the system deletes it when
    // it is closed or the program ends, however it ends. Read and write; -1 on failure.
    virtual int createScratch() = 0;
    virtual bool isRegularFile(int handle) = 0;
    // Bytes written or read, or -1 on failure.
    virtual std::int64_t write(int handle, const char* data, std::size_t size) = 0;
    virtual std::int64_t read(int handle, char* data, std::size_t size) = 0;
    // Reads at an offset; where the handle reads next after it is not defined.
    virtual std::int64_t readAt(int handle, std::int64_t offset, char* data, std::size_t size) = 0;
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
    virtual std::optional<FileIdentity> identity(int handle) = 0;
    // The name the system knows a path's file by: absolute, every symbolic link followed. For a
    // file not made yet, its folder's such name and its own; the path itself when neither is.
    virtual std::string resolve(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    // Gives `to` the access rights of `from`'s file, exactly: its mode, and its access lists and
    // other extended attributes where the system has them and lets us set them.
    virtual bool copyPermissions(int from, int to) = 0;
    // Gives `to` the owner and group of `from`'s file; false when the system refuses either.
    virtual bool copyOwner(int from, int to) = 0;
    // Put `from` in the place of `to` in one step, and make that survive a power loss. `held` is
    // an open handle of `to` holding its lock. Where the system can replace a file that is open,
    // it stays open, so that the caller can still see what reached the old file; where it cannot
    // (older Windows), it is closed first and set to -1, and `unchanged` is asked before each try
    // whether `to` is still what the caller read, since nothing guards it in between. A `held`
    // of -1 replaces a file nobody locks.
    virtual Replaced replaceHeld(int& held, const std::string& from, const std::string& to,
                                 const std::function<bool()>& unchanged) = 0;
    // Gives `from` the name `to`, in one step, only if nothing has that name yet; synced.
    virtual bool renameNew(const std::string& from, const std::string& to) = 0;
    // Why the last operation of this thread failed, in the system's words, and in the terms of
    // what a user can do about it.
    virtual std::string lastError() = 0;
    virtual Failure::Cause lastCause() = 0;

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
    int createScratch() override { return next_.createScratch(); }
    bool isRegularFile(int h) override { return next_.isRegularFile(h); }
    std::int64_t write(int h, const char* d, std::size_t n) override {
        return next_.write(h, d, n);
    }
    std::int64_t read(int h, char* d, std::size_t n) override { return next_.read(h, d, n); }
    std::int64_t readAt(int h, std::int64_t at, char* d, std::size_t n) override {
        return next_.readAt(h, at, d, n);
    }
    std::int64_t size(int h) override { return next_.size(h); }
    std::int64_t position(int h) override { return next_.position(h); }
    bool truncate(int h, std::int64_t length) override { return next_.truncate(h, length); }
    bool sync(int h) override { return next_.sync(h); }
    bool close(int h) override { return next_.close(h); }
    bool removeFile(const std::string& p) override { return next_.removeFile(p); }
    bool tryLock(int h) override { return next_.tryLock(h); }
    bool isFileAt(int h, const std::string& p) override { return next_.isFileAt(h, p); }
    bool sameFile(int h, int other) override { return next_.sameFile(h, other); }
    std::optional<FileIdentity> identity(int h) override { return next_.identity(h); }
    std::string resolve(const std::string& p) override { return next_.resolve(p); }
    bool exists(const std::string& p) override { return next_.exists(p); }
    bool copyPermissions(int from, int to) override { return next_.copyPermissions(from, to); }
    bool copyOwner(int from, int to) override { return next_.copyOwner(from, to); }
    Replaced replaceHeld(int& held, const std::string& from, const std::string& to,
                         const std::function<bool()>& unchanged) override {
        return next_.replaceHeld(held, from, to, unchanged);
    }
    bool renameNew(const std::string& from, const std::string& to) override {
        return next_.renameNew(from, to);
    }
    std::string lastError() override { return next_.lastError(); }
    Failure::Cause lastCause() override { return next_.lastCause(); }

private:
    FileOps& next_;
};

// Writes all of `data`, however many writes it takes; false when one fails.
inline bool writeAll(FileOps& ops, int handle, const char* data, std::size_t size) {
    while (size > 0) {
        const std::int64_t n = ops.write(handle, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a write past the process's file-size limit fail like a full disk, instead of killing
// the process before it can cut a partial record back. Each program calls it at start.
void ignoreFileSizeLimitSignal();

// The processors this process may run on: those the system leaves it (a set it is bound to, as
// `taskset` or a container's CPU set gives; not a share of time), at least one.
unsigned processorsToRun();

// The arguments after the program's name, as UTF-8 whatever the system's own encoding of them.
std::vector<std::string> programArguments(int argc, char* argv[]);

} // namespace archive
