// The statistics window and the ticket check as a player meets them, offscreen: the window
// opened from the menu until it is drawn, its refresh against the bare reader and against
// `drumo-archive stats` working out the same figures, a range and a tab switched; a ticket
// checked from its window against the same ticket checked by `drumo-archive ticket`.
#include "BenchInputs.h"
#include "Form1Harness.h"
#include "FormStatistiche.h"
#include "RunTool.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

QWidget* shownWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    std::fprintf(stderr, "windows_bench: %s did not open\n", name);
    std::exit(2);
}

template <typename T> T* child(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        std::fprintf(stderr, "windows_bench: no %s\n", name);
        std::exit(2);
    }
    return found;
}

// The main window on the archive of `times` times the history, shown.
struct MainWindow {
    explicit MainWindow(int times)
        : harness(QString::fromStdString(BenchInputs::get().archive(times))) {
        harness.form->show();
        QApplication::processEvents();
    }
    // "Frequenze" from the menu, until the statistics window is drawn.
    FormStatistiche* openStatistics() {
        harness.trigger("Frequenze");
        QWidget* w = shownWindow("FormStatistiche");
        w->repaint();
        QApplication::processEvents();
        return static_cast<FormStatistiche*>(w);
    }
    Form1Harness harness;
};

// From the click on "Frequenze" until the window is drawn, closed again between turns.
void BM_StatisticsWindowOpen(benchmark::State& state) {
    MainWindow main(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QWidget* w = main.openStatistics();
        state.PauseTiming();
        w->close(); // deletes it
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StatisticsWindowOpen)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The open window read again, as after a load or an import, on the numbers' tab or on the
// pairs': against the bare reader, and in turns against `drumo-archive stats` working out the
// same figures. On the numbers, Bari shown, the window works out the numbers of the ten wheels
// and of all wheels (the national wheel's and the pairs' wait until shown), as
// `stats --wheel Tutte` does (every wheel counted, all wheels printed); on the pairs it works
// out the pairs too, every wheel's, all wheels' and the national wheel's, as `stats --pairs`
// does (which prints all 48,060 of them, and works out no numbers).
void BM_StatisticsWindowRefresh(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const std::string& path = BenchInputs::get().archive(times);
    const bool pairs = state.range(2) == 1;
    MainWindow main(times);
    FormStatistiche* w = main.openStatistics();
    child<QTabWidget>(w, "Viste")->setCurrentIndex(pairs ? 1 : 0);
    w->repaint();
    QApplication::processEvents();
    const QString name = QString::fromStdString(path);
    const auto refresh = [&] {
        w->refresh(name, path);
        QApplication::processEvents();
    };
    if (state.range(1) == 0)
        timeAgainstReader(state, path, refresh);
    else
        timeInTurns(
            state,
            [&] {
                if (pairs)
                    runTool({"stats", path, "--pairs"});
                else
                    runTool({"stats", path, "--wheel", "Tutte"});
            },
            refresh);
}
BENCHMARK(BM_StatisticsWindowRefresh)
    ->Args({10, 0, 0})
    ->Args({10, 1, 0})
    ->Args({100, 1, 0})
    ->Args({10, 1, 1})
    ->Args({100, 1, 1})
    ->ArgNames({"times", "against_tool", "tab"})
    ->Unit(benchmark::kMillisecond);

// Switching the range between every draw and the last 18, or the tab between the numbers and
// the pairs, each until drawn; the figure is one switch. The pairs are worked out when their
// tab is first shown after the figures change, and kept: "tab:1" times the switches that find
// them worked out, "tab:2" the first switch to the pairs after a refresh on the numbers (the
// refresh, and the switch back, not timed).
void BM_StatisticsWindowSwitch(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    MainWindow main(times);
    FormStatistiche* w = main.openStatistics();
    auto* range = child<QComboBox>(w, "Intervallo");
    auto* views = child<QTabWidget>(w, "Viste");
    const int lastEighteen = range->findText(QStringLiteral("Ultime 18"));
    const std::string& path = BenchInputs::get().archive(times);
    const QString name = QString::fromStdString(path);
    if (state.range(1) == 1) {
        views->setCurrentIndex(1); // the pairs worked out, before the switches timed
        w->repaint();
        QApplication::processEvents();
        views->setCurrentIndex(0);
        w->repaint();
        QApplication::processEvents();
    }
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        if (state.range(1) == 2) {
            state.PauseTiming();
            views->setCurrentIndex(0);
            w->refresh(name, path);
            w->repaint();
            QApplication::processEvents();
            state.ResumeTiming();
            views->setCurrentIndex(1);
        } else if (state.range(1) == 0) {
            range->setCurrentIndex(turn % 2 ? lastEighteen : 0);
        } else {
            views->setCurrentIndex(turn % 2);
        }
        w->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StatisticsWindowSwitch)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({100, 2})
    ->ArgNames({"times", "tab"})
    ->Unit(benchmark::kMillisecond);

// Ten numbers on every wheel, every bet at 1 euro, over every draw: "Verifica" clicked until the
// result is drawn, against `drumo-archive ticket` with the same ticket, in turns.
void BM_TicketWindowCheck(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const std::string& path = BenchInputs::get().archive(times);
    const std::string draws = std::to_string(BenchInputs::get().draws(times));
    MainWindow main(times);
    main.harness.trigger("VerificaGiocata");
    QWidget* w = shownWindow("FormVerifica");
    child<QLineEdit>(w, "Numeri")->setText(QStringLiteral("1 2 3 4 5 6 7 8 9 10"));
    child<QCheckBox>(w, "RuotaTutte")->click(); // as a player ticks it: all ten
    for (const char* bet :
         {"SorteEstratto", "SorteAmbo", "SorteTerno", "SorteQuaterna", "SorteCinquina"})
        child<QCheckBox>(w, bet)->setChecked(true);
    child<QRadioButton>(w, "Ultime")->setChecked(true);
    child<QSpinBox>(w, "UltimeN")->setValue(static_cast<int>(BenchInputs::get().draws(times)));
    auto* check = child<QPushButton>(w, "Verifica");
    timeInTurns(
        state,
        [&] {
            runTool({"ticket", path, "--numbers", "1,2,3,4,5,6,7,8,9,10", "--wheels", "Tutte",
                     "--bets", "estratto,ambo,terno,quaterna,cinquina", "--stake", "1", "--last",
                     draws});
        },
        [&] {
            check->click();
            w->repaint();
            QApplication::processEvents();
        });
}
BENCHMARK(BM_TicketWindowCheck)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
