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

HANDLE newScreen() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
}

// What a screen buffer shows, row after row; closes it.
std::wstring shownOn(HANDLE screen) {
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

// Whether what is written to a screen buffer of this console can be read back: not in Wine's
// console without a display.
bool readsBack() {
    const HANDLE screen = newScreen();
    if (screen == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    ::WriteConsoleW(screen, L"sonda", 5, &written, nullptr);
    return shownOn(screen).find(L"sonda") != std::wstring::npos;
}

// Runs the tool with `arguments` writing to a fresh screen buffer of this process's console;
// what the buffer shows.
std::wstring runInConsole(const std::wstring& arguments) {
    const HANDLE screen = newScreen();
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
    return shownOn(screen);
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
    // takes no code page.
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole());
    ::SetConsoleOutputCP(850);
    if (!readsBack())
        GTEST_SKIP() << "this console shows nothing it can be asked for (Wine without a display)";
    TempDir dir;
    const std::wstring name = (dir.path() / std::filesystem::path(u8"estrazioni è.txt")).wstring();
    const std::wstring shown = runInConsole(L"check \"" + name + L"\"");
    EXPECT_NE(shown.find(L"estrazioni \u00e8.txt"), std::wstring::npos) << narrow(shown);
    EXPECT_NE(shown.find(L"cannot open"), std::wstring::npos) << narrow(shown);
    // The system's own reason, in the same language as the tool's words around it.
    EXPECT_NE(shown.find(L"No such file or directory"), std::wstring::npos) << narrow(shown);
}
