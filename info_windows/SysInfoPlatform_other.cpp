#include "SysInfoLauncher.h"

#include <sys/stat.h>

namespace sysinfo {
namespace {

// No Windows registry here: every key is missing, so the user is told the program is unavailable.
class NoRegistry final : public Registry {
public:
    long openKey(RootKey, const std::string&, std::uint32_t, Key&) override {
        return 2; // ERROR_FILE_NOT_FOUND
    }
    long queryValue(Key, const std::string&, std::uint32_t&, unsigned char*,
                    std::uint32_t&) override {
        return 2;
    }
    void closeKey(Key) override {}
};

class NoStarter final : public ProgramStarter {
public:
    bool isFile(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    bool start(const std::string&) override { return false; }
};

} // namespace

Registry& platformRegistry() {
    static NoRegistry registry;
    return registry;
}

ProgramStarter& platformStarter() {
    static NoStarter starter;
    return starter;
}

} // namespace sysinfo
