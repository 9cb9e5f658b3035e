// drumo-archive run as a program, as users run it: on Linux, and on Windows under Wine, where
// the import replaces an archive that it holds locked, and names are UTF-16 to the system.
#include "ArchiveWriter.h"
#include "HistoryCounts.h"
#include "Spawn.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct ToolRun {
    int code = -1;
    std::string out, err;
};

class ArchiveToolRun : public ::testing::Test {
protected:
    TempDir dir;

    ToolRun tool(const std::vector<std::string>& args) {
        std::vector<std::string> line{DRUMO_ARCHIVE};
        line.insert(line.end(), args.begin(), args.end());
        const std::string out = dir.file("run.out"), err = dir.file("run.err");
        ToolRun run;
        run.code = Spawned(line, SpawnOutput{out, err}).wait();
        run.out = readBytes(out);
        run.err = readBytes(err);
        return run;
    }
    // A name in the test's folder, as UTF-8 whatever the system's code page.
    std::string utf8Name(const std::u8string& name) const {
        const std::u8string path = (dir.path() / std::filesystem::path(name)).u8string();
        return std::string(path.begin(), path.end());
    }
    // The bytes of the file of that UTF-8 name, opened by its wide name on Windows.
    static std::string bytesAt(const std::string& utf8) {
        std::ifstream in(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())),
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ArchiveToolRun, TheHistoryImportsOnceAndAgainAddsNothing) {
    const std::string a = dir.file("lotto.txt");
    ToolRun run = tool({"import", DRUMO_HISTORY, a});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("imported " + std::to_string(kHistoryDraws) + " draws (" +
                           std::to_string(kHistoryRecords) + " records)"),
              std::string::npos)
        << run.out;
    const std::string once = readBytes(a);
    EXPECT_FALSE(std::filesystem::exists(a + ".importing"));

    run = tool({"import", DRUMO_HISTORY, a});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("no new draws"), std::string::npos) << run.out;
    EXPECT_EQ(readBytes(a), once);
    EXPECT_EQ(tool({"check", a}).code, 0);
}

TEST_F(ArchiveToolRun, AnArchiveOfTypedDrawsIsRefusedUntilAll) {
    const std::string a = dir.file("typed.txt");
    std::string draw;
    for (int w = 0; w < 10; ++w)
        draw += "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n";
    writeBytes(a, draw);
    ToolRun run = tool({"import", DRUMO_HISTORY, a});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("--all"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(a), draw);

    run = tool({"import", "--all", DRUMO_HISTORY, a});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(readBytes(a).substr(0, draw.size()), draw);
    EXPECT_NE(tool({"check", a}).out.find("complete draws: " + std::to_string(kHistoryDraws + 1)),
              std::string::npos);
}

TEST_F(ArchiveToolRun, ANameWithAnAccentedLetterWorks) {
    const std::string a = utf8Name(u8"estrazioni \u00e8.txt");
    const ToolRun run = tool({"import", "--since", "2026/01/01", DRUMO_HISTORY, a});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(bytesAt(a).empty());
    std::vector<std::u8string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().u8string());
    EXPECT_NE(std::find(names.begin(), names.end(), u8"estrazioni \u00e8.txt"), names.end());
    const ToolRun checked = tool({"check", a});
    EXPECT_EQ(checked.code, 0) << checked.err;
    EXPECT_NE(checked.out.find("multiple of ten: yes"), std::string::npos);
}

TEST_F(ArchiveToolRun, ASecondWriterIsRefusedAndTheArchiveKept) {
    const std::string a = dir.file("held.txt");
    writeBytes(a, "");
    {
        archive::ArchiveWriter entry(a); // a draw being typed
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"import", DRUMO_HISTORY, a},
              std::vector<std::string>{"repair", a}}) {
            const ToolRun run = tool(args);
            EXPECT_EQ(run.code, 2) << args[0];
            EXPECT_NE(run.err.find("archive in use"), std::string::npos) << run.err;
        }
    }
    EXPECT_EQ(readBytes(a), "");
    EXPECT_FALSE(std::filesystem::exists(a + ".importing"));
}

} // namespace
