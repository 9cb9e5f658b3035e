// The statistics window driven as a user would, offscreen: opened from the menu, a wheel chosen,
// the table sorted, refreshed after an entry, and its files saved and read back.
#include "DelayGrid.h"
#include "Form1Harness.h"
#include "FormStatistiche.h"
#include "TempDir.h"

#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#ifdef DRUMO_HAVE_SVG
#include <QSvgRenderer>
#endif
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
        QCOMPARE(wheels->count(), 11);
        QCOMPARE(wheels->itemText(10), QStringLiteral("Tutte le ruote"));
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
        QCOMPARE(lines[0],
                 QStringLiteral("ruota,numero,frequenza,ritardo_attuale,ritardo_massimo"));
        QCOMPARE(lines[6], QStringLiteral("Cagliari,6,2,0,0"));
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
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(cell(table, 0, 1), QStringLiteral("2"));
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
                                          "ritardo_massimo"));
        QCOMPARE(lines[1], QStringLiteral("Bari,1,2,0,1,1"));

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

    // Named without a folder, the archive reads by its whole path; a long one gives up its
    // middle, never the window's width, and its tooltip and accessible name keep it whole.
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
