// The programs' own entry points on archives of 1, 10, 40 and 100 times the public history:
// drumo-archive's commands as they run (in this process, and as processes), the writer and the
// draw entry, each timed in turns with the bare reader or with the floor of what it must do.
#include "ArchiveReader.h"
#include "ArchiveTool.h"
#include "ArchiveWriter.h"
#include "BenchInputs.h"
#include "DrawTransaction.h"
#include "FileOps.h"
#include "RunTool.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sstream>
#include <streambuf>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void BM_Reader(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const std::string& path = BenchInputs::get().archive(times);
    std::size_t records = 0;
    for (auto _ : state) {
        archive::ArchiveReader reader(path);
        while (!reader.atEnd()) {
            benchmark::DoNotOptimize(reader.readRecordView());
            ++records;
        }
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * BenchInputs::get().bytes(times)));
    state.SetItemsProcessed(static_cast<int64_t>(records));
    state.counters["input_MB"] = static_cast<double>(BenchInputs::get().bytes(times)) / 1e6;
    state.counters["ns_per_record"] = benchmark::Counter(
        static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Reader)->Arg(1)->Arg(10)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

// Appends record by record, as the draw entry does, into a fresh file each time.
void BM_Writer(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const auto& records = BenchInputs::get().records();
    const std::string path = BenchInputs::get().archive(1) + ".written";
    std::size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
        archive::ArchiveWriter writer(path);
        for (int i = 0; i < times; ++i)
            for (const archive::Record& r : records)
                writer.append(r);
        writer.close();
        written += records.size() * static_cast<std::size_t>(times);
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * BenchInputs::get().bytes(times)));
    state.SetItemsProcessed(static_cast<int64_t>(written));
    state.counters["input_MB"] = static_cast<double>(BenchInputs::get().bytes(times)) / 1e6;
}
BENCHMARK(BM_Writer)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// One draw as the window enters it: open with the lock, write and sync the side file, ten records,
// commit (one sync) and close. The user waits for this once per draw.
void BM_DrawEntry(benchmark::State& state) {
    const auto& records = BenchInputs::get().records();
    const std::string path = BenchInputs::get().archive(1) + ".entry";
    ::unlink(path.c_str());
    for (auto _ : state) {
        archive::DrawTransaction draw(path);
        for (int w = 0; w < archive::kRecordsPerDraw; ++w)
            draw.add(records[static_cast<std::size_t>(w)]);
        draw.commit();
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_DrawEntry)->Unit(benchmark::kMillisecond);

// The commands the figures are taken with, by the benchmarks' second argument, on the archive
// of `times` times the history.
std::vector<std::string> statsCommand(int variant, int times) {
    const std::string& path = BenchInputs::get().archive(times);
    switch (variant) {
    case 0: // numbers, every wheel
        return {"stats", path};
    case 1: // numbers, every wheel and all of them
        return {"stats", path, "--wheel", "Tutte"};
    case 2: // pairs, every wheel and all of them
        return {"stats", path, "--pairs"};
    case 3: // the same as CSV
        return {"stats", path, "--pairs", "--format", "csv"};
    default: // a ticket of ten numbers on every wheel, every bet, over every draw
        return {"ticket",    path,
                "--numbers", "1,2,3,4,5,6,7,8,9,10",
                "--wheels",  "Tutte",
                "--bets",    "estratto,ambo,terno,quaterna,cinquina",
                "--stake",   "1",
                "--from",    "1",
                "--draws",   std::to_string(BenchInputs::get().draws(times))};
    }
}

// `drumo-archive stats` (and `ticket`, variant 4) against the bare reader, in turns.
void BM_Command(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const std::string& path = BenchInputs::get().archive(times);
    const std::vector<std::string> command = statsCommand(static_cast<int>(state.range(1)), times);
    timeAgainstReader(state, path, [&] { runTool(command); });
}
BENCHMARK(BM_Command)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({10, 2})
    ->Args({1, 3})
    ->Args({10, 4})
    ->ArgNames({"times", "command"})
    ->Unit(benchmark::kMillisecond);

// `drumo-archive check`, the least reading of an archive a command does, against the bare reader.
void BM_Check(benchmark::State& state) {
    const std::string& path = BenchInputs::get().archive(static_cast<int>(state.range(0)));
    timeAgainstReader(state, path, [&] { runTool({"check", path}); });
}
BENCHMARK(BM_Check)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A command as its own process, from its start to its exit; its output to /dev/null. Its peak
// memory is measured by a small program that starts it: a process started straight from this
// one would count this one's memory too, which it shares until it starts the command.
struct Process {
    double seconds = 0;
    long peakKiB = 0;
};
Process runProcess(const std::vector<std::string>& args, const std::string& input = {},
                   bool measure = false) {
    std::vector<std::string> all{DRUMO_ARCHIVE_TOOL};
    if (measure)
        all.insert(all.begin(), DRUMO_PEAK_MEMORY);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string peak = BenchInputs::get().folder() + "/peak.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    if (measure)
        posix_spawn_file_actions_addopen(&files, 2, peak.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    if (!input.empty())
        posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "archive_bench: cannot start %s\n", argv[0]);
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    waitpid(child, &status, 0);
    Process done;
    done.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (measure) {
        std::ifstream said(peak);
        std::string last;
        // The command's own messages, if any, come before the figure.
        for (std::string line; std::getline(said, line);)
            last = line;
        done.peakKiB = std::atol(last.c_str());
    }
    // Import exits 0 or, when there is nothing new, 0 too; anything else means no figure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "archive_bench: %s %s failed\n", argv[0], argv[1]);
        std::exit(2);
    }
    return done;
}

