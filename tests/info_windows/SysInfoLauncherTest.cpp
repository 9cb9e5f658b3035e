#include "SysInfoLauncher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

using namespace sysinfo;
using namespace std::string_literals;

namespace {

const std::string kMsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string kLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";

struct Value {
    std::uint32_t type;
    std::string bytes;
};

// Keys and values given by the test; it records what was opened, with what access, and closed.
class ScriptedRegistry final : public Registry {
public:
    std::map<std::string, std::map<std::string, Value>> keys;
    std::vector<std::string> opened;
    std::vector<std::uint32_t> accesses;
    int open = 0;

    long openKey(RootKey root, const std::string& path, std::uint32_t access, Key& key) override {
        opened.push_back(path);
        accesses.push_back(access);
        const auto found = keys.find(path);
        if (root != kLocalMachine || found == keys.end())
            return 2;
        key = reinterpret_cast<Key>(&found->second);
        ++open;
        return 0;
    }
    long queryValue(Key key, const std::string& name, std::uint32_t& type, unsigned char* data,
                    std::uint32_t& size) override {
        const auto& values = *reinterpret_cast<std::map<std::string, Value>*>(key);
        const auto found = values.find(name);
        if (found == values.end())
            return 2;
        if (found->second.bytes.size() > size)
            return 234; // ERROR_MORE_DATA
        type = found->second.type;
        size = static_cast<std::uint32_t>(found->second.bytes.size());
        std::memcpy(data, found->second.bytes.data(), size);
        return 0;
    }
    void closeKey(Key) override { --open; }
};

class ScriptedStarter final : public ProgramStarter {
public:
    std::set<std::string> files;
    std::vector<std::string> started;
    bool startWorks = true;

    bool isFile(const std::string& path) override { return files.count(path) > 0; }
    bool start(const std::string& path) override {
        started.push_back(path);
        return startWorks && !path.empty();
    }
};

struct LauncherCase {
    const char* name;
    std::optional<Value> path;     // "PATH" under the first key
    std::optional<Value> location; // "MSINFO" under the second key
    std::vector<std::string> files;
    bool startWorks;
    std::vector<std::string> started; // what was started, in order
    bool message;
    bool secondKeyRead;
};

const std::vector<LauncherCase> kCases = {
    {"path string found",
     Value{kTypeString, "C:\\Tools\\msinfo32.exe\0"s},
     Value{kTypeString, "D:\\x\0"s},
     {},
     true,
     {"C:\\Tools\\msinfo32.exe"},
     false,
     false},
    {"first missing, folder holds the program",
     {},
     Value{kTypeString, "C:\\Info\0"s},
     {"C:\\Info\\MSINFO32.EXE"},
     true,
     {"C:\\Info\\MSINFO32.EXE"},
     false,
     true},
    {"folder without the program",
     {},
     Value{kTypeString, "C:\\Empty\0"s},
     {},
     true,
     {},
     true,
     true},
    {"string without its zero keeps every byte",
     Value{kTypeString, "C:\\m.exe"s},
     {},
     {},
     true,
     {"C:\\m.exe"},
     false,
     false},
    {"other type leaves the path empty", Value{3, "\x01\x02"s}, {}, {}, true, {""}, true, false},
    {"zero-byte value",
     Value{kTypeString, ""s},
     Value{kTypeString, "C:\\Info\0"s},
     {"C:\\Info\\MSINFO32.EXE"},
     true,
     {},
     true,
     false},
    {"start fails", Value{kTypeString, "C:\\m.exe\0"s}, {}, {}, false, {"C:\\m.exe"}, true, false},
    {"neither key", {}, {}, {}, true, {}, true, true},
    {"value too long for the buffer",
     Value{kTypeString, std::string(1025, 'a')},
     {},
     {},
     true,
     {},
     true,
     true},
};

TEST(StartSysInfo, EveryWayOfFindingTheProgram) {
    for (const LauncherCase& c : kCases) {
        ScriptedRegistry registry;
        if (c.path)
            registry.keys[kMsinfoKey]["PATH"] = *c.path;
        if (c.location)
            registry.keys[kLocationKey]["MSINFO"] = *c.location;
        ScriptedStarter starter;
        starter.files.insert(c.files.begin(), c.files.end());
        starter.startWorks = c.startWorks;
        std::vector<std::string> messages;

        StartSysInfo(registry, starter, [&](std::string_view m) { messages.emplace_back(m); });

        EXPECT_EQ(starter.started, c.started) << c.name;
        EXPECT_EQ(messages.size(), c.message ? 1u : 0u) << c.name;
        if (!messages.empty()) {
            EXPECT_EQ(messages[0], kUnavailable) << c.name;
        }
        const bool secondRead =
            std::count(registry.opened.begin(), registry.opened.end(), kLocationKey) > 0;
        EXPECT_EQ(secondRead, c.secondKeyRead) << c.name;
        EXPECT_EQ(registry.open, 0) << c.name << ": every key opened is closed";
        for (std::uint32_t access : registry.accesses)
            EXPECT_EQ(access, 0x20019u) << c.name << ": keys are opened for reading only";
    }
}

struct ValueCase {
    Value value;
    std::string before;
    bool ok;
    std::string after;
};
const std::vector<ValueCase> kValueCases = {
    {Value{kTypeString, "ab\0"s}, "old", true, "ab"},
    {Value{kTypeString, "ab"s}, "old", true, "ab"},
    {Value{kTypeString, "a\0b"s}, "old", true, "a\0b"s},
    {Value{kTypeString, "\0"s}, "old", true, ""},
    // 0x102 stored little-endian; the zero high byte is cut, the rest read last to first.
    {Value{kTypeNumber, "\x02\x01\x00\x00"s}, "", true, "18"},
    {Value{kTypeNumber, "\xff\xff\xff\x7f"s}, "", true, "2147483647"},
    {Value{kTypeNumber, "\x00"s}, "", true, "&h"},
    {Value{7, "x\0"s}, "kept", true, "kept"},
};

TEST(GetKeyValue, ReadsTextAndNumbers) {
    for (const ValueCase& c : kValueCases) {
        ScriptedRegistry registry;
        registry.keys["K"]["V"] = c.value;
        std::string result = c.before;
        EXPECT_EQ(GetKeyValue(registry, kLocalMachine, "K", "V", result), c.ok);
        EXPECT_EQ(result, c.after);
    }

    ScriptedRegistry registry;
    registry.keys["K"];
    std::string result = "old";
    EXPECT_FALSE(GetKeyValue(registry, kLocalMachine, "K", "missing", result));
    EXPECT_EQ(result, "");
    result = "old";
    EXPECT_FALSE(GetKeyValue(registry, kLocalMachine, "nokey", "V", result));
    EXPECT_EQ(result, "");
    EXPECT_EQ(registry.open, 0);
}

TEST(GetKeyValue, AZeroByteValueIsAFailureForTheCaller) {
    ScriptedRegistry registry;
    registry.keys["K"]["V"] = Value{kTypeString, ""};
    std::string result;
    EXPECT_THROW(GetKeyValue(registry, kLocalMachine, "K", "V", result), std::runtime_error);
    EXPECT_EQ(registry.open, 0);
}

} // namespace
