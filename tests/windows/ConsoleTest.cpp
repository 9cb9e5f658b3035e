// drumo-archive in a Windows console of an Italian system (code page 850): what it writes reads
// as typed, names with accented letters included, and the system's reasons are in English, as
// the tool's own words are.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

namespace {

std::wstring wide(const std::u8string& text) {
    const auto* bytes = reinterpret_cast<const char*>(text.data());
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes, size, out.data(), n);
    return out;
}

// Runs the tool with `arguments` writing to a fresh screen buffer of this process's console;
// what the buffer shows, row after row.
std::wstring runInConsole(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE screen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                      CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return L"(no screen buffer)";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    std::wstring line = L"\"" + wide(DRUMO_ARCHIVE) + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        ::CloseHandle(screen);
        return L"(not started)";
    }
    ::WaitForSingleObject(process.hProcess, 60000);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(screen, &info);
    std::wstring cells(static_cast<std::size_t>(info.dwSize.X) * 20, L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(screen, cells.data(), static_cast<DWORD>(cells.size()), {0, 0},
                                  &read);
    ::CloseHandle(screen);
    cells.resize(read);
    return cells;
}

// For a failure's message: the cells as ASCII, without the blank ones after the text.
std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

} // namespace

TEST(Console, NamesReadAsTypedAndReasonsAreEnglish) {
    // A console of the test's own: under Wine the one a program started from a terminal has
    // takes no code page. Without a display Wine's own console takes none either; it still
    // is not UTF-8, so a name written as bytes would come out wrong there too.
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole());
    ::SetConsoleOutputCP(850);
    TempDir dir;
    const std::wstring name = (dir.path() / std::filesystem::path(u8"estrazioni è.txt")).wstring();
    const std::wstring shown = runInConsole(L"check \"" + name + L"\"");
    EXPECT_NE(shown.find(L"estrazioni \u00e8.txt"), std::wstring::npos) << narrow(shown);
    EXPECT_NE(shown.find(L"cannot open"), std::wstring::npos) << narrow(shown);
    // The system's own reason, in the same language as the tool's words around it.
    EXPECT_NE(shown.find(L"No such file or directory"), std::wstring::npos) << narrow(shown);
}
