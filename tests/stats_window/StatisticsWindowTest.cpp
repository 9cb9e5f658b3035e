// The statistics window driven as a user would, offscreen: opened from the menu, a wheel chosen,
// the table sorted, refreshed after an entry, and its files saved and read back.
#include "DayText.h"
#include "DelayGrid.h"
#include "EagerPairs.h"
#include "Form1Harness.h"
#include "FormStatistiche.h"
#include "HistoryImport.h"
#include "LetteredHistory.h"
#include "NumberHistory.h"
#include "PdfText.h"
#include "StatisticsModel.h"
#include "TempDir.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#ifdef DRUMO_HAVE_SVG
#include <QSvgRenderer>
#endif
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

class StatisticsWindowTest : public QObject {
    Q_OBJECT

    TempDir dir;

    static QWidget* window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FormStatistiche") && w->isVisible())
                return w;
        return nullptr;
    }
    static QString cell(QTableView* table, int row, int column) {
        return table->model()->index(row, column).data().toString();
    }
    static QString counted(QWidget* w) {
        return w->findChild<QLabel*>(QStringLiteral("Estrazioni"))->text();
    }

private slots:
    void opensFollowsTheArchiveAndSaves() {
        const QString path = QString::fromStdString(dir.file("a.txt"));
        Form1Harness h(path);
        h.form->show();
        h.ui.answer(drawAnswers(1)); // Bari 1..5, Cagliari 6..10, ...
        h.click("Command1");
        h.trigger("Frequenze");
        QWidget* w = window();
        QVERIFY(w);
        QVERIFY(h.form->isEnabled()); // not modal
        QCOMPARE(w->windowTitle(), QStringLiteral("Statistiche"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Archivio"))->text(),
                 QStringLiteral("Archivio: ") + path);
        QCOMPARE(counted(w), QStringLiteral("Estrazioni contate: 1"));

        auto* table = w->findChild<QTableView*>(QStringLiteral("Tabella"));
        auto* wheels = w->findChild<QComboBox*>(QStringLiteral("Ruota"));
        QCOMPARE(wheels->count(), 12);
        QCOMPARE(wheels->itemText(10), QStringLiteral("Tutte le ruote"));
        QCOMPARE(wheels->itemText(11), QStringLiteral("Nazionale"));
        QCOMPARE(cell(table, 0, 1), QStringLiteral("1")); // Bari drew 1
        QCOMPARE(cell(table, 5, 1), QStringLiteral("0")); // but not 6
        wheels->setCurrentIndex(1);                       // Cagliari
        QCOMPARE(cell(table, 5, 1), QStringLiteral("1"));
        QCOMPARE(cell(table, 0, 2), QStringLiteral("1")); // 1 not out on Cagliari: one draw

        // Sorted by current delay, longest first: the numbers Cagliari did not draw lead.
        table->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(cell(table, 0, 2), QStringLiteral("1"));
        QCOMPARE(cell(table, 89, 2), QStringLiteral("0"));

        // A second draw entered: the window reads the archive again.
        h.ui.answer(drawAnswers(1)); // the same numbers again
        h.click("Command1");
        QCOMPARE(counted(w), QStringLiteral("Estrazioni contate: 2"));

        const QString csv = QString::fromStdString(dir.file("t.csv"));
        const QString png = QString::fromStdString(dir.file("g.png"));
        const QString svg = QString::fromStdString(dir.file("g.svg"));
        h.ui.answer(QStringList{csv, png, svg});
        w->findChild<QPushButton*>(QStringLiteral("SalvaCsv"))->click();
        w->findChild<QPushButton*>(QStringLiteral("SalvaPng"))->click();
#ifdef DRUMO_HAVE_SVG
        w->findChild<QPushButton*>(QStringLiteral("SalvaSvg"))->click();
#endif
        QVERIFY(h.ui.messages.isEmpty());
        const QStringList lines =
            QString::fromStdString(readBytes(csv.toStdString())).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 91);
        QCOMPARE(lines[0], QStringLiteral("ruota,numero,frequenza,ritardo_attuale,ritardo_massimo,"
                                          "ultima_uscita"));
        // Typed draws have no date.
        QCOMPARE(lines[6], QStringLiteral("Cagliari,6,2,0,0,"));
        QCOMPARE(QImage(png).size(), QSize(600, 420));
#ifdef DRUMO_HAVE_SVG
        QSvgRenderer rendered(svg);
        QVERIFY(rendered.isValid());
        QCOMPARE(rendered.viewBox(), QRect(0, 0, 600, 420));
        // It names the wheel, the draws and the archive.
        const QString picture = QString::fromStdString(readBytes(svg.toStdString()));
        QVERIFY(picture.contains(QStringLiteral("Ritardi su Cagliari, tutte le estrazioni")));
        QVERIFY(picture.contains(QStringLiteral("a.txt")));
#endif

        // The about window disables the main window, not this one.
        h.trigger("Inf");
        QVERIFY(!h.form->isEnabled());
        QVERIFY(w->isEnabled());
        for (QWidget* about : QApplication::topLevelWidgets())
            if (about->objectName() == QLatin1String("Form7"))
                about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QVERIFY(h.form->isEnabled());

        // What a screen reader says of the window and its views.
        for (const auto& [name, said] : std::vector<std::pair<const char*, const char*>>{
                 {"FormStatistiche", "Statistiche"},
                 {"Griglia", "Griglia dei ritardi"},
                 {"Tabella", "Frequenze e ritardi dei numeri"},
                 {"TabellaAmbi", "Frequenze e ritardi degli ambi"},
                 {"Ruota", "Ruota"},
                 {"Intervallo", "Estrazioni"}}) {
            QWidget* control = w->objectName() == QLatin1String(name)
                                   ? w
                                   : w->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(face, name);
            QCOMPARE(face->text(QAccessible::Name), QString::fromLatin1(said));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(wheels)->text(QAccessible::Value),
                 QStringLiteral("Cagliari"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w)->role(), QAccessible::Window);

        // Tab leaves the table for the next control, rather than walking its cells.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        table->setFocus();
        QVERIFY(table->hasFocus());
        // Enter sorts by the current cell's column, then the other way round.
        table->setCurrentIndex(table->model()->index(0, 1));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        // From the end of the list, the other way round: the new order from its top.
        table->setCurrentIndex(table->model()->index(89, 1));
        QVERIFY(table->rowAt(0) > 0);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(cell(table, 0, 1), QStringLiteral("2"));
        QCOMPARE(table->rowAt(0), 0);
        QCOMPARE(table->currentIndex().row(), 0);
        QCOMPARE(table->currentIndex().column(), 1);
        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(!table->hasFocus());

        // Hovering shows a number's figures; Esc closes.
        auto* grid = w->findChild<DelayGrid*>();
        QCOMPARE(grid->numberAt(QPoint(1, 1)), 1);
        QVERIFY(grid->figuresText(6).contains(QStringLiteral("Frequenza: 2")));
        // From the keyboard too, each number's figures read out as it is reached.
        grid->setFocus();
        for (const auto& [key, number] :
             std::vector<std::pair<Qt::Key, int>>{{Qt::Key_End, 90},
                                                  {Qt::Key_Up, 80},
                                                  {Qt::Key_Left, 79},
                                                  {Qt::Key_Home, 1},
                                                  {Qt::Key_Left, 1},
                                                  {Qt::Key_Down, 11},
                                                  {Qt::Key_Right, 12}}) {
            QTest::keyClick(grid, key);
            QCOMPARE(grid->current(), number);
            QCOMPARE(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Description),
                     grid->figuresText(number));
        }
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!window());
    }

    // The pairs view, the range of draws for both views, and the figures following entries
    // and loads from what the main window read and wrote.
    void pairsAndRangesFollowEntriesAndLoads() {
        const std::string path = dir.file("pairs.txt");
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.ui.answer(drawAnswers(1)); // Bari 1..5, Cagliari 6..10, ..., Venezia 46..50
        h.click("Command1");
        h.ui.answer(drawAnswers(2)); // Bari 2..6, ...
        h.click("Command1");
        h.trigger("Frequenze");
        QWidget* w = window();
        QVERIFY(w);
        auto* views = w->findChild<QTabWidget*>(QStringLiteral("Viste"));
        auto* pairs = w->findChild<QTableView*>(QStringLiteral("TabellaAmbi"));
        auto* range = w->findChild<QComboBox*>(QStringLiteral("Intervallo"));
        auto* lastN = w->findChild<QSpinBox*>(QStringLiteral("UltimeN"));
        auto* number = w->findChild<QSpinBox*>(QStringLiteral("ConNumero"));
        QCOMPARE(views->tabText(1), QStringLiteral("Ambi"));
        views->setCurrentIndex(1);
        QCOMPARE(pairs->model()->rowCount(), 4005);
        // Most delayed first: a pair never out on Bari, delayed both draws.
        QCOMPARE(cell(pairs, 0, 2), QStringLiteral("2"));
        QCOMPARE(cell(pairs, 4004, 2), QStringLiteral("0"));
        // Only the pairs with 1: 89 of them; 1-2 came out once, in the first draw.
        number->setValue(1);
        QCOMPARE(pairs->model()->rowCount(), 89);
        pairs->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(cell(pairs, 0, 0), QStringLiteral("1-2"));
        QCOMPARE(cell(pairs, 0, 1), QStringLiteral("1"));
        QCOMPARE(cell(pairs, 0, 2), QStringLiteral("1"));
        QCOMPARE(cell(pairs, 1, 0), QStringLiteral("1-3"));

        // The last draw only: 1-2 did not come out in it.
        QCOMPARE(range->itemText(1), QStringLiteral("Ultime 18"));
        range->setCurrentIndex(range->count() - 1); // a number typed in
        QVERIFY(lastN->isEnabled());
        lastN->setValue(1);
        QCOMPARE(counted(w), QStringLiteral("Estrazioni contate: 1 (dalla 2\u00aa alla 2\u00aa)"));
        QCOMPARE(cell(pairs, 0, 1), QStringLiteral("0"));
        QCOMPARE(cell(pairs, 0, 2), QStringLiteral("1"));
        // The grid's numbers too.
        QVERIFY(
            w->findChild<DelayGrid*>()->figuresText(1).contains(QStringLiteral("Frequenza: 0")));

        // The view's CSV, as filtered.
        const QString csv = QString::fromStdString(dir.file("ambi.csv"));
        h.ui.answer(csv);
        w->findChild<QPushButton*>(QStringLiteral("SalvaCsv"))->click();
        const QStringList lines =
            QString::fromStdString(readBytes(csv.toStdString())).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 90);
        QCOMPARE(lines[0], QStringLiteral("ruota,numero1,numero2,frequenza,ritardo_attuale,"
                                          "ritardo_massimo,ultima_uscita"));
        QCOMPARE(lines[1], QStringLiteral("Bari,1,2,0,1,1,"));

        // An entry adds its draw to the figures without reading the archive: what changed on
        // disk behind the program's back is not seen.
        range->setCurrentIndex(0);
        writeBytes(path, "");
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QCOMPARE(counted(w), QStringLiteral("Estrazioni contate: 3"));
        // A load reads it as it is.
        h.ui.answer(QString::fromStdString(path));
        h.click("Command2");
        QCOMPARE(counted(w), QStringLiteral("Estrazioni contate: 1"));
        QCOMPARE(h.list(1)->count(), 20);
        // Deleted, the archive is gone from the figures too.
        h.ui.answer(QString::fromStdString(path));
        h.click("Command5");
        QCOMPARE(counted(w), QStringLiteral("Estrazioni contate: 0"));
        QVERIFY(w->findChild<QLabel*>(QStringLiteral("Problema"))->isVisible());
    }

    // The pairs are worked out only when something asks for them (their tab, their CSV, their
    // page), and then always over the archive and the range as they are: never those of an
    // earlier archive or range, never missing, the same as when every figure was worked out at
    // each change.
    void pairsAreWorkedOutWhenAskedAndNeverStale() {
        const std::string path = dir.file("ambi-pigri.txt"), scattered = dir.file("sparsi.txt");
        QCOMPARE(importScattered(scattered, path, 60), archive::ImportResult::Outcome::Imported);
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.trigger("Frequenze");
        QWidget* w = window();
        QVERIFY(w);
        auto* model = w->findChild<StatisticsModel*>();
        auto* views = w->findChild<QTabWidget*>(QStringLiteral("Viste"));
        auto* pairs = w->findChild<QTableView*>(QStringLiteral("TabellaAmbi"));
        auto* wheels = w->findChild<QComboBox*>(QStringLiteral("Ruota"));
        auto* range = w->findChild<QComboBox*>(QStringLiteral("Intervallo"));
        auto* lastN = w->findChild<QSpinBox*>(QStringLiteral("UltimeN"));
        auto* number = w->findChild<QSpinBox*>(QStringLiteral("ConNumero"));
        QVERIFY(model && views && pairs && wheels && range && lastN && number);
        const QString csvPath = QString::fromStdString(dir.file("ambi-pigri.csv"));
        const auto savedCsv = [&] {
            h.ui.answer(csvPath);
            w->findChild<QPushButton*>(QStringLiteral("SalvaCsv"))->click();
            return QString::fromStdString(readBytes(csvPath.toStdString()));
        };
        // The table shown and its CSV, against every figure worked out at once.
        const auto same = [&](int wheel, std::uint64_t last, int with = 0) {
            const EagerPairs eager(path, last);
            pairs->sortByColumn(0, Qt::AscendingOrder);
            const QString differences = eager.differences(*pairs->model(), wheel, with);
            QVERIFY2(differences.isEmpty(), qPrintable(differences));
            QCOMPARE(savedCsv(), eager.csv(wheel, with));
        };

        // Opened on the numbers: the pairs' rows are there, blank, and not worked out, nor by
        // an entry or another range on the numbers.
        QVERIFY(model->hasPairs());
        QVERIFY(!model->pairsWorkedOut());
        QCOMPARE(pairs->model()->rowCount(), 4005);
        h.ui.answer(drawAnswers(7));
        h.click("Command1");
        range->setCurrentIndex(1); // "Ultime 18"
        QVERIFY(!model->pairsWorkedOut());
        // Shown: the archive as it now is, over the range chosen.
        views->setCurrentIndex(1);
        QVERIFY(model->pairsWorkedOut());
        same(0, 18);
        // Every wheel, all wheels and the national one, from the same figures.
        const StatisticsModel::PairFigures* worked = &model->pairFigures();
        for (const int wheel : {3, stats::kAllWheels, stats::kNational, 9}) {
            wheels->setCurrentIndex(wheel);
            QCOMPARE(&model->pairFigures(), worked);
            same(wheel, 18);
        }

        // Refreshed on the numbers: an entry, then every draw; shown again, the pairs follow.
        views->setCurrentIndex(0);
        h.ui.answer(drawAnswers(20));
        h.click("Command1");
        QVERIFY(!model->pairsWorkedOut());
        range->setCurrentIndex(0);
        QVERIFY(!model->pairsWorkedOut());
        views->setCurrentIndex(1);
        same(9, 0);
        // Every draw's pairs are kept while the archive stays as it is, whatever the range.
        worked = &model->pairFigures();
        range->setCurrentIndex(1);
        range->setCurrentIndex(0);
        QCOMPARE(&model->pairFigures(), worked);
        // On the pairs: an entry is in them at once, and so is a load of what changed on disk.
        h.ui.answer(drawAnswers(33));
        h.click("Command1");
        same(9, 0);
        wheels->setCurrentIndex(stats::kAllWheels);
        std::string appended;
        for (int wheel = 0; wheel < 10; ++wheel)
            appended += "\"" + std::to_string(wheel + 1) + "\",\"" + std::to_string(wheel + 2) +
                        "\",\"40\",\"50\",\"60\"\r\n";
        writeBytes(path, readBytes(path) + appended + appended);
        h.ui.answer(QString::fromStdString(path));
        h.click("Command2");
        same(stats::kAllWheels, 0);
        // Hidden, then an entry: the tab shown again takes it.
        views->setCurrentIndex(2);
        h.ui.answer(drawAnswers(2));
        h.click("Command1");
        views->setCurrentIndex(1);
        same(stats::kAllWheels, 0);
        // A number of draws typed in, and only the pairs with one number.
        range->setCurrentIndex(range->count() - 1);
        lastN->setValue(5);
        number->setValue(7);
        QCOMPARE(pairs->model()->rowCount(), 89);
        same(stats::kAllWheels, 5, 7);
        wheels->setCurrentIndex(stats::kNational);
        same(stats::kNational, 5, 7);

        // The page printed says what the table shows.
        const std::string pdf = dir.file("ambi-pigri.pdf");
        h.ui.answer(QString::fromStdString(pdf));
        w->findChild<QPushButton*>(QStringLiteral("SalvaPdf"))->click();
        QVERIFY(h.ui.messages.isEmpty());
        QVERIFY(isPdf(readBytes(pdf)));
        if (const QString text = pdfText(pdf).simplified(); !text.isEmpty()) {
            QVERIFY(text.contains(QStringLiteral("Statistiche: ambi, Nazionale")));
            QVERIFY(text.contains(QStringLiteral("Ambi con il numero 7")));
            const QString first = QStringLiteral("%1 %2 %3 %4")
                                      .arg(cell(pairs, 0, 0), cell(pairs, 0, 1), cell(pairs, 0, 2),
                                           cell(pairs, 0, 3));
            QVERIFY2(text.contains(first), qPrintable(first));
        }

        // A number's history, counted again when next looked at after the draws changed.
        wheels->setCurrentIndex(0);
        views->setCurrentIndex(2);
        auto* history = w->findChild<NumberHistory*>();
        const QString before = history->summary();
        QVERIFY2(before.contains(QStringLiteral(" in 5 estrazioni")), qPrintable(before));
        views->setCurrentIndex(0);
        lastN->setValue(6);
        QVERIFY2(history->summary().startsWith(QStringLiteral("Il 1 su Bari: ")),
                 qPrintable(history->summary()));
        QVERIFY2(history->summary().contains(QStringLiteral(" in 6 estrazioni")),
                 qPrintable(history->summary()));
    }

    // The national wheel's figures, worked out when it is first shown, follow the archive: a
    // load after the history brought new draws gives theirs, on every range.
    void theNationalWheelFollowsTheArchive() {
        const std::string path = dir.file("nazionale.txt"),
                          scattered = dir.file("nazionale-st.txt");
        QCOMPARE(importScattered(scattered, path, 40), archive::ImportResult::Outcome::Imported);
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.trigger("Frequenze");
        QWidget* w = window();
        QVERIFY(w);
        auto* wheels = w->findChild<QComboBox*>(QStringLiteral("Ruota"));
        auto* range = w->findChild<QComboBox*>(QStringLiteral("Intervallo"));
        const QString csvPath = QString::fromStdString(dir.file("nazionale.csv"));
        const auto same = [&](std::uint64_t last) {
            h.ui.answer(csvPath);
            w->findChild<QPushButton*>(QStringLiteral("SalvaCsv"))->click();
            QCOMPARE(QString::fromStdString(readBytes(csvPath.toStdString())),
                     EagerPairs(path, last).numbersCsv(stats::kNational));
        };
        wheels->setCurrentIndex(stats::kNational);
        QCOMPARE(counted(w).section(u' ', 0, 2), QStringLiteral("Estrazioni contate: 40"));
        same(0);
        range->setCurrentIndex(1); // "Ultime 18"
        same(18);
        range->setCurrentIndex(0);
        QCOMPARE(importScattered(scattered, path, 60), archive::ImportResult::Outcome::Imported);
        h.ui.answer(QString::fromStdString(path));
        h.click("Command2");
        QCOMPARE(counted(w).section(u' ', 0, 2), QStringLiteral("Estrazioni contate: 60"));
        same(0);
        range->setCurrentIndex(1);
        same(18);
    }

    // Named without a folder, the archive reads by its whole path; a long one gives up its
    // middle, never the window's width, and its tooltip and accessible name keep it whole.
    // Where the history gave the draws their dates, the window shows them: the range, and each
    // number's and pair's last appearance, in the table and in the CSV; a draw typed after the
    // history has none.
    void showsTheDatesTheHistoryGave() {
        const std::string path = dir.file("dated.txt"), history = dir.file("storico.txt");
        writeBytes(history, letteredHistory("ABC"));
        QCOMPARE(
            archive::importHistory(archive::ImportRequest{history, path, "", false, {}}).outcome,
            archive::ImportResult::Outcome::Imported);
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.ui.answer(drawAnswers(1)); // typed: Bari 1..5
        h.click("Command1");
        h.trigger("Frequenze");
        QWidget* w = window();
        QVERIFY(w);
        const auto day = [](const char* text) { return dayText(std::string(text)); };
        auto* range = w->findChild<QComboBox*>(QStringLiteral("Intervallo"));
        auto* lastN = w->findChild<QSpinBox*>(QStringLiteral("UltimeN"));
        range->setCurrentIndex(range->count() - 1);
        lastN->setValue(3);
        QCOMPARE(counted(w), QStringLiteral("Estrazioni contate: 3 (dalla 2\u00aa del %1 alla "
                                            "4\u00aa)")
                                 .arg(day("2020/01/03")));
        range->setCurrentIndex(0);
        auto* table = w->findChild<QTableView*>(QStringLiteral("Tabella"));
        QCOMPARE(table->model()->headerData(4, Qt::Horizontal).toString(),
                 QStringLiteral("Ultima\nuscita"));
        // Bari: A drew 1 14 27 40 53, C 3 16 29 42 55; the typed draw 1..5, undated.
        QCOMPARE(cell(table, 13, 4), day("2020/01/02"));
        QCOMPARE(cell(table, 2, 4), QStringLiteral("4\u00aa"));
        QCOMPARE(cell(table, 89, 4), QStringLiteral("\u2014"));
        table->sortByColumn(4, Qt::DescendingOrder);
        QCOMPARE(cell(table, 0, 0), QStringLiteral("1")); // the typed draw, the newest

        auto* views = w->findChild<QTabWidget*>(QStringLiteral("Viste"));
        views->setCurrentIndex(1);
        auto* pairs = w->findChild<QTableView*>(QStringLiteral("TabellaAmbi"));
        pairs->sortByColumn(0, Qt::AscendingOrder);
        w->findChild<QSpinBox*>(QStringLiteral("ConNumero"))->setValue(14);
        QCOMPARE(cell(pairs, 0, 0), QStringLiteral("1-14"));
        QCOMPARE(cell(pairs, 0, 4), day("2020/01/02"));

        const QString csv = QString::fromStdString(dir.file("dated.csv"));
        h.ui.answer(csv);
        w->findChild<QPushButton*>(QStringLiteral("SalvaCsv"))->click();
        const QStringList lines =
            QString::fromStdString(readBytes(csv.toStdString())).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains(QStringLiteral("Bari,1,14,1,3,3,2020/01/02")));
        QVERIFY(lines.contains(QStringLiteral("Bari,2,14,0,4,4,")));
    }

    // Printed, or saved as PDF, the page says what it shows: the archive, the wheel and the
    // draws with their dates, the day it was printed; then the grid and the table as shown.
    void printsWhatItShows() {
        const std::string path = dir.file("stampa.txt"), history = dir.file("storico.txt");
        writeBytes(history, letteredHistory("ABC"));
        QCOMPARE(
            archive::importHistory(archive::ImportRequest{history, path, "", false, {}}).outcome,
            archive::ImportResult::Outcome::Imported);
        Form1Harness h(QString::fromStdString(path));
        h.ui.setClock(QStringLiteral("12:34:56"), QStringLiteral("25/12/2026"));
        h.form->show();
        h.trigger("Frequenze");
        QWidget* w = window();
        QVERIFY(w);
        auto* range = w->findChild<QComboBox*>(QStringLiteral("Intervallo"));
        range->setCurrentIndex(range->count() - 1);
        w->findChild<QSpinBox*>(QStringLiteral("UltimeN"))->setValue(2);
        const std::string printed = dir.file("stampa.pdf"), saved = dir.file("salvata.pdf");
        h.ui.answer(QString::fromStdString(printed));
        w->findChild<QPushButton*>(QStringLiteral("Stampa"))->click();
        h.ui.answer(QString::fromStdString(saved));
        w->findChild<QPushButton*>(QStringLiteral("SalvaPdf"))->click();
        QVERIFY(h.ui.messages.isEmpty());
        for (const std::string& pdf : {printed, saved}) {
            QVERIFY(isPdf(readBytes(pdf)));
            const QString text = pdfText(pdf).simplified();
            if (text.isEmpty())
                continue; // no pdftotext here
            for (const QString& said :
                 {QStringLiteral("Statistiche: numeri, Bari"),
                  QStringLiteral("Archivio: ") + QString::fromStdString(path),
                  QStringLiteral("Estrazioni contate: 2 (dalla 2\u00aa del %1 alla 3\u00aa del %2)")
                      .arg(dayText(std::string("2020/01/03")), dayText(std::string("2020/01/04"))),
                  QStringLiteral("Stampato il 25/12/2026 alle 12:34:56"),
                  QStringLiteral("Numero Frequenza Ritardo attuale Ritardo massimo Ultima uscita"),
                  QStringLiteral("2 1 1 1 ") + dayText(std::string("2020/01/03"))})
                QVERIFY2(text.contains(said),
                         qPrintable(said + QStringLiteral(" not in ") + text.left(600)));
        }
    }

    // A number's history as a picture: over the shipped history, the 53 on Venezia, whose longest
    // wait, of 182 draws, ended on 9 February 2005; saved as PNG like the grid.
    void drawsANumbersHistory() {
        const std::string path = dir.file("storia.txt");
        QCOMPARE(archive::importHistory(archive::ImportRequest{DRUMO_HISTORY, path, "", false, {}})
                     .outcome,
                 archive::ImportResult::Outcome::Imported);
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.trigger("Frequenze");
        QWidget* w = window();
        QVERIFY(w);
        w->findChild<QComboBox*>(QStringLiteral("Ruota"))->setCurrentIndex(9); // Venezia
        auto* views = w->findChild<QTabWidget*>(QStringLiteral("Viste"));
        QCOMPARE(views->tabText(2), QStringLiteral("Storia"));
        views->setCurrentIndex(2);
        w->findChild<QSpinBox*>(QStringLiteral("StoriaNumero"))->setValue(53);
        auto* history = w->findChild<NumberHistory*>();
        QVERIFY(history);
        const QString said = history->summary();
        QVERIFY2(said.startsWith(QStringLiteral("Il 53 su Venezia: ")), qPrintable(said));
        QVERIFY2(
            said.contains(
                QStringLiteral("massimo 182 (fino al %1)").arg(dayText(std::string("2005/02/09")))),
            qPrintable(said));
        // The figures' own count: as many appearances, the same current delay.
        auto* table = w->findChild<QTableView*>(QStringLiteral("Tabella"));
        table->sortByColumn(0, Qt::AscendingOrder);
        QVERIFY2(said.contains(QStringLiteral(": %1 uscite").arg(cell(table, 52, 1))),
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("ritardo attuale %1,").arg(cell(table, 52, 2))),
                 qPrintable(said));
        // A pair: 1-33 on Venezia, out after 2,542 draws on 4 October 2018.
        w->findChild<QSpinBox*>(QStringLiteral("StoriaNumero"))->setValue(1);
        w->findChild<QSpinBox*>(QStringLiteral("StoriaCon"))->setValue(33);
        QVERIFY2(history->summary().contains(QStringLiteral("L'ambo 1-33 su Venezia: ")),
                 qPrintable(history->summary()));
        QVERIFY2(history->summary().contains(
                     QStringLiteral("(fino al %1)").arg(dayText(std::string("2018/10/04")))),
                 qPrintable(history->summary()));
        const QString png = QString::fromStdString(dir.file("storia.png"));
        h.ui.answer(png);
        w->findChild<QPushButton*>(QStringLiteral("SalvaStoria"))->click();
        QVERIFY(h.ui.messages.isEmpty());
        QCOMPARE(QImage(png).size(), QSize(600, 420));

        // The national wheel, over the draws that hold it: its 53 waited 257 of them, the
        // longest wait of any number on any wheel.
        w->findChild<QComboBox*>(QStringLiteral("Ruota"))->setCurrentIndex(11);
        QCOMPARE(counted(w).section(u' ', 0, 2), QStringLiteral("Estrazioni contate: 3463"));
        QCOMPARE(cell(table, 52, 3), QStringLiteral("257"));
        w->findChild<QSpinBox*>(QStringLiteral("StoriaCon"))->setValue(0);
        w->findChild<QSpinBox*>(QStringLiteral("StoriaNumero"))->setValue(53);
        QVERIFY2(history->summary().startsWith(QStringLiteral("Il 53 su Nazionale: ")),
                 qPrintable(history->summary()));
        QVERIFY2(history->summary().contains(QStringLiteral("massimo 257")),
                 qPrintable(history->summary()));
        auto* pairs = w->findChild<QTableView*>(QStringLiteral("TabellaAmbi"));
        QCOMPARE(pairs->model()->rowCount(), 4005);
    }

    // Groups out when any of their numbers is: the classic ones and the player's own, per
    // wheel, saved and printed like the other tables; a wrong set said beside its field.
    void followsGroupsOfNumbers() {
        const QString path = QString::fromStdString(dir.file("gruppi.txt"));
        Form1Harness h(path);
        h.ui.setClock(QStringLiteral("12:34:56"), QStringLiteral("25/12/2026"));
        h.form->show();
        h.ui.answer(drawAnswers(1)); // Bari 1..5 .. Venezia 46..50
        h.click("Command1");
        h.ui.answer(drawAnswers(41)); // Bari 41..45 .. Venezia 86..90
        h.click("Command1");
        h.trigger("Frequenze");
        QWidget* w = window();
        QVERIFY(w);
        auto* views = w->findChild<QTabWidget*>(QStringLiteral("Viste"));
        QCOMPARE(views->tabText(3), QStringLiteral("Gruppi"));
        views->setCurrentIndex(3);
        auto* table = w->findChild<QTableView*>(QStringLiteral("TabellaGruppi"));
        auto* own = w->findChild<QLineEdit*>(QStringLiteral("Gruppo"));
        auto* wheels = w->findChild<QComboBox*>(QStringLiteral("Ruota"));
        auto* error = w->findChild<QLabel*>(QStringLiteral("ErroreGruppo"));
        QVERIFY(table && own && wheels && error);
        QCOMPARE(table->model()->rowCount(), 29); // ten cadenze, nine decine and figure, gemelli
        // Each group's frequency, current and maximum delay on a wheel.
        const auto figures = [&](const QString& group) {
            for (int row = 0; row < table->model()->rowCount(); ++row)
                if (cell(table, row, 0) == group)
                    return QStringList{cell(table, row, 1), cell(table, row, 2),
                                       cell(table, row, 3)};
            return QStringList{};
        };
        struct Case {
            int wheel;
            const char* group;
            QStringList want;
        };
        own->setText(QStringLiteral("1, 90"));
        QVERIFY(error->isHidden());
        for (const Case& c : {
                 Case{0, "cadenza 0", {"0", "2", "2"}},
                 Case{0, "cadenza 1", {"2", "0", "0"}},
                 Case{0, "decina 1-10", {"1", "1", "1"}},
                 Case{0, "decina 41-50", {"1", "0", "1"}},
                 Case{0, "gemelli", {"1", "0", "1"}}, // 44
                 Case{0, "1-90", {"1", "1", "1"}},
                 Case{9, "1-90", {"1", "0", "1"}},
                 Case{10, "gemelli", {"2", "0", "0"}},
             }) {
            wheels->setCurrentIndex(c.wheel);
            QVERIFY2(figures(QString::fromLatin1(c.group)) == c.want,
                     qPrintable(QStringLiteral("%1 on %2: %3")
                                    .arg(QString::fromLatin1(c.group))
                                    .arg(c.wheel)
                                    .arg(figures(QString::fromLatin1(c.group)).join(u' '))));
        }
        QCOMPARE(cell(table, 0, 0), QStringLiteral("1-90")); // the player's own first

        // Saved as the tool writes it.
        wheels->setCurrentIndex(0);
        const QString csv = QString::fromStdString(dir.file("gruppi.csv"));
        h.ui.answer(csv);
        w->findChild<QPushButton*>(QStringLiteral("SalvaCsv"))->click();
        const QStringList lines =
            QString::fromStdString(readBytes(csv.toStdString())).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 31);
        QCOMPARE(lines[0],
                 QStringLiteral("ruota,gruppo,frequenza,ritardo_attuale,ritardo_massimo"));
        QCOMPARE(lines[1], QStringLiteral("Bari,1-90,1,1,1"));
        QVERIFY(lines.contains(QStringLiteral("Bari,cadenza 1,2,0,0")));
        const std::string pdf = dir.file("gruppi.pdf");
        h.ui.answer(QString::fromStdString(pdf));
        w->findChild<QPushButton*>(QStringLiteral("SalvaPdf"))->click();
        QVERIFY(h.ui.messages.isEmpty());
        const QString printed = pdfText(pdf).simplified();
        if (!printed.isEmpty()) { // pdftotext is here
            for (const QString& said :
                 {QStringLiteral("Statistiche: gruppi, Bari"),
                  QStringLiteral("Gruppo Frequenza Ritardo attuale Ritardo massimo Ultima uscita"),
                  QStringLiteral("decina 1-10 1 1 1")})
                QVERIFY2(printed.contains(said),
                         qPrintable(said + QStringLiteral(" not in ") + printed.left(600)));
        }

        // Wrong sets are said beside the field, and leave the classic groups.
        struct Wrong {
            const char* typed;
            QString says;
        };
        for (const Wrong& wrong :
             {Wrong{"1, 91", QStringLiteral("\"91\" non \u00e8 un numero da 1 a 90")},
              Wrong{"5,,6", QStringLiteral("\"\" non \u00e8 un numero da 1 a 90")},
              Wrong{"7, 07", QStringLiteral("Il 7 \u00e8 scritto due volte")}}) {
            own->setText(QString::fromLatin1(wrong.typed));
            QCOMPARE(error->text(), wrong.says);
            QVERIFY(!error->isHidden());
            QCOMPARE(own->accessibleDescription(), wrong.says);
            QCOMPARE(table->model()->rowCount(), 29);
        }
        own->clear();
        QVERIFY(error->isHidden());
        QCOMPARE(table->model()->rowCount(), 29);
    }

    void namesTheArchiveByItsWholePath() {
        const std::string path = dir.file("lotto.txt");
        writeBytes(path, "");
        ScriptedUiServices ui;
        FormStatistiche w(ui);
        w.show();
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
        w.refresh(QStringLiteral("lotto.txt"), path);
        QDir::setCurrent(before);
        auto* label = w.findChild<QLabel*>(QStringLiteral("Archivio"));
        QCOMPARE(label->text(), QStringLiteral("Archivio: ") + QString::fromStdString(path));
        const int width = w.sizeHint().width();

        const QString deep = QString::fromStdString(dir.path().string()) +
                             QString(QStringLiteral("/cartella")).repeated(60) +
                             QStringLiteral("/lotto.txt");
        w.refresh(deep, path);
        QVERIFY(label->text().endsWith(QDir::toNativeSeparators(deep)));
        QCOMPARE(w.sizeHint().width(), width);
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) > label->width());
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name),
                 label->text());
    }

    // A screen reader hears what each chooser is for, what it has chosen and all it offers.
    void theChoosersAreHeardWhole() {
        ScriptedUiServices ui;
        FormStatistiche w(ui);
        w.show();
        for (const auto& [name, said, items] :
             std::vector<std::tuple<const char*, const char*, int>>{
                 {"Ruota", "Ruota", 11}, {"Intervallo", "Estrazioni", 5}}) {
            auto* combo = w.findChild<QComboBox*>(QString::fromLatin1(name));
            combo->setCurrentIndex(items - 1);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
            QCOMPARE(face->role(), QAccessible::ComboBox);
            QCOMPARE(face->text(QAccessible::Name), QString::fromLatin1(said));
            QCOMPARE(face->text(QAccessible::Value), combo->itemText(items - 1));
            QCOMPARE(face->childCount(), 1);
            QAccessibleInterface* list = face->child(0);
            QVERIFY(list);
            QCOMPARE(face->indexOfChild(list), 0);
            QStringList heard;
            for (int i = 0; i < list->childCount(); ++i)
                heard << list->child(i)->text(QAccessible::Name);
            QStringList offered;
            for (int i = 0; i < combo->count(); ++i)
                offered << combo->itemText(i);
            QCOMPARE(heard, offered);
            QVERIFY(face->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::showMenuAction()));
        }
    }

    // The values that are not lotto numbers are left out of the figures, and said: how many on
    // the wheel shown, over the draws counted, and where the first is.
    void saysWhichValuesAreNotNumbers() {
        const std::string path = dir.file("valori.txt");
        std::string bytes;
        for (int d = 0; d < 3; ++d)
            for (int wheel = 0; wheel < 10; ++wheel)
                bytes += d == 1 && wheel == 5   ? "\"1\",\"+9\",\"3\",\"4\",\"5\"\r\n"
                         : d == 2 && wheel == 0 ? "\"abc\",\"91\",\"0\",\"4\",\"5\"\r\n"
                                                : "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n";
        writeBytes(path, bytes);
        ScriptedUiServices ui;
        FormStatistiche w(ui);
        w.show();
        w.refresh(QStringLiteral("valori.txt"), path);
        auto* said = w.findChild<QLabel*>(QStringLiteral("NonNumeri"));
        auto* wheels = w.findChild<QComboBox*>(QStringLiteral("Ruota"));
        auto* range = w.findChild<QComboBox*>(QStringLiteral("Intervallo"));
        auto* lastN = w.findChild<QSpinBox*>(QStringLiteral("UltimeN"));
        QCOMPARE(said->text(), QStringLiteral("3 valori non sono numeri da 1 a 90 e non sono "
                                              "contati: il primo \u00e8 nell'estrazione 3\u00aa, "
                                              "ruota Bari."));
        wheels->setCurrentIndex(5);
        QCOMPARE(said->text(), QStringLiteral("1 valore non \u00e8 un numero da 1 a 90 e non "
                                              "\u00e8 contato: \u00e8 nell'estrazione 2\u00aa, "
                                              "ruota Napoli."));
        wheels->setCurrentIndex(10);
        QVERIFY(said->text().startsWith(QStringLiteral("4 valori")));
        QVERIFY(said->text().endsWith(QStringLiteral("estrazione 2\u00aa, ruota Napoli.")));
        QVERIFY(said->isVisible());
        // Over the last draw only: Napoli's is before it.
        range->setCurrentIndex(range->count() - 1);
        lastN->setValue(1);
        QVERIFY(said->text().endsWith(QStringLiteral("estrazione 3\u00aa, ruota Bari.")));
        wheels->setCurrentIndex(5);
        QVERIFY(!said->isVisible());
    }

    // The last N draws taken only where the archive has them, alike in both windows, and
    // refused beside the field where it does not.
    void bothWindowsTakeTheSameRanges() {
        const std::string path = dir.file("intervalli.txt");
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        for (int d = 0; d < 2; ++d) {
            h.ui.answer(drawAnswers(1));
            h.click("Command1");
        }
        h.trigger("Frequenze");
        h.trigger("VerificaGiocata");
        QWidget* statistics = window();
        QWidget* ticket = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("FormVerifica"))
                ticket = top;
        QVERIFY(statistics && ticket);
        auto* range = statistics->findChild<QComboBox*>(QStringLiteral("Intervallo"));
        range->setCurrentIndex(range->count() - 1);
        ticket->findChild<QLineEdit*>(QStringLiteral("Numeri"))->setText(QStringLiteral("1"));
        ticket->findChild<QCheckBox*>(QStringLiteral("RuotaBari"))->setChecked(true);
        ticket->findChild<QCheckBox*>(QStringLiteral("SorteEstratto"))->setChecked(true);
        auto* statisticsError = statistics->findChild<QLabel*>(QStringLiteral("ErroreIntervallo"));
        auto* ticketError = ticket->findChild<QLabel*>(QStringLiteral("ErroreIntervallo"));
        for (const auto& [last, refused] : std::vector<std::pair<int, bool>>{
                 {1, false}, {2, false}, {3, true}, {99999, true}, {18, true}}) {
            statistics->findChild<QSpinBox*>(QStringLiteral("UltimeN"))->setValue(last);
            ticket->findChild<QSpinBox*>(QStringLiteral("UltimeN"))->setValue(last);
            ticket->findChild<QPushButton*>(QStringLiteral("Verifica"))->click();
            QCOMPARE(statisticsError->isVisible(), refused);
            QCOMPARE(ticketError->isVisible(), refused);
            QCOMPARE(statistics->findChild<QTabWidget*>()->isEnabled(), !refused);
            if (refused) {
                QCOMPARE(statisticsError->text(), QStringLiteral("L'archivio ha 2 estrazioni"));
                QCOMPARE(counted(statistics), QStringLiteral("Estrazioni contate: 0"));
                QCOMPARE(QAccessible::queryAccessibleInterface(
                             statistics->findChild<QSpinBox*>(QStringLiteral("UltimeN")))
                             ->text(QAccessible::Description),
                         statisticsError->text());
            } else {
                QCOMPARE(counted(statistics),
                         QStringLiteral("Estrazioni contate: %1 (dalla %2\u00aa alla 2\u00aa)")
                             .arg(last)
                             .arg(3 - last));
            }
        }
        // A preset too, and the archive growing into it.
        range->setCurrentIndex(1); // "Ultime 18"
        QVERIFY(statisticsError->isVisible());
        for (int d = 2; d < 18; ++d) {
            h.ui.answer(drawAnswers(1));
            h.click("Command1");
        }
        QVERIFY(!statisticsError->isVisible());
        QCOMPARE(counted(statistics),
                 QStringLiteral("Estrazioni contate: 18 (dalla 1\u00aa alla 18\u00aa)"));
    }

    void anUnreadableArchiveSaysSoAndShowsWhatWasRead() {
        const std::string path = dir.file("broken.txt");
        std::string bytes;
        for (int w = 0; w < 10; ++w) {
            bytes += '"';
            bytes += std::to_string(w + 1);
            bytes += "\",\"2\",\"3\",\"4\",\"5\"\r\n";
        }
        writeBytes(path, bytes + "\"1\",\"2");
        ScriptedUiServices ui;
        FormStatistiche w(ui);
        w.show();
        w.refresh(QStringLiteral("broken.txt"), path);
        auto* problem = w.findChild<QLabel*>(QStringLiteral("Problema"));
        QVERIFY(problem->isVisible());
        QVERIFY(problem->text().contains(QStringLiteral("10 record")));
        QCOMPARE(counted(&w), QStringLiteral("Estrazioni contate: 1"));
    }
};

} // namespace

QTEST_MAIN(StatisticsWindowTest)
#include "StatisticsWindowTest.moc"
