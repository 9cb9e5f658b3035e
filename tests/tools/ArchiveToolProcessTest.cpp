// drumo-archive as a user runs it: the real executable, its exit code, its messages, and what it
// leaves on disk after failures, a second writer and kills.
#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

// Runs a shell command line in which TOOL stands for the executable.
Outcome shell(const TempDir& dir, std::string line) {
    for (std::size_t at; (at = line.find("TOOL")) != std::string::npos;)
        line.replace(at, 4, DRUMO_ARCHIVE);
    const std::string out = dir.file("run.out"), err = dir.file("run.err");
    const std::string command = "timeout 20 sh -c '" + line + "' >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    Outcome run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readBytes(out);
    run.err = readBytes(err);
    return run;
}

std::string draws(int count, const std::string& value = "7") {
    std::string bytes;
    for (int i = 0; i < 10 * count; ++i)
        bytes += "\"" + value + "\",\"2\",\"3\",\"4\",\"5\"\r\n";
    return bytes;
}

const std::string kDraw = "2020/01/02\tBA\t1\t2\t3\t4\t5\n2020/01/02\tCA\t6\t7\t8\t9\t10\n";

TEST(ArchiveToolProcess, EveryFailureHasItsExitCodeAndSaysWhy) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt"), g = dir.file("good.txt");
    writeBytes(g, draws(1));
    ::mkfifo(dir.file("fifo").c_str(), 0600);
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        std::string history; // the history file's text, when the command reads h.txt
        std::string command;
        int code;
        std::string message;
    };
    const std::string longField(5000, 'x');
    const std::vector<Case> cases = {
        {kDraw, "TOOL import " + dir.file("folder") + " " + a, 2, "not a regular file"},
        {kDraw, "TOOL import /proc/self/mem " + a, 2, "cannot read"},
        {kDraw, "TOOL import " + dir.file("fifo") + " " + a, 2, "not a regular file"},
        {kDraw, "TOOL import " + dir.file("missing") + " " + a, 2, "No such file or directory"},
        {kDraw, "TOOL import " + h + " " + h, 2, "is the history itself"},
        {kDraw, "TOOL import " + h + " " + a + " > /dev/full", 2,
         "cannot write the output: No space left on device; all the same, 1 draws were imported"},
        {kDraw, "TOOL import " + h + " " + a + " --since 2021/02/29", 2, "real date"},
        {kDraw, "TOOL import " + h + " " + a + " --since \"\"", 2, "--since needs a value"},
        {"2021/02/30\tBA\t1\t2\t3\t4\t5\n", "TOOL import " + h + " " + a, 1, "line 1: bad date"},
        {"2020/01/02\tBA\t1\t2\t3\t4\t1\n", "TOOL import " + h + " " + a, 1, "twice on one wheel"},
        {"2020/01/02\tBA\t5\t2\t3\t4\t05\n", "TOOL import " + h + " " + a, 1,
         "line 1: number 5 twice"},
        {kDraw + "2020/01/02\tRN\t1\t2\t3\t4\t5\n2020/01/02\tRN\t1\t2\t3\t4\t5\n",
         "TOOL import " + h + " " + a, 1, "line 4: wheel RN twice"},
        {kDraw + "2020/01/05\tRN\t1\t2\t3\t4\t5\n", "TOOL import " + h + " " + a, 1,
         "line 3: the draw of 2020/01/05 has none of the ten wheels"},
        {"2020/01/02\tBA\t1\t2\t3\t4\t" + longField + "\n", "TOOL import " + h + " " + a, 1,
         "bad number 'xxxxxxxxxxxxxxxxxxxxxxxx...'"},
        {kDraw, "TOOL dump " + g + " > /dev/full", 2, "cannot write the output"},
        {kDraw, "TOOL check " + dir.file("folder") + " > /dev/full", 2, "not a regular file"},
        {kDraw, "TOOL stats " + g + " > /dev/full", 2, "cannot write the output"},
        {kDraw, "TOOL check " + g + " > /dev/full", 2, "cannot write the output"},
        {kDraw, "TOOL check /proc/self/mem", 1, "Input/output error"},
        {kDraw, "TOOL dump " + dir.file("missing"), 2, "No such file or directory"},
        {kDraw, "TOOL repair " + dir.file("missing"), 2, "No such file or directory"},
    };
    for (const Case& c : cases) {
        writeBytes(h, c.history);
        std::filesystem::remove(a);
        const Outcome run = shell(dir, c.command);
        EXPECT_EQ(run.code, c.code) << c.command << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.command << "\n" << run.err;
        EXPECT_LT(run.err.substr(0, run.err.find('\n')).size(), 300u) << c.command;
        EXPECT_EQ(readBytes(h), c.history) << c.command;
        // Only a failed report of a finished import leaves the archive written.
        if (c.code != 0 &&
            c.command.find("import " + h + " " + a + " > /dev/full") == std::string::npos) {
            EXPECT_TRUE(readBytes(a).empty()) << c.command;
        }
    }
}

TEST(ArchiveToolProcess, ImportReadsStandardInputAndTakesLeadingZeros) {
    TempDir dir;
    writeBytes(dir.file("h.txt"), "2020/01/02\tBA\t01\t2\t3\t4\t5\n");
    const Outcome run =
        shell(dir, "cat " + dir.file("h.txt") + " | TOOL import - " + dir.file("a.txt"));
    ASSERT_EQ(run.code, 0) << run.err;
    std::string expected = "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n";
    for (int w = 1; w < 10; ++w)
        expected += "\"\",\"\",\"\",\"\",\"\"\r\n";
    EXPECT_EQ(readBytes(dir.file("a.txt")), expected);
}

