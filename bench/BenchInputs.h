#pragma once

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "History.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// The archives the benchmarks read: the public history converted to an archive, once (1x), and
// repeated 10 and 40 times. Made on first use in a folder of their own, removed at exit.
class BenchInputs {
public:
    static BenchInputs& get() {
        static BenchInputs inputs;
        return inputs;
    }
    const std::string& archive(int times) {
        auto found = paths_.find(times);
        if (found != paths_.end())
            return found->second;
        const std::string path = (dir_ / ("archive-" + std::to_string(times) + "x.txt")).string();
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < times; ++i)
            out << once_;
        return paths_[times] = path;
    }
    // As large, of draws the history does not hold (each number one more, 90 becoming 1): what
    // an import that appends every draw (--all) takes.
    const std::string& foreignArchive(int times) {
        auto found = foreign_.find(times);
        if (found != foreign_.end())
            return found->second;
        std::string once;
        for (archive::Record r : records_) {
            for (std::string& value : r)
                if (!value.empty())
                    value = std::to_string(std::stoi(value) % 90 + 1);
            archive::appendFormattedRecord(once, r);
        }
        const std::string path = (dir_ / ("foreign-" + std::to_string(times) + "x.txt")).string();
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < times; ++i)
            out << once;
        return foreign_[times] = path;
    }
    const std::vector<archive::Record>& records() const { return records_; }
    const std::string& historyPath() const { return source_; }
    std::size_t bytes(int times) const { return once_.size() * static_cast<std::size_t>(times); }

private:
    BenchInputs() {
        dir_ =
            std::filesystem::temp_directory_path() / ("drumo-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        const char* chosen = std::getenv("DRUMO_HISTORY");
        source_ = chosen ? chosen : DRUMO_HISTORY;
        const std::string& source = source_;
        // A benchmark of a missing or broken input would only time an empty loop.
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            fail(source + ": cannot read");
        if (text.empty())
            fail(source + ": missing or empty");
        try {
            records_ = history::toRecords(history::parse(text));
        } catch (const history::Error& e) {
            fail(source + ": " + e.what());
        }
        for (const archive::Record& r : records_)
            archive::appendFormattedRecord(once_, r);
    }
    [[noreturn]] static void fail(const std::string& problem) {
        std::fprintf(stderr, "benchmark input: %s\n", problem.c_str());
        std::exit(2);
    }
    ~BenchInputs() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path dir_;
    std::string source_;
    std::vector<archive::Record> records_;
    std::string once_;
    std::map<int, std::string> paths_, foreign_;
};

// `work` and the bare reader of the archive at `path`, taken in turns in each iteration so that
// both meet the machine in the same state. The counter "ratio" is the median over the iterations
// of work's time over the reader's in that iteration: a shared machine that slows down for a
// while moves it least. "ratio_of_sums" is the two times summed over the iterations. The time
// shown is the two together.
template <typename Work>
void timeAgainstReader(benchmark::State& state, const std::string& path, Work&& work) {
    double reading = 0, working = 0;
    std::vector<double> ratios;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            archive::ArchiveReader reader(path);
            while (!reader.atEnd())
                benchmark::DoNotOptimize(reader.readRecordView());
        }
        const auto read = Clock::now();
        work();
        const auto worked = Clock::now();
        const double r = std::chrono::duration<double>(read - start).count();
        const double w = std::chrono::duration<double>(worked - read).count();
        reading += r;
        working += w;
        ratios.push_back(w / r);
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    state.counters["ratio"] = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    state.counters["ratio_of_sums"] = working / reading;
}
