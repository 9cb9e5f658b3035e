#include "FileOps.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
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

bool sameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class PosixFileOps final : public FileOps {
public:
    int openForAppend(const std::string& path) override {
        if (path.empty())
            return fail(ENOENT);
        return openRetrying(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    }
    int openForRead(const std::string& path) override {
        if (path.empty())
            return fail(ENOENT);
        return openRetrying(path.c_str(), O_RDONLY);
    }
    int createNew(const std::string& path) override {
        if (path.empty())
            return fail(ENOENT);
        return openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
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

    bool tryLock(int handle) override {
        int result;
        do {
            result = ::flock(handle, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        return result == 0;
    }
    bool isFileAt(int handle, const std::string& path) override {
        struct stat open {
        }, named{};
        return ::fstat(handle, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
               sameIdentity(open, named);
    }
    bool sameFile(int handle, int other) override {
        struct stat a {
        }, b{};
        return ::fstat(handle, &a) == 0 && ::fstat(other, &b) == 0 && sameIdentity(a, b);
    }
    bool copyPermissions(int from, int to) override {
        struct stat st {};
        return ::fstat(from, &st) == 0 && ::fchmod(to, st.st_mode & 07777) == 0;
    }
    bool replace(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0)
            return false;
        // The new name is on disk only once its folder is.
        const int folder = openRetrying(folderOf(to).c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0)
            return false;
        const bool synced = ::fsync(folder) == 0;
        ::close(folder);
        return synced;
    }
    std::string lastError() override { return std::strerror(errno); }

private:
    static int fail(int error) {
        errno = error;
        return -1;
    }
};

} // namespace

FileOps& FileOps::native() {
    static PosixFileOps ops;
    return ops;
}

void ignoreFileSizeLimitSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace archive
