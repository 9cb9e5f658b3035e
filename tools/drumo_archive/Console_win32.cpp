#include "Console.h"

// windows.h first: the headers below need its definitions.
#include <windows.h>

#include <cerrno>
#include <streambuf>
#include <string>

namespace {

// One of the standard handles: UTF-8 text turned into UTF-16 for a console, the bytes themselves
// for anything else. A failed write leaves errno as the C library would have it.
class HandleBuffer final : public std::streambuf {
public:
    explicit HandleBuffer(DWORD which)
        : handle_(::GetStdHandle(which)) {
        DWORD mode = 0;
        console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
                   ::GetConsoleMode(handle_, &mode) != 0;
    }
    ~HandleBuffer() override { write(true); }
    HandleBuffer(const HandleBuffer&) = delete;
    HandleBuffer& operator=(const HandleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
        pending_ += traits_type::to_char_type(c);
        return pending_.size() < kChunk || write(false) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        return pending_.size() < kChunk || write(false) ? n : 0;
    }
    int sync() override { return write(false) ? 0 : -1; }

private:
    static constexpr std::size_t kChunk = 1 << 14;

    // The pending bytes, but for a UTF-8 sequence cut short at their end, whose rest comes next.
    std::size_t wholeSequences() const {
        std::size_t end = pending_.size();
        for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
            const auto c = static_cast<unsigned char>(pending_[end - back]);
            if ((c & 0xC0) == 0x80)
                continue; // a continuation byte: look further back
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return length > back ? end - back : end;
        }
        return end;
    }

    // Writes what is pending; at the end (`all`), a cut sequence too.
    bool write(bool all) {
        const std::size_t end = console_ && !all ? wholeSequences() : pending_.size();
        const bool ok = console_ ? toConsole(end) : toFile(end);
        pending_.erase(0, end);
        return ok;
    }

    bool toConsole(std::size_t end) {
        if (end == 0)
            return true;
        const int size = static_cast<int>(end);
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), size, nullptr, 0);
        std::wstring text(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
        if (n <= 0 || ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), size, text.data(), n) != n)
            return failed();
        for (std::size_t done = 0; done < text.size();) {
            DWORD written = 0;
            if (!::WriteConsoleW(handle_, text.data() + done,
                                 static_cast<DWORD>(text.size() - done), &written, nullptr) ||
                written == 0)
                return failed();
            done += written;
        }
        return true;
    }

    bool toFile(std::size_t end) {
        for (std::size_t done = 0; done < end;) {
            DWORD written = 0;
            if (!::WriteFile(handle_, pending_.data() + done, static_cast<DWORD>(end - done),
                             &written, nullptr) ||
                written == 0)
                return failed();
            done += written;
        }
        return true;
    }

    static bool failed() {
        const DWORD error = ::GetLastError();
        errno = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
                : error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA      ? EPIPE
                                                                            : EIO;
        return false;
    }

    HANDLE handle_;
    bool console_ = false;
    std::string pending_;
};

} // namespace

std::ostream& consoleOut() {
    static HandleBuffer buffer(STD_OUTPUT_HANDLE);
    static std::ostream out(&buffer);
    return out;
}

std::ostream& consoleErr() {
    static HandleBuffer buffer(STD_ERROR_HANDLE);
    static std::ostream err(&buffer);
    err.setf(std::ios::unitbuf);
    return err;
}
