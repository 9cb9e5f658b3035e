#include "FileOps.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace archive {
namespace {

// Binary mode throughout: the archive writes its own CR LF and reads every byte as stored.
class Win32FileOps final : public FileOps {
public:
    int openForAppend(const std::string& path) override {
        if (path.empty())
            return -1;
        return ::_open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
    }
    int openForRead(const std::string& path) override {
        if (path.empty())
            return -1;
        return ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    }
    bool isRegularFile(int handle) override {
        struct _stat64 st {};
        return ::_fstat64(handle, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
    }
    std::int64_t write(int handle, const char* data, std::size_t size) override {
        return ::_write(handle, data, static_cast<unsigned>(size));
    }
    std::int64_t read(int handle, char* data, std::size_t size) override {
        return ::_read(handle, data, static_cast<unsigned>(size));
    }
    std::int64_t size(int handle) override {
        struct _stat64 st {};
        return ::_fstat64(handle, &st) == 0 ? st.st_size : -1;
    }
    std::int64_t position(int handle) override { return ::_lseeki64(handle, 0, SEEK_CUR); }
    bool truncate(int handle, std::int64_t length) override {
        return ::_chsize_s(handle, length) == 0;
    }
    bool sync(int handle) override { return ::_commit(handle) == 0; }
    bool close(int handle) override { return ::_close(handle) == 0; }
    bool removeFile(const std::string& path) override {
        // DeleteFileA refuses folders and removes a link, not what it points to.
        return !path.empty() && ::DeleteFileA(path.c_str()) != 0;
    }
};

} // namespace

FileOps& FileOps::native() {
    static Win32FileOps ops;
    return ops;
}

} // namespace archive
