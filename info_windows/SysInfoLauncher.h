#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Finds the system information program through the Windows registry and starts it.
namespace sysinfo {

using RootKey = std::uintptr_t;
inline constexpr RootKey kLocalMachine = 0x80000002; // HKEY_LOCAL_MACHINE
// Read access only: the values are only read, and a standard user is refused anything more
// under HKEY_LOCAL_MACHINE.
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kValueBufferSize = 1024;
inline constexpr std::uint32_t kTypeString = 1; // REG_SZ
inline constexpr std::uint32_t kTypeNumber = 4; // REG_DWORD

inline constexpr const char* kUnavailable =
    "Le informazioni sul sistema non sono disponibili in questa fase";

// The three registry calls the lookup needs, with the Windows API's result codes (0 is success).
class Registry {
public:
    using Key = std::uintptr_t;
    virtual ~Registry() = default;
    virtual long openKey(RootKey root, const std::string& path, std::uint32_t access, Key& key) = 0;
    // Fills `data` (`size` bytes of room) and sets `size` to the bytes stored.
    virtual long queryValue(Key key, const std::string& name, std::uint32_t& type,
                            unsigned char* data, std::uint32_t& size) = 0;
    virtual void closeKey(Key key) = 0;
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // True for an ordinary file only, not a folder.
    virtual bool isFile(const std::string& path) = 0;
    // Starts the program at `path` in a normal window with the focus, without waiting for it.
    virtual bool start(const std::string& path) = 0;
};

// Reads one value as text. False (and `result` empty) when the key or value cannot be read; a
// value of a type other than string or number leaves `result` as it was. Throws
// std::runtime_error for a value it cannot make sense of.
bool GetKeyValue(Registry& registry, RootKey root, const std::string& keyPath,
                 const std::string& valueName, std::string& result);

// Starts the system information program, or shows `kUnavailable` through `showMessage`.
void StartSysInfo(Registry& registry, ProgramStarter& starter,
                  const std::function<void(std::string_view)>& showMessage);

// The registry and starter of the system the program runs on; where there is no registry, every
// key fails to open.
Registry& platformRegistry();
ProgramStarter& platformStarter();

} // namespace sysinfo
