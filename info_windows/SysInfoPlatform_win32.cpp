#include "SysInfoLauncher.h"

#include <windows.h>

namespace sysinfo {
namespace {

class Win32Registry final : public Registry {
public:
    long openKey(RootKey root, const std::string& path, std::uint32_t access, Key& key) override {
        // The SDK's own handle: on 64-bit Windows it is the sign-extended value, which the
        // portable constant, zero-extended, is not.
        const HKEY rootKey =
            root == kLocalMachine ? HKEY_LOCAL_MACHINE : reinterpret_cast<HKEY>(root);
        HKEY opened = nullptr;
        const LONG result =
            ::RegOpenKeyExA(rootKey, path.c_str(), 0, static_cast<REGSAM>(access), &opened);
        key = reinterpret_cast<Key>(opened);
        return result;
    }
    long queryValue(Key key, const std::string& name, std::uint32_t& type, unsigned char* data,
                    std::uint32_t& size) override {
        DWORD valueType = 0;
        DWORD valueSize = size;
        const LONG result = ::RegQueryValueExA(reinterpret_cast<HKEY>(key), name.c_str(), nullptr,
                                               &valueType, data, &valueSize);
        type = valueType;
        size = valueSize;
        return result;
    }
    void closeKey(Key key) override { ::RegCloseKey(reinterpret_cast<HKEY>(key)); }
};

class Win32Starter final : public ProgramStarter {
public:
    bool isFile(const std::string& path) override {
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool start(const std::string& path) override {
        // The path is the program itself, never a command line that a shell would split.
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessA(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process))
            return false;
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return true;
    }
};

} // namespace

Registry& platformRegistry() {
    static Win32Registry registry;
    return registry;
}

ProgramStarter& platformStarter() {
    static Win32Starter starter;
    return starter;
}

} // namespace sysinfo
