// Reader and writer throughput on archives of 1, 10 and 40 times the public history.
#include "ArchiveReader.h"
#include "ArchiveTool.h"
#include "ArchiveWriter.h"
#include "BenchInputs.h"
#include "DrawTransaction.h"
#include "Statistics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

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
BENCHMARK(BM_Reader)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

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

// The statistics core over the same archives as the bare reader above, for their ratio. The
// third argument asks for the pairs too (1), or for the pairs alone, as the tool gives them (2).
stats::Options benchOptions(const benchmark::State& state) {
    stats::Options options;
    options.allWheels = state.range(1) != 0;
    options.pairs = state.range(2) != 0;
    options.numbers = state.range(2) != 2;
    return options;
}
// The figures, or the benchmark stops: a figure of a failed read would mean nothing.
stats::Statistics figuresOf(const std::string& path, const benchmark::State& state) {
    stats::Statistics figures = stats::computeStatistics(path, benchOptions(state));
    if (figures.failure) {
        std::fprintf(stderr, "archive_bench: %s\n", figures.failure->c_str());
        std::exit(2);
    }
    return figures;
}
void BM_Statistics(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const std::string& path = BenchInputs::get().archive(times);
    for (auto _ : state)
        benchmark::DoNotOptimize(figuresOf(path, state).wheels[0].draws);
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * BenchInputs::get().bytes(times)));
}
// The statistics core against the bare reader (see timeAgainstReader). Arguments as below.
void BM_StatisticsAgainstReader(benchmark::State& state) {
    const std::string& path = BenchInputs::get().archive(static_cast<int>(state.range(0)));
    timeAgainstReader(state, path, [&] { figuresOf(path, state); });
}
BENCHMARK(BM_StatisticsAgainstReader)
    ->Args({10, 0, 0})
    ->Args({10, 1, 0})
    ->Args({10, 1, 2})
    ->Args({10, 1, 1})
    ->Unit(benchmark::kMillisecond);

// The statistics window's figures taken again from the draws it keeps, as a change of range or
// an entry does: every wheel, all wheels and the pairs, over every draw or the last 504.
void BM_StatisticsFromLog(benchmark::State& state) {
    const std::string& path = BenchInputs::get().archive(static_cast<int>(state.range(0)));
    stats::DrawLog log;
    archive::ArchiveReader reader(path);
    while (!reader.atEnd())
        log.add(reader.readRecordView());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            log.statistics({true, true, static_cast<std::uint64_t>(state.range(1))}).records);
}
BENCHMARK(BM_StatisticsFromLog)
    ->Args({1, 0})
    ->Args({1, 504})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond);

// Second argument: with "all wheels" (the window) or without (drumo-archive stats).
BENCHMARK(BM_Statistics)
    ->Args({1, 0, 0})
    ->Args({10, 0, 0})
    ->Args({10, 1, 0})
    ->Args({10, 1, 1})
    ->Args({40, 0, 0})
    ->Unit(benchmark::kMillisecond);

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

// The whole history imported, all or nothing, onto an archive of `range(0)` times its size of
// draws it does not hold, which the import copies first (--all); or, with `range(1)`, the weekly
// refresh of an archive
// that already ends with the history's last draw: read and matched, nothing written.
void BM_Import(benchmark::State& state) {
    const bool refresh = state.range(1) != 0;
    const int times = static_cast<int>(state.range(0));
    const std::string target = BenchInputs::get().archive(1) + ".import";
    const std::string history = BenchInputs::get().historyPath();
    const std::string old = times == 0 ? std::string()
                            : refresh  ? BenchInputs::get().archive(times)
                                       : BenchInputs::get().foreignArchive(times);
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(target.c_str());
        if (!old.empty())
            std::filesystem::copy_file(old, target);
        state.ResumeTiming();
        std::ostringstream out, err;
        if (runArchiveTool({"import", refresh ? "--" : "--all", history, target}, out, err) != 0) {
            std::fprintf(stderr, "archive_bench: import failed: %s", err.str().c_str());
            std::exit(2);
        }
    }
    ::unlink(target.c_str());
}
BENCHMARK(BM_Import)
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({10, 1})
    ->ArgNames({"times", "refresh"})
    ->Unit(benchmark::kMillisecond);

} // namespace