// `drumo-archive stats --pairs --format csv` as a process against `drumo-archive check`, in
// turns: what a player waits for at a terminal.
void BM_StatsProcessAgainstCheck(benchmark::State& state) {
    const std::string& path = BenchInputs::get().archive(static_cast<int>(state.range(0)));
    timeInTurns(
        state,
        [&] {
            runProcess({"check", path});
        },
        [&] {
            runProcess({"stats", path, "--pairs", "--format", "csv"});
        });
}
BENCHMARK(BM_StatsProcessAgainstCheck)->Arg(1)->Unit(benchmark::kMillisecond);

// The peak memory of a ticket checked over every draw of the 100x archive, ten numbers on every
// wheel: some nine million wins, written as they come.
void BM_TicketMemory(benchmark::State& state) {
    std::vector<std::string> command = statsCommand(4, 100);
    if (state.range(0) != 0) { // the last N instead of N from the first
        command.resize(command.size() - 4);
        command.insert(command.end(), {"--last", std::to_string(BenchInputs::get().draws(100))});
    }
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, runProcess(command, {}, true).peakKiB);
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_TicketMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The import's inputs: a history of `times` repetitions of the public one, each with its years
// moved on and its numbers turned, so that no draw repeats; and the archive it makes but for its
// last year, with its companion, as a player's archive stands before an update.
struct ImportInputs {
    std::string history, archive, copy;
};
const ImportInputs& importInputs(int times) {
    static std::map<int, ImportInputs> made;
    if (auto found = made.find(times); found != made.end())
        return found->second;
    const std::string folder = BenchInputs::get().folder();
    ImportInputs inputs;
    inputs.history = folder + "/history-" + std::to_string(times) + "x.txt";
    inputs.archive = folder + "/updated-" + std::to_string(times) + "x.txt";
    inputs.copy = folder + "/updating.txt";
    BenchInputs::get().writeRepeatedHistory(inputs.history, times);
    ::unlink(inputs.archive.c_str());
    ::unlink(dates::companionPath(inputs.archive).c_str());
    runTool({"import", inputs.history, inputs.archive});
    // The last 52 draws cut off: the archive a year ago. Its companion dates more than it holds,
    // as a companion an import wrote does once the archive is cut back.
    std::ifstream in(inputs.archive, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t end = bytes.size();
    for (int lines = 0; lines <= 52 * archive::kRecordsPerDraw; --end)
        lines += bytes[end - 1] == '\n';
    std::ofstream(inputs.archive, std::ios::binary) << bytes.substr(0, end + 1);
    return made[times] = inputs;
}

void copyFile(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// The archive a year behind, and its companion, as the import is to find them.
void restoreCopy(const ImportInputs& inputs) {
    copyFile(inputs.archive, inputs.copy);
    copyFile(dates::companionPath(inputs.archive), dates::companionPath(inputs.copy));
}

// Reads the history and copies the archive and its companion, each copy on disk: what any
// update must do at the least.
void importFloor(const ImportInputs& inputs) {
    {
        std::ifstream in(inputs.history, std::ios::binary);
        std::vector<char> chunk(1 << 16);
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
            benchmark::DoNotOptimize(chunk.data());
    }
    for (const auto& [from, to] : {std::pair{inputs.archive, inputs.copy + ".floor"},
                                   std::pair{dates::companionPath(inputs.archive),
                                             dates::companionPath(inputs.copy + ".floor")}}) {
        copyFile(from, to);
        const int handle = ::open(to.c_str(), O_WRONLY);
        ::fsync(handle);
        ::close(handle);
    }
}

// An update: the history's last year appended to the archive, against the floor, in turns.
void BM_ImportUpdate(benchmark::State& state) {
    const ImportInputs& inputs = importInputs(static_cast<int>(state.range(0)));
    const std::vector<std::string> command{"import", inputs.history, inputs.copy};
    timeInTurns(
        state, [&] { importFloor(inputs); }, [&] { runTool(command); },
        [&] { restoreCopy(inputs); });
}
BENCHMARK(BM_ImportUpdate)->Arg(10)->Unit(benchmark::kMillisecond);

// The weekly refresh that finds nothing new, against `check` of the same archive, in turns.
void BM_ImportNothingNew(benchmark::State& state) {
    const ImportInputs& inputs = importInputs(static_cast<int>(state.range(0)));
    restoreCopy(inputs);
    runTool({"import", inputs.history, inputs.copy});
    timeInTurns(
        state,
        [&] {
            runTool({"check", inputs.copy});
        },
        [&] {
            runTool({"import", inputs.history, inputs.copy});
        });
}
BENCHMARK(BM_ImportNothingNew)->Arg(10)->Unit(benchmark::kMillisecond);

// The peak memory of an update from the 40x history, read from the file and from standard input.
void BM_ImportMemory(benchmark::State& state) {
    const ImportInputs& inputs = importInputs(40);
    const bool standardInput = state.range(0) != 0;
    long peak = 0;
    for (auto _ : state) {
        restoreCopy(inputs);
        const Process done = standardInput
                                 ? runProcess({"import", "-", inputs.copy}, inputs.history, true)
                                 : runProcess({"import", inputs.history, inputs.copy}, {}, true);
        peak = std::max(peak, done.peakKiB);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_ImportMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
