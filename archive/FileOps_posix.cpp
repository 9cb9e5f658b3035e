#include "FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {
namespace {

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

class PosixFileOps final : public FileOps {
public:
    int openForAppend(const std::string& path) override {
        if (path.empty())
            return -1;
        return openRetrying(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    }
    int openForRead(const std::string& path) override {
        if (path.empty())
            return -1;
        return openRetrying(path.c_str(), O_RDONLY);
    }
    bool isRegularFile(int handle) override {
        struct stat st {};
        return ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
    }
    std::int64_t write(int handle, const char* data, std::size_t size) override {
        ssize_t n;
        do {
            n = ::write(handle, data, size);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    std::int64_t read(int handle, char* data, std::size_t size) override {
        ssize_t n;
        do {
            n = ::read(handle, data, size);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    std::int64_t size(int handle) override {
        struct stat st {};
        return ::fstat(handle, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
    }
    std::int64_t position(int handle) override { return ::lseek(handle, 0, SEEK_CUR); }
    bool truncate(int handle, std::int64_t length) override {
        return ::ftruncate(handle, static_cast<off_t>(length)) == 0;
    }
    bool sync(int handle) override { return ::fsync(handle) == 0; }
    bool close(int handle) override { return ::close(handle) == 0; }
    bool removeFile(const std::string& path) override {
        // unlink refuses folders and removes a link, not what it points to.
        return !path.empty() && ::unlink(path.c_str()) == 0;
    }
};

} // namespace

FileOps& FileOps::native() {
    static PosixFileOps ops;
    return ops;
}

} // namespace archive
