#include "FullPath.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path fromUtf8(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

// Works in `folder` for as long as it lives.
class InFolder {
public:
    explicit InFolder(const fs::path& folder)
        : before_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(before_); }

private:
    fs::path before_;
};

} // namespace

// A name typed without a folder, or with "." steps, reads as the file's whole path.
TEST(FullPath, NamesTheFileFromTheCurrentFolder) {
    TempDir dir;
    fs::create_directories(dir.path() / fromUtf8("Estrazioni è"));
    const InFolder here(dir.path());
    const std::string folder = utf8(fs::current_path());
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    const struct {
        const char* typed;
        std::string full;
    } cases[] = {
        {"lotto.txt", folder + sep + "lotto.txt"},
        {"./lotto.txt", folder + sep + "lotto.txt"},
        {"Estrazioni \xC3\xA8/./lotto \xC3\xA8.txt",
         folder + sep + "Estrazioni \xC3\xA8" + sep + "lotto \xC3\xA8.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(archive::fullPath(c.typed), c.full) << c.typed;
    // A whole path stays as it is.
    EXPECT_EQ(archive::fullPath(cases[0].full), cases[0].full);
    EXPECT_EQ(archive::fullPath(""), "");
}

// The full name is the same file for the system, ".." included.
TEST(FullPath, StillNamesTheSameFile) {
    TempDir dir;
    fs::create_directories(dir.path() / "sub");
    writeBytes(dir.file("lotto.txt"), "");
    const InFolder here(dir.path());
    const std::string full = archive::fullPath("sub/../lotto.txt");
    EXPECT_TRUE(fromUtf8(full).is_absolute()) << full;
    EXPECT_TRUE(fs::equivalent(fromUtf8(full), dir.path() / "lotto.txt")) << full;
}
