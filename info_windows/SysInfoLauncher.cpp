#include "SysInfoLauncher.h"

#include <stdexcept>
#include <vector>

namespace sysinfo {
namespace {

class OpenKey {
public:
    OpenKey(Registry& registry, Registry::Key key)
        : registry_(registry)
        , key_(key) {}
    ~OpenKey() { registry_.closeKey(key_); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

private:
    Registry& registry_;
    Registry::Key key_;
};

// A number value's bytes, last to first, each as hexadecimal digits without leading zeros, read
// back as one hexadecimal number and written in decimal.
std::string numberText(const std::string& bytes) {
    std::string digits;
    static const char* hex = "0123456789ABCDEF";
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        const unsigned code = static_cast<unsigned char>(*it);
        if (code >= 16)
            digits += hex[code >> 4];
        digits += hex[code & 15];
    }
    if (digits.empty())
        return "&h";
    const auto first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 16)
        throw std::runtime_error("registry number too large");
    std::uint64_t value = 0;
    for (char c : digits)
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    return std::to_string(value);
}

} // namespace

bool GetKeyValue(Registry& registry, RootKey root, const std::string& keyPath,
                 const std::string& valueName, std::string& result) {
    Registry::Key key = 0;
    if (registry.openKey(root, keyPath, kKeyRead, key) != 0) {
        result.clear();
        return false;
    }
    OpenKey open(registry, key);

    std::vector<unsigned char> buffer(kValueBufferSize, 0);
    std::uint32_t type = 0;
    std::uint32_t size = kValueBufferSize;
    if (registry.queryValue(key, valueName, type, buffer.data(), size) != 0) {
        result.clear();
        return false;
    }
    if (size == 0 || size > kValueBufferSize)
        throw std::runtime_error("registry value of no bytes");
    // A string stored with its terminating zero loses it; one stored without keeps every byte.
    const std::size_t kept = buffer[size - 1] == 0 ? size - 1 : size;
    const std::string text(reinterpret_cast<const char*>(buffer.data()), kept);

    if (type == kTypeString)
        result = text;
    else if (type == kTypeNumber)
        result = numberText(text);
    return true;
}

void StartSysInfo(Registry& registry, ProgramStarter& starter,
                  const std::function<void(std::string_view)>& showMessage) {
    try {
        std::string p;
        if (GetKeyValue(registry, kLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                        "PATH", p)) {
            if (starter.start(p))
                return;
        } else if (GetKeyValue(registry, kLocalMachine,
                               "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", p) &&
                   starter.isFile(p + "\\MSINFO32.EXE")) {
            p += "\\MSINFO32.EXE";
            if (starter.start(p))
                return;
        }
    } catch (const std::exception&) {
    }
    showMessage(kUnavailable);
}

} // namespace sysinfo
