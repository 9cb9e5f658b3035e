#include "WorkFolder.h"

// windows.h first: the headers below need its definitions.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace {

// A folder's name as the system compares them: full, without a trailing backslash, folded.
std::wstring folded(std::wstring path) {
    std::wstring full(32768, L'\0');
    const DWORD n = ::GetFullPathNameW(path.c_str(), 32768, full.data(), nullptr);
    if (n > 0 && n < 32768)
        path.assign(full.data(), n);
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

} // namespace

void chooseWorkFolder() {
    std::wstring program(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, program.data(), 32768);
    if (length == 0 || length >= 32768)
        return;
    program.resize(length);
    const std::wstring::size_type slash = program.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return;
    std::wstring current(32768, L'\0');
    const DWORD n = ::GetCurrentDirectoryW(32768, current.data());
    if (n == 0 || n >= 32768)
        return;
    current.resize(n);
    // The install folder is the program's own, or the one above it: the Start-menu shortcut and
    // the installer's last page start the program in the folder that holds bin\.
    const std::wstring folder = folded(program.substr(0, slash));
    const std::wstring here = folded(current);
    const std::wstring::size_type up = folder.find_last_of(L"\\/");
    const bool inBin = up != std::wstring::npos && folder.substr(up + 1) == L"BIN";
    if (here != folder && !(inBin && here == folder.substr(0, up)))
        return;
    PWSTR documents = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents)))
        ::SetCurrentDirectoryW(documents);
    ::CoTaskMemFree(documents);
}