TEST(ArchiveToolProcess, ImportRefusesAnArchiveThatDoesNotEndWithAWholeDraw) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, kDraw);
    const std::vector<std::pair<std::string, std::string>> tails = {
        {draws(1) + "\"1\",\"2", "reading fails at record 11"},
        {draws(1).substr(0, draws(1).size() - 2), "lacks its line end"},
        {draws(1) + draws(1).substr(0, draws(1).size() / 10 * 3), "only 3 of its ten records"},
    };
    for (const auto& [bytes, problem] : tails) {
        writeBytes(a, bytes);
        const Outcome run = shell(dir, "TOOL import " + h + " " + a);
        EXPECT_EQ(run.code, 1) << problem;
        EXPECT_NE(run.err.find(problem), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("repair"), std::string::npos) << run.err;
        EXPECT_EQ(readBytes(a), bytes);

        // repair cuts it back, keeping what it cut beside the archive; then the import goes on.
        const Outcome repaired = shell(dir, "TOOL repair " + a);
        ASSERT_EQ(repaired.code, 0) << repaired.err;
        EXPECT_EQ(shell(dir, "TOOL check " + a).code, 0);
        std::string cut;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("a.txt.cut-", 0) == 0) {
                cut = readBytes(entry.path().string());
                std::filesystem::remove(entry.path());
            }
        EXPECT_EQ(readBytes(a) + cut, bytes + (cut.empty() ? "\r\n" : ""));
        EXPECT_EQ(shell(dir, "TOOL import --all " + h + " " + a).code, 0);
        EXPECT_NE(shell(dir, "TOOL repair " + a).out.find("nothing to repair"), std::string::npos);
    }
}

TEST(ArchiveToolProcess, ASecondWriterIsRefusedAndTheArchiveKept) {
    TempDir dir;
    const std::string h = dir.file("h.txt"), a = dir.file("a.txt");
    writeBytes(h, kDraw);
    writeBytes(a, draws(1));
    {
        archive::ArchiveWriter entry(a); // a draw being typed
        for (const char* command : {"import", "repair"}) {
            const Outcome run =
                shell(dir, std::string("TOOL ") + command + " " +
                               (std::string(command) == "import" ? h + " " : "") + a);
            EXPECT_EQ(run.code, 2) << command;
            EXPECT_NE(run.err.find("archive in use"), std::string::npos) << run.err;
        }
        // Reading takes no lock.
        EXPECT_EQ(shell(dir, "TOOL check " + a).code, 0);
    }
    EXPECT_EQ(readBytes(a), draws(1));
}

TEST(ArchiveToolProcess, AFileSizeLimitFailsTheImportCleanly) {
    TempDir dir;
    const std::string a = dir.file("a.txt");
    writeBytes(a, draws(1));
    // 4 blocks of 512 bytes: the copy of the archive fits, the history does not.
    const Outcome run = shell(dir, "ulimit -f 4; TOOL import --all " DRUMO_HISTORY " " + a);
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(a), draws(1));
    EXPECT_FALSE(std::filesystem::exists(a + ".importing"));
}

TEST(ArchiveToolProcess, AnUnclosedQuoteCostsABoundedAmountOfMemory) {
    TempDir dir;
    const std::string a = dir.file("huge.txt");
    writeBytes(a, "\"");
    std::filesystem::resize_file(a, std::uintmax_t{1} << 30); // sparse: 1 GiB of zeros
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(DRUMO_ARCHIVE, DRUMO_ARCHIVE, "check", a.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_LT(usage.ru_maxrss, 128 * 1024) << "peak KiB";
}

// Killed at any moment, an import leaves the old archive or the old one with every imported
// draw, byte for byte.
TEST(ArchiveToolProcess, AKilledImportLeavesTheOldArchiveOrTheWholeImport) {
    TempDir dir;
    const std::string a = dir.file("a.txt");
    const std::string old = draws(2000, "1"); // about 480 kB to copy first
    writeBytes(a, old);
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(shell(dir, "TOOL import --all " DRUMO_HISTORY " " + a).code, 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - begun);
    const std::string done = readBytes(a);

    std::mt19937 random(20261222);
    int unchanged = 0, whole = 0;
    // Two hundred kills, or as many as a minute holds where an import is slow (a sanitizer
    // build takes some two seconds for one).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < 200 && (i < 20 || std::chrono::steady_clock::now() < deadline); ++i) {
        writeBytes(a, old);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            ::execl(DRUMO_ARCHIVE, DRUMO_ARCHIVE, "import", "--all", DRUMO_HISTORY, a.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(random() % (took.count() * 5 / 4 + 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string after = readBytes(a);
        ASSERT_TRUE(after == old || after == done)
            << "run " << i << ": " << after.size() << " bytes";
        (after == old ? unchanged : whole)++;
    }
    // Both outcomes were met, so the kills did land inside the import.
    EXPECT_GT(unchanged, 0);
    EXPECT_GT(whole, 0);
    // What a killed import leaves beside the archive, the next one clears. (--all is only for an
    // archive that holds none of the history's draws, as the old one.)
    writeBytes(a, old);
    ASSERT_EQ(shell(dir, "TOOL import --all " DRUMO_HISTORY " " + a).code, 0);
    EXPECT_EQ(readBytes(a), done);
    EXPECT_FALSE(std::filesystem::exists(a + ".importing"));
    EXPECT_FALSE(std::filesystem::exists(a + ".imported"));
}

} // namespace
