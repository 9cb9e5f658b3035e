// The load command into the five columns, offscreen, from the click until the columns are drawn
// again; beside it the same rows put into list widgets one addItem at a time. Then the cost of
// clearing the columns and of scrolling one to its last row, and the columns' memory per row.
#include "BenchInputs.h"
#include "Form1Harness.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

struct ShownForm {
    Form1Harness harness{QString()};
    ShownForm() {
        harness.form->show();
        QApplication::processEvents();
    }
    void load(int times) {
        harness.ui.answer(QString::fromStdString(BenchInputs::get().archive(times)));
        harness.click("Command2");
        QApplication::processEvents();
        // A load that failed would time the message instead.
        if (!harness.ui.messages.isEmpty() || harness.list(1)->count() == 0) {
            std::fprintf(stderr, "columns_bench: the load of %dx failed: %s\n", times,
                         qPrintable(harness.ui.messages.join(u' ')));
            std::exit(2);
        }
    }
};

std::size_t columnBytes(const Form1Harness& h) {
    std::size_t bytes = 0;
    for (int p = 1; p <= 5; ++p)
        bytes += h.list(p)->rows().memoryBytes();
    return bytes;
}

void BM_LoadCommand(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    BenchInputs::get().archive(times);
    ShownForm shown;
    for (auto _ : state)
        shown.load(times);
    const double rows = static_cast<double>(shown.harness.list(1)->count()) * 5;
    const double records = static_cast<double>(shown.harness.list(1)->count()) / 2;
    const double archiveBytes = static_cast<double>(BenchInputs::get().bytes(times));
    state.counters["input_MB"] = archiveBytes / 1e6;
    state.counters["records"] = records;
    state.counters["ns_per_record"] =
        benchmark::Counter(records * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["column_bytes_per_row"] = static_cast<double>(columnBytes(shown.harness)) / rows;
    state.counters["column_bytes_per_archive_byte"] =
        static_cast<double>(columnBytes(shown.harness)) / archiveBytes;
}
BENCHMARK(BM_LoadCommand)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// The bare reader over the same archive, in this process, for the load's ratio to it.
void BM_BareReader(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const std::string& path = BenchInputs::get().archive(times);
    for (auto _ : state)
        bareRead(path);
}
BENCHMARK(BM_BareReader)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCommand)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// The load against the bare reader (see timeAgainstReader).
void BM_LoadAgainstReader(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    ShownForm shown;
    timeAgainstReader(state, BenchInputs::get().archive(times), [&] { shown.load(times); });
}
BENCHMARK(BM_LoadAgainstReader)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAgainstReader)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(6);

// The first draw typed after a load, which must cost what any later one does, however large
// the archive loaded.
void BM_FirstEntryAfterLoad(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const std::string copy = BenchInputs::get().archive(times) + ".entry";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(BenchInputs::get().archive(times), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        ::sync(); // the copy's own writing is not the entry's
        auto shown = std::make_unique<ShownForm>();
        shown->harness.ui.answer(QString::fromStdString(copy));
        shown->harness.click("Command2");
        shown->harness.ui.answer(drawAnswers(1));
        state.ResumeTiming();
        shown->harness.click("Command1");
        QApplication::processEvents();
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(copy);
}
BENCHMARK(BM_FirstEntryAfterLoad)
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A repaint of a column whose first row holds a long value: only what shows is drawn.
void BM_RepaintLongValue(benchmark::State& state) {
    ShownForm shown;
    ListColumn* column = shown.harness.list(1);
    column->append(QString(static_cast<qsizetype>(state.range(0)), u'7'));
    column->append(QString());
    for (auto _ : state) {
        column->viewport()->repaint();
    }
    state.counters["value_bytes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RepaintLongValue)->Arg(2)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// What a first version would do: five list widgets, a row at a time.
void BM_ListWidgetBaseline(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const auto& records = BenchInputs::get().records();
    for (auto _ : state) {
        QWidget window;
        QListWidget* lists[5];
        for (int p = 0; p < 5; ++p) {
            lists[p] = new QListWidget(&window);
            lists[p]->setGeometry(56 + 24 * p, 8, 20, 264);
        }
        window.show();
        QApplication::processEvents();
        for (int i = 0; i < times; ++i)
            for (const archive::Record& record : records)
                for (int p = 0; p < 5; ++p) {
                    lists[p]->addItem(QString::fromStdString(record[p]));
                    lists[p]->addItem(QString());
                }
        QApplication::processEvents();
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
    state.counters["records"] =
        static_cast<double>(records.size() * static_cast<std::size_t>(times));
}
BENCHMARK(BM_ListWidgetBaseline)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ClearColumns(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    ShownForm shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.load(times);
        state.ResumeTiming();
        shown.harness.click("Command4");
        QApplication::processEvents();
    }
    state.counters["rows_cleared"] =
        10.0 * static_cast<double>(BenchInputs::get().records().size()) * times;
}
// Each clear needs a load first, which is not timed: a fixed count keeps the run short.
BENCHMARK(BM_ClearColumns)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond)->Iterations(10);

void BM_ScrollToLastRow(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    ShownForm shown;
    shown.load(times);
    ListColumn* column = shown.harness.list(1);
    for (auto _ : state) {
        column->scrollToRow(0);
        QApplication::processEvents();
        column->scrollToRow(column->count() - 1);
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(column->count());
}
BENCHMARK(BM_ScrollToLastRow)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
