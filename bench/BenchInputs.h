#pragma once

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "Dates.h"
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
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// The archives the benchmarks read: the public history converted to an archive, once (1x), and
// repeated 10, 40 and 100 times, each with the companion an import leaves beside it, dating
// every draw, as a player's archive has. Made on first use in a folder of their own, removed
// at exit.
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
        {
            std::ofstream out(path, std::ios::binary);
            for (int i = 0; i < times; ++i)
                out << once_;
        }
        writeCompanion(path, times);
        return paths_[times] = path;
    }
    const std::string& folder() const { return dirText_; }
    std::size_t draws(int times) const {
        return records_.size() / archive::kRecordsPerDraw * static_cast<std::size_t>(times);
    }
    // The history `times` over, each time 88 years on (29 February, where that year has none,
    // the day before) and its numbers turned by 7, so that no draw repeats another.
    void writeRepeatedHistory(const std::string& path, int times) const {
        std::ofstream out(path, std::ios::binary);
        std::string line;
        for (int k = 0; k < times; ++k) {
            std::istringstream in(text_);
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                std::string date, code;
                fields >> date >> code;
                int year = std::stoi(date.substr(0, 4)) + 88 * k;
                std::string monthDay = date.substr(4);
                const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
                if (monthDay == "/02/29" && !leap)
                    monthDay = "/02/28";
                out << year << monthDay << '\t' << code;
                for (int n; fields >> n;)
                    out << '\t' << (n - 1 + 7 * k) % 90 + 1;
                out << '\n';
            }
        }
    }
    const std::vector<archive::Record>& records() const { return records_; }
    const std::string& historyPath() const { return source_; }
    std::size_t bytes(int times) const { return once_.size() * static_cast<std::size_t>(times); }

private:
    BenchInputs() {
        dir_ =
            std::filesystem::temp_directory_path() / ("drumo-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        dirText_ = dir_.string();
        const char* chosen = std::getenv("DRUMO_HISTORY");
        source_ = chosen ? chosen : DRUMO_HISTORY;
        const std::string& source = source_;
        // A benchmark of a missing or broken input would only time an empty loop.
        std::ifstream in(source, std::ios::binary);
        text_.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string& text = text_;
        if (!in.good() && !in.eof())
            fail(source + ": cannot read");
        if (text.empty())
            fail(source + ": missing or empty");
        try {
            const std::vector<history::Draw> draws = history::parse(text);
            records_ = history::toRecords(draws);
            for (const history::Draw& draw : draws)
                days_.push_back(draw.day);
        } catch (const history::Error& e) {
            fail(source + ": " + e.what());
        }
        for (const archive::Record& r : records_)
            archive::appendFormattedRecord(once_, r);
    }
    // Every draw dated: the history's days, again for each repetition.
    void writeCompanion(const std::string& path, int times) const {
        std::vector<dates::DatedDraw> lines;
        dates::DrawHasher hasher;
        archive::ArchiveReader reader(path);
        while (!reader.atEnd())
            if (hasher.add(reader.readRecordView())) {
                const std::size_t d = lines.size();
                lines.push_back({d + 1, hasher.chain(), days_[d % days_.size()], {}});
            }
        if (lines.size() != days_.size() * static_cast<std::size_t>(times))
            fail(path + ": not every draw dated");
        std::ofstream out(dates::companionPath(archive::FileOps::native().resolve(path)),
                          std::ios::binary);
        out << dates::formatCompanion(lines);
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
    std::string dirText_;
    std::string source_;
    std::string text_;
    std::vector<dates::Day> days_;
    std::vector<archive::Record> records_;
    std::string once_;
    std::map<int, std::string> paths_;
};

// The bare reader: every record of the archive at `path` read and dropped, the floor of
// anything that reads an archive.
inline void bareRead(const std::string& path) {
    archive::ArchiveReader reader(path);
    while (!reader.atEnd())
        benchmark::DoNotOptimize(reader.readRecordView());
}

// `work` and `floor` taken in turns in each iteration, after `prepare`, which is not timed, so
// that both meet the machine in the same state. The counter "ratio" is the median over the
// iterations of work's time over the floor's in that iteration: a shared machine that slows down
// for a while moves it least. "ratio_of_sums" is the two times summed over the iterations;
// "work_ms" and "floor_ms", the medians of each. The time shown is the two together.
template <typename Floor, typename Work, typename Prepare>
void timeInTurns(benchmark::State& state, Floor&& floor, Work&& work, Prepare&& prepare) {
    double flooring = 0, working = 0;
    std::vector<double> ratios, floors, works;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto start = Clock::now();
        floor();
        const auto floored = Clock::now();
        work();
        const auto worked = Clock::now();
        const double f = std::chrono::duration<double>(floored - start).count();
        const double w = std::chrono::duration<double>(worked - floored).count();
        flooring += f;
        working += w;
        ratios.push_back(w / f);
        floors.push_back(f);
        works.push_back(w);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_of_sums"] = working / flooring;
    state.counters["work_ms"] = median(works) * 1000;
    state.counters["floor_ms"] = median(floors) * 1000;
}

template <typename Floor, typename Work>
void timeInTurns(benchmark::State& state, Floor&& floor, Work&& work) {
    timeInTurns(state, floor, work, [] {});
}

// The same against the bare reader of the archive at `path`.
template <typename Work>
void timeAgainstReader(benchmark::State& state, const std::string& path, Work&& work) {
    timeInTurns(
        state, [&] { bareRead(path); }, work);
}
