// drumo-archive run as a program, as users run it: on Linux, and on Windows under Wine, where
// the import replaces an archive that it holds locked, and names are UTF-16 to the system.
#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "Dates.h"
#include "History.h"
#include "HistoryCounts.h"
#include "Spawn.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace {

// Each whole draw's date as the archive's companion gives it, empty for none.
std::vector<std::string> datesOf(const std::string& path) {
    dates::DrawDates dates(archive::FileOps::native().resolve(path));
    archive::ArchiveReader reader(path);
    while (!reader.atEnd())
        dates.add(reader.readRecordView());
    std::vector<std::string> days;
    for (std::uint64_t d = 1; d <= dates.draws(); ++d)
        days.push_back(dates.day(d) ? dates.day(d)->text() : std::string());
    return days;
}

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

// Killed at any moment, the replace included (which on Windows must be one step too), an import
// leaves the archive: the old one or the old one with every imported draw, never none. What the
// killed ones left beside it, the next import that gets through removes.
TEST_F(ArchiveToolRun, AKilledImportNeverLeavesTheArchiveMissing) {
    const std::string a = dir.file("a.txt");
    std::string old;
    for (int i = 0; i < 20000; ++i)
        old += "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n";
    writeBytes(a, old);
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(tool({"import", "--all", DRUMO_HISTORY, a}).code, 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - begun);
    const std::string done = readBytes(a);
    std::vector<std::string> days;
    for (const history::Draw& draw : history::parse(readBytes(DRUMO_HISTORY)))
        days.push_back(draw.date());
    ASSERT_EQ(datesOf(a).size(), 2000 + days.size());
    ASSERT_EQ(datesOf(a).back(), days.back());
    std::mt19937 random(20261225);
    int unchanged = 0, whole = 0;
    // How far past the first import's time the kills reach: widened while none got through, as
    // on a loaded machine (or under Wine, where starting a process takes its own time).
    long long reach = took.count() * 3 / 2;
    for (int i = 0; i < 40 || ((unchanged == 0 || whole == 0) && i < 120); ++i) {
        if (i % 10 == 9 && whole == 0)
            reach *= 2;
        writeBytes(a, old);
        const auto start = std::chrono::steady_clock::now();
        Spawned import({DRUMO_ARCHIVE, "import", "--all", DRUMO_HISTORY, a},
                       SpawnOutput{dir.file("run.out"), dir.file("run.err")});
        // Most kills late, where the new archive is put in place; the imports after a killed
        // one also check what it left, and take longer than the first.
        const auto at = took.count() / 2 + static_cast<long long>(random() % (reach + 1));
        std::this_thread::sleep_until(start + std::chrono::microseconds(at));
        import.kill();
        import.wait();
        ASSERT_TRUE(std::filesystem::exists(a)) << "run " << i << ": no archive";
        const std::string after = readBytes(a);
        ASSERT_TRUE(after == old || after == done)
            << "run " << i << ": " << after.size() << " bytes";
        (after == old ? unchanged : whole)++;
        // Killed while its dates are written too, the archive's draws have the right ones or
        // none: the typed draws none, the history's their own.
        const std::vector<std::string> dated = datesOf(a);
        for (std::size_t d = 0; d < dated.size(); ++d)
            ASSERT_TRUE(dated[d].empty() || (d >= 2000 && dated[d] == days[d - 2000]))
                << "run " << i << ": draw " << d + 1 << " dated " << dated[d];
    }
    // Both outcomes were met, so the kills did land inside the import.
    EXPECT_GT(unchanged, 0);
    EXPECT_GT(whole, 0);
    writeBytes(a, old);
    ASSERT_EQ(tool({"import", "--all", DRUMO_HISTORY, a}).code, 0);
    EXPECT_EQ(readBytes(a), done);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("a.txt.", 0) == std::string::npos || name == "a.txt.dates") << name;
    }
}

} // namespace
