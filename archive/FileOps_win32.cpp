#include "FileOps.h"

// windows.h first: the headers below need its definitions.
#include <windows.h>

#include <aclapi.h>
#include <bit>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <string>
#include <thread>
#include <vector>

namespace archive {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Names travel as UTF-8 inside the program; the system takes UTF-16, so that a name in any
// script works, not only those of the ANSI code page.
std::wstring wide(const std::string& text) {
    if (text.empty())
        return {};
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                              n);
    return out;
}

std::string utf8(const wchar_t* text, std::size_t size) {
    if (size == 0)
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), out.data(), n, nullptr,
                              nullptr);
    return out;
}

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

// A handle that only asks about a file (or folder), never blocks anyone else.
HANDLE openToAsk(const std::string& path) {
    return ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The final name of an open file, without the \\?\ prefix the system gives it.
std::optional<std::string> finalName(HANDLE h) {
    std::wstring text(32768, L'\0');
    const DWORD n = ::GetFinalPathNameByHandleW(h, text.data(), 32768, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= 32768)
        return std::nullopt;
    text.resize(n);
    if (text.rfind(L"\\\\?\\UNC\\", 0) == 0)
        text = L"\\\\" + text.substr(8);
    else if (text.rfind(L"\\\\?\\", 0) == 0)
        text = text.substr(4);
    return utf8(text.data(), text.size());
}

std::string fullName(const std::string& path) {
    const std::wstring w = wide(path);
    std::wstring name(32768, L'\0');
    const DWORD n = ::GetFullPathNameW(w.c_str(), 32768, name.data(), nullptr);
    return n == 0 || n >= 32768 ? path : utf8(name.data(), n);
}

// The system's FILE_RENAME_INFO with its flags, which older headers give as a BOOLEAN.
struct RenameInfo {
    DWORD flags;
    HANDLE root;
    DWORD nameLength;
    WCHAR name[1];
};
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames `source` over `target` in one step even while `target` is open (ours is, holding its
// lock), where the system can; nothing, with nothing changed, where it cannot.
std::optional<Replaced> renameOverOpenFile(const std::wstring& source, const std::wstring& target) {
    const HANDLE file =
        ::CreateFileW(source.c_str(), DELETE | SYNCHRONIZE | GENERIC_WRITE, kShareAll, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // The name as the system's own layer takes it: a whole path, with no Win32 rewriting.
    std::wstring name = target;
    if (name.rfind(L"\\\\", 0) == 0 && name.rfind(L"\\\\?\\", 0) != 0)
        name = L"\\\\?\\UNC\\" + name.substr(2);
    else if (name.size() > 2 && name[1] == L':')
        name = L"\\\\?\\" + name;
    const std::size_t bytes = sizeof(RenameInfo) + name.size() * sizeof(WCHAR);
    std::vector<char> buffer(bytes, 0);
    auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
    info->flags = kRenameReplaceIfExists | kRenamePosixSemantics;
    info->nameLength = static_cast<DWORD>(name.size() * sizeof(WCHAR));
    std::copy(name.begin(), name.end(), info->name);
    const bool renamed =
        ::SetFileInformationByHandle(file, kFileRenameInfoEx, info, static_cast<DWORD>(bytes)) != 0;
    // The rename's entry reaches the disk with the file's own metadata.
    const bool flushed = renamed && ::FlushFileBuffers(file) != 0;
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    ::SetLastError(error);
    if (!renamed)
        return std::nullopt;
    return flushed ? Replaced::Yes : Replaced::YesUnsynced;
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
        const int fd = toFd(
            ::CreateFileW(wide(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                          kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        // A folder is refused as access denied: say what it is.
        if (fd < 0 && ::GetLastError() == ERROR_ACCESS_DENIED) {
            const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                ::SetLastError(ERROR_DIRECTORY);
        }
        return fd;
    }
    int openForRead(const std::string& path) override {
        if (path.empty())
            return fail(ERROR_FILE_NOT_FOUND);
        return toFd(::CreateFileW(wide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    int createNew(const std::string& path) override {
        if (path.empty())
            return fail(ERROR_FILE_NOT_FOUND);
        return toFd(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    int createScratch() override {
        // The system's folder for temporary files, with its final backslash.
        std::wstring folder(MAX_PATH + 1, L'\0');
        DWORD n = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
        if (n > folder.size()) {
            folder.assign(n, L'\0');
            n = ::GetTempPathW(n, folder.data());
        }
        if (n == 0 || n >= folder.size())
            return n == 0 ? -1 : fail(ERROR_FILENAME_EXCED_RANGE);
        folder.resize(n);
        // A new name of our own, shared with nobody, that the system deletes when the handle is
        // closed, the program's end however it ends included; mostly kept in memory meanwhile.
        for (unsigned attempt = 0;; ++attempt) {
            const std::wstring name =
                folder + L"drumo-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(attempt) + L".tmp";
            const HANDLE h = ::CreateFileW(
                name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (h != INVALID_HANDLE_VALUE)
                return toFd(h);
            const DWORD error = ::GetLastError();
            if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
                return -1;
        }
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
    std::int64_t readAt(int handle, std::int64_t offset, char* data, std::size_t size) override {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
        if (!::ReadFile(handleOf(handle), data, chunk, &got, &at))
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
        // DeleteFileW refuses folders and removes a link, not what it points to.
        return !path.empty() && ::DeleteFileW(wide(path).c_str()) != 0;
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
        const HANDLE named = openToAsk(path);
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
    std::optional<FileIdentity> identity(int handle) override {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!identityOf(handleOf(handle), info))
            return std::nullopt;
        return FileIdentity{info.dwVolumeSerialNumber,
                            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                            info.nNumberOfLinks};
    }
    std::string resolve(const std::string& path) override {
        if (path.empty())
            return path;
        const HANDLE h = openToAsk(path);
        if (h != INVALID_HANDLE_VALUE) {
            const std::optional<std::string> name = finalName(h);
            ::CloseHandle(h);
            if (name)
                return *name;
        }
        return fullName(path);
    }
    bool exists(const std::string& path) override {
        return !path.empty() && ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // The access list (and whether it inherits from the folder) and the attributes of the
    // archive, given to the new file, since a rename keeps the new file's own.
    bool copyPermissions(int from, int to) override {
        const HANDLE source =
            ::ReOpenFile(handleOf(from), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, 0);
        if (source == INVALID_HANDLE_VALUE)
            return false;
        bool copied = true;
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        // A volume without access lists (FAT) has none to give.
        if (::GetSecurityInfo(source, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor) == ERROR_SUCCESS &&
            descriptor) {
            SECURITY_DESCRIPTOR_CONTROL control = 0;
            DWORD revision = 0;
            ::GetSecurityDescriptorControl(descriptor, &control, &revision);
            const SECURITY_INFORMATION what =
                DACL_SECURITY_INFORMATION |
                (control & SE_DACL_PROTECTED ? PROTECTED_DACL_SECURITY_INFORMATION
                                             : UNPROTECTED_DACL_SECURITY_INFORMATION);
            // Setting a list reads the one there first.
            const HANDLE target =
                ::ReOpenFile(handleOf(to), WRITE_DAC | READ_CONTROL, kShareAll, 0);
            copied = target != INVALID_HANDLE_VALUE &&
                     ::SetSecurityInfo(target, SE_FILE_OBJECT, what, nullptr, nullptr, dacl,
                                       nullptr) == ERROR_SUCCESS;
            if (target != INVALID_HANDLE_VALUE)
                ::CloseHandle(target);
            ::LocalFree(descriptor);
        }
        FILE_BASIC_INFO basic{};
        if (copied && ::GetFileInformationByHandleEx(source, FileBasicInfo, &basic, sizeof basic)) {
            FILE_BASIC_INFO attributes{};
            attributes.FileAttributes = basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
            // Times of zero are left as they are.
            copied = ::SetFileInformationByHandle(handleOf(to), FileBasicInfo, &attributes,
                                                  sizeof attributes) != 0;
        }
        ::CloseHandle(source);
        return copied;
    }
    bool copyOwner(int, int) override { return true; }
    Replaced replaceHeld(int& held, const std::string& from, const std::string& to,
                         const std::function<bool()>& unchanged) override {
        const std::wstring source = wide(from), target = wide(to);
        // Windows 10 and later rename over a file that is open when asked for POSIX semantics:
        // the lock then stays held through the step, as on other systems.
        if (const std::optional<Replaced> done = renameOverOpenFile(source, target))
            return *done;
        // Elsewhere a file that any handle holds open, ours included, cannot be replaced, so the
        // lock goes first, and nothing keeps another writer out until the rename: the archive is
        // read again before each try, and one that changed is not replaced. A reader (a load,
        // the statistics) may hold it for a moment: try for a second.
        if (held >= 0)
            ::_close(held);
        held = -1;
        for (int attempt = 0;; ++attempt) {
            if (!unchanged())
                return Replaced::Changed;
            // One rename, written through: killed at any moment, the name holds the old archive
            // or the new one, never nothing.
            if (::MoveFileExW(source.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return Replaced::Yes;
            const DWORD error = ::GetLastError();
            if (attempt == 20 || (error != ERROR_SHARING_VIOLATION &&
                                  error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)) {
                ::SetLastError(error);
                return Replaced::No;
            }
            ::Sleep(50);
        }
    }
    bool renameNew(const std::string& from, const std::string& to) override {
        return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }
    Failure::Cause lastCause() override {
        switch (::GetLastError()) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return Failure::Cause::InUse;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return Failure::Cause::DiskFull;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return Failure::Cause::Denied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return Failure::Cause::Missing;
        case ERROR_FILENAME_EXCED_RANGE:
            return Failure::Cause::NameTooLong;
        case ERROR_DIRECTORY:
            return Failure::Cause::NotAFile;
        default:
            return Failure::Cause::Unknown;
        }
    }
    // In English, as every message around it: the errors a file meets in the words the POSIX
    // build gives them, others as the system says them in English, where it has English.
    std::string lastError() override {
        const DWORD error = ::GetLastError();
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_SHARING_VIOLATION:
            return "The file is in use by another program";
        case ERROR_LOCK_VIOLATION:
            return "Part of the file is locked by another program";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_WRITE_PROTECT:
            return "The disk is write-protected";
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return "The name is not valid for a file";
        case ERROR_FILENAME_EXCED_RANGE:
            return "File name too long";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "File exists";
        case ERROR_NOT_READY:
            return "The drive is not ready";
        default:
            break;
        }
        wchar_t text[512] = {};
        const DWORD n = ::FormatMessageW(
            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
            MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, 512, nullptr);
        std::string message = utf8(text, n);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                    message.back() == '.' || message.back() == ' '))
            message.pop_back();
        // The cause stays for lastCause(), asked after.
        ::SetLastError(error);
        return message.empty() ? "Windows error " + std::to_string(error) : message;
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

unsigned processorsToRun() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    const unsigned said = std::thread::hardware_concurrency();
    return said > 0 ? said : 1;
}

// The system's own UTF-16 command line, not the ANSI code page's copy of it in argv.
std::vector<std::string> programArguments(int, char*[]) {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; words && i < count; ++i)
        args.push_back(utf8(words[i], std::wcslen(words[i])));
    if (words)
        ::LocalFree(words);
    return args;
}

} // namespace archive
