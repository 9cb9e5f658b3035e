#include "FileOps.h"

#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

namespace archive {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int toFd(HANDLE h) {
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
    if (fd < 0)
        ::CloseHandle(h);
    return fd;
}

bool identityOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    return h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info) != 0;
}

bool sameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// Binary throughout: the archive writes its own CR LF and reads every byte as stored. Handles
// are Win32 handles behind CRT descriptors, so that the rest of the code sees small integers.
class Win32FileOps final : public FileOps {
public:
    int openForAppend(const std::string& path) override {
        if (path.empty())
            return fail(ERROR_FILE_NOT_FOUND);
        // Append data without write data: the system puts every write at the current end in one
        // step, as O_APPEND does (the CRT's _O_APPEND seeks, then writes). Read data is there
        // only because locking asks for it.
        return toFd(::CreateFileA(path.c_str(),
                                  FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    int openForRead(const std::string& path) override {
        if (path.empty())
            return fail(ERROR_FILE_NOT_FOUND);
        return toFd(::CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    int createNew(const std::string& path) override {
        if (path.empty())
            return fail(ERROR_FILE_NOT_FOUND);
        return toFd(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    bool isRegularFile(int handle) override {
        BY_HANDLE_FILE_INFORMATION info{};
        const HANDLE h = handleOf(handle);
        return ::GetFileType(h) == FILE_TYPE_DISK && identityOf(h, info) &&
               !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    std::int64_t write(int handle, const char* data, std::size_t size) override {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
        if (!::WriteFile(handleOf(handle), data, chunk, &written, nullptr))
            return -1;
        return written;
    }
    std::int64_t read(int handle, char* data, std::size_t size) override {
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
        if (!::ReadFile(handleOf(handle), data, chunk, &got, nullptr))
            return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
        return got;
    }
    std::int64_t size(int handle) override {
        LARGE_INTEGER size{};
        return ::GetFileSizeEx(handleOf(handle), &size) ? size.QuadPart : -1;
    }
    std::int64_t position(int handle) override {
        LARGE_INTEGER zero{}, at{};
        return ::SetFilePointerEx(handleOf(handle), zero, &at, FILE_CURRENT) ? at.QuadPart : -1;
    }
    bool truncate(int handle, std::int64_t length) override {
        // The append handle may not move the end back; a second handle to the same file may.
        const HANDLE writable = ::ReOpenFile(handleOf(handle), GENERIC_WRITE, kShareAll, 0);
        if (writable == INVALID_HANDLE_VALUE)
            return false;
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = length;
        const bool cut =
            ::SetFileInformationByHandle(writable, FileEndOfFileInfo, &end, sizeof end) != 0;
        ::CloseHandle(writable);
        return cut;
    }
    bool sync(int handle) override {
        const HANDLE h = handleOf(handle);
        if (::FlushFileBuffers(h))
            return true;
        const HANDLE writable = ::ReOpenFile(h, GENERIC_WRITE, kShareAll, 0);
        if (writable == INVALID_HANDLE_VALUE)
            return false;
        const bool flushed = ::FlushFileBuffers(writable) != 0;
        ::CloseHandle(writable);
        return flushed;
    }
    bool close(int handle) override { return ::_close(handle) == 0; }
    bool removeFile(const std::string& path) override {
        // DeleteFileA refuses folders and removes a link, not what it points to.
        return !path.empty() && ::DeleteFileA(path.c_str()) != 0;
    }

    bool tryLock(int handle) override {
        // Locks on Windows are mandatory, so the lock covers one byte far past any data:
        // readers of the archive never meet it.
        OVERLAPPED at{};
        at.Offset = 0xFFFFFFFEu;
        at.OffsetHigh = 0x7FFFFFFFu;
        return ::LockFileEx(handleOf(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                            0, 1, 0, &at) != 0;
    }
    bool isFileAt(int handle, const std::string& path) override {
        const HANDLE named = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION a{}, b{};
        const bool same =
            identityOf(handleOf(handle), a) && identityOf(named, b) && sameIdentity(a, b);
        if (named != INVALID_HANDLE_VALUE)
            ::CloseHandle(named);
        return same;
    }
    bool sameFile(int handle, int other) override {
        BY_HANDLE_FILE_INFORMATION a{}, b{};
        return identityOf(handleOf(handle), a) && identityOf(handleOf(other), b) &&
               sameIdentity(a, b);
    }
    // A new file takes its folder's rights, as the archive did.
    bool copyPermissions(int, int) override { return true; }
    bool replace(const std::string& from, const std::string& to) override {
        return ::MoveFileExA(from.c_str(), to.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    std::string lastError() override {
        const DWORD error = ::GetLastError();
        char text[512] = {};
        const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                         nullptr, error, 0, text, sizeof text, nullptr);
        std::string message(text, n);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                    message.back() == '.' || message.back() == ' '))
            message.pop_back();
        return message.empty() ? "error " + std::to_string(error) : message;
    }

private:
    static int fail(DWORD error) {
        ::SetLastError(error);
        return -1;
    }
};

} // namespace

FileOps& FileOps::native() {
    static Win32FileOps ops;
    return ops;
}

// Windows has no file-size limit signal.
void ignoreFileSizeLimitSignal() {}

} // namespace archive
