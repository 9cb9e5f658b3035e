#include "FileOps.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// realpath(), as a string; nothing when it fails.
std::optional<std::string> realPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::nullopt;
    std::string text(real);
    std::free(real);
    return text;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name just made or moved in a folder is on disk only once the folder is.
bool syncFolderOf(const std::string& path) {
    const int folder = openRetrying(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    const bool synced = folder >= 0 && ::fsync(folder) == 0;
    const int error = errno;
    if (folder >= 0)
        ::close(folder);
    errno = error;
    return synced;
}

// Where a symbolic link points, taken from its own folder; nothing when it is not one.
std::optional<std::string> linkTarget(const std::string& path) {
    std::vector<char> target(4096);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) == target.size())
        return std::nullopt;
    const std::string text(target.data(), static_cast<std::size_t>(n));
    if (text[0] == '/' || path.find('/') == std::string::npos)
        return text;
    return folderOf(path) + "/" + text;
}

// The extended attributes of one file (POSIX access lists among them) given to another, as
// far as the system lets us: a file system without them, or one that is not ours to set
// (a security label), leaves the copy without them.
void copyAttributes(int from, int to) {
    std::vector<char> names(4096);
    ssize_t n;
    while ((n = ::flistxattr(from, names.data(), names.size())) < 0 && errno == ERANGE)
        names.resize(names.size() * 4);
    if (n <= 0)
        return;
    std::vector<char> value(4096);
    for (const char* name = names.data(); name < names.data() + n; name += std::strlen(name) + 1) {
        ssize_t size;
        while ((size = ::fgetxattr(from, name, value.data(), value.size())) < 0 && errno == ERANGE)
            value.resize(value.size() * 4);
        if (size >= 0)
            (void)::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0);
    }
}

// A file without a name in the temporary folder (FileOps::createScratch); -1 on failure.
int scratchFile() {
    const char* given = std::getenv("TMPDIR");
    const std::string folder = given && *given ? given : "/tmp";
#ifdef O_TMPFILE
    // Never given a name at all, where the file system can (O_EXCL: nor ever linked to one).
    if (const int fd = openRetrying(folder.c_str(), O_RDWR | O_TMPFILE | O_EXCL, 0600); fd >= 0)
        return fd;
#endif
    // Elsewhere a name of its own, removed at once: killed in between, an empty file stays.
    std::string name = folder + "/drumo-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return -1;
    if (::unlink(name.c_str()) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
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
    int createScratch() override { return scratchFile(); }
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
    std::int64_t readAt(int handle, std::int64_t offset, char* data, std::size_t size) override {
        ssize_t n;
        do {
            n = ::pread(handle, data, size, static_cast<off_t>(offset));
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
    std::optional<FileIdentity> identity(int handle) override {
        struct stat st {};
        if (::fstat(handle, &st) != 0)
            return std::nullopt;
        return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                            static_cast<std::uint64_t>(st.st_ino),
                            static_cast<std::uint32_t>(st.st_nlink)};
    }
    std::string resolve(const std::string& path) override { return resolveFollowing(path, 0); }
    bool exists(const std::string& path) override {
        struct stat st {};
        return !path.empty() && ::lstat(path.c_str(), &st) == 0;
    }
    bool copyPermissions(int from, int to) override {
        struct stat st {};
        if (::fstat(from, &st) != 0 || ::fchmod(to, st.st_mode & 07777) != 0)
            return false;
        // An access list sets the group bits as its mask, which the mode above already holds.
        copyAttributes(from, to);
        return true;
    }
    bool copyOwner(int from, int to) override {
        struct stat st {};
        if (::fstat(from, &st) != 0)
            return false;
        if (::fchown(to, st.st_uid, st.st_gid) == 0)
            return true;
        // Not the owner's to give: keep at least the group, which a member may set.
        const int error = errno;
        (void)::fchown(to, static_cast<uid_t>(-1), st.st_gid);
        errno = error;
        return false;
    }
    Replaced replaceHeld(int& held, const std::string& from, const std::string& to,
                         const std::function<bool()>&) override {
        // The lock stays held through the rename, so that no writer appends to the old file
        // once the new one is ready; a writer that opens the name next gets the new file.
        (void)held;
        if (::rename(from.c_str(), to.c_str()) != 0)
            return Replaced::No;
        return syncFolderOf(to) ? Replaced::Yes : Replaced::YesUnsynced;
    }
    bool renameNew(const std::string& from, const std::string& to) override {
        int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that rename: a second name, then the first one goes.
            result = ::link(from.c_str(), to.c_str());
            if (result == 0)
                (void)::unlink(from.c_str());
        }
        return result == 0 && syncFolderOf(to);
    }
    std::string lastError() override { return std::strerror(errno); }
    Failure::Cause lastCause() override {
        switch (errno) {
        case EWOULDBLOCK:
        case ETXTBSY:
            return Failure::Cause::InUse;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Failure::Cause::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return Failure::Cause::Denied;
        case ENOENT:
        case ENOTDIR:
            return Failure::Cause::Missing;
        case ENAMETOOLONG:
            return Failure::Cause::NameTooLong;
        case EISDIR:
        case ENXIO: // a FIFO without a reader, a device without its hardware
        case ENODEV:
            return Failure::Cause::NotAFile;
        default:
            return Failure::Cause::Unknown;
        }
    }

private:
    static int fail(int error) {
        errno = error;
        return -1;
    }

    std::string resolveFollowing(const std::string& path, int depth) {
        if (path.empty())
            return path;
        if (auto real = realPath(path))
            return *real;
        // A link to a file not made yet stands for that file, as opening it would create it.
        if (const auto target = depth < 40 ? linkTarget(path) : std::nullopt)
            return resolveFollowing(*target, depth + 1);
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return path;
        if (auto folder = realPath(folderOf(path)))
            return *folder + (*folder == "/" ? "" : "/") + name;
        return path;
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

unsigned processorsToRun() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    const unsigned said = std::thread::hardware_concurrency();
    return said > 0 ? said : 1;
}

// Arguments are bytes here, UTF-8 in every locale the program supports.
std::vector<std::string> programArguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace archive
