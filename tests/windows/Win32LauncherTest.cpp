// The launcher over the real Win32 registry and process calls, run under Wine in a prefix that
// belongs to the build, so the tests may write the keys they read.
#include "SysInfoLauncher.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace sysinfo;
using namespace std::string_literals;

namespace {

const char* kMsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char* kLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char* kTestKey = "SOFTWARE\\DrumoTest";

void setValue(const char* key, const char* name, DWORD type, const std::string& bytes) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(handle, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

void removeKey(const char* key) {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
}

std::string helperProgram() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string folder(self);
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + MSINFO_HELPER;
}

bool appears(const std::filesystem::path& file) {
    for (int i = 0; i < 300; ++i) {
        if (std::filesystem::exists(file))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(Win32Registry, ReadsValuesAsTheyAreStored) {
    removeKey(kTestKey);
    setValue(kTestKey, "with zero", REG_SZ, "C:\\a.exe\0"s);
    setValue(kTestKey, "without zero", REG_SZ, "C:\\b.exe"s);
    setValue(kTestKey, "number", REG_DWORD, "\x02\x01\x00\x00"s);
    setValue(kTestKey, "binary", REG_BINARY, "\x01\x02"s);
    setValue(kTestKey, "empty", REG_BINARY, ""s);

    struct Case {
        const char* name;
        bool ok;
        std::string result;
    };
    for (const Case& c : {Case{"with zero", true, "C:\\a.exe"},
                          Case{"without zero", true, "C:\\b.exe"}, Case{"number", true, "18"},
                          Case{"binary", true, "untouched"}, Case{"missing", false, ""}}) {
        std::string result = "untouched";
        EXPECT_EQ(GetKeyValue(platformRegistry(), kLocalMachine, kTestKey, c.name, result), c.ok)
            << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
    std::string result;
    EXPECT_THROW(GetKeyValue(platformRegistry(), kLocalMachine, kTestKey, "empty", result),
                 std::runtime_error);
    EXPECT_FALSE(
        GetKeyValue(platformRegistry(), kLocalMachine, "SOFTWARE\\NoSuchKey", "x", result));
    removeKey(kTestKey);
}

class Win32StartSysInfo : public ::testing::Test {
protected:
    void SetUp() override {
        removeKey(kMsinfoKey);
        removeKey(kLocationKey);
    }
    void TearDown() override { SetUp(); }

    std::vector<std::string> run() {
        std::vector<std::string> messages;
        StartSysInfo(platformRegistry(), platformStarter(),
                     [&](std::string_view m) { messages.emplace_back(m); });
        return messages;
    }
    TempDir dir;
};

TEST_F(Win32StartSysInfo, StartsThePathAndDoesNotWait) {
    const std::string program = dir.file("info tool.exe");
    ASSERT_TRUE(CopyFileA(helperProgram().c_str(), program.c_str(), FALSE));
    setValue(kMsinfoKey, "PATH", REG_SZ, program + '\0');

    EXPECT_TRUE(run().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "finished.txt"));
    EXPECT_TRUE(appears(dir.path() / "started.txt"));
}

TEST_F(Win32StartSysInfo, StartsFromTheFolderOfTheSecondKey) {
    ASSERT_TRUE(CopyFileA(helperProgram().c_str(), dir.file("MSINFO32.EXE").c_str(), FALSE));
    setValue(kLocationKey, "MSINFO", REG_SZ, dir.path().string() + '\0');

    EXPECT_TRUE(run().empty());
    EXPECT_TRUE(appears(dir.path() / "started.txt"));
}

TEST_F(Win32StartSysInfo, AFolderWithoutTheProgramGivesTheMessage) {
    setValue(kLocationKey, "MSINFO", REG_SZ, dir.path().string() + '\0');
    EXPECT_EQ(run(), std::vector<std::string>{kUnavailable});

    // A folder named like the program is not the program.
    std::filesystem::create_directory(dir.path() / "MSINFO32.EXE");
    EXPECT_EQ(run(), std::vector<std::string>{kUnavailable});
}

TEST_F(Win32StartSysInfo, AProgramThatCannotStartGivesTheMessage) {
    setValue(kMsinfoKey, "PATH", REG_SZ, dir.file("missing.exe") + '\0');
    EXPECT_EQ(run(), std::vector<std::string>{kUnavailable});
}

} // namespace
