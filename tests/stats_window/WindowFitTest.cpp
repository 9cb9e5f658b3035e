// The windows of the statistics menu as they open on a 1280x800 screen at the common scale
// factors: beside the main window where the screen has room for them, whole on the screen, every
// control whole and apart from the others, every table column in view; and so again at their
// least size.
#include "ArchiveWindow.h"
#include "Form1Harness.h"
#include "Look.h"
#include "Record.h"
#include "TempDir.h"
#include "WholeColumnsTable.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// The controls a user reads or works: the ones that must not be cut or overlap.
QList<QWidget*> controls(QWidget* window) {
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        // Not the parts of a control: a table's header, a spin box's field.
        bool inner = false;
        for (QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
            inner = inner || qobject_cast<QAbstractItemView*>(up) ||
                    qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up);
        if (!inner && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                       qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                       qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                       w->objectName() == QLatin1String("Griglia")))
            found << w;
    }
    return found;
}

QString describe(QWidget* w, QWidget* window) {
    return QStringLiteral("%1 %2 at %3,%4 %5x%6")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(w->mapTo(window, QPoint()).x())
        .arg(w->mapTo(window, QPoint()).y())
        .arg(w->width())
        .arg(w->height());
}

// Every control whole inside the window, as high as it needs, apart from the others; every
// column of the tables that keep them whole in view.
void checkLaidOut(QWidget* window) {
    QApplication::processEvents();
    const QList<QWidget*> shown = controls(window);
    QVERIFY(!shown.isEmpty());
    for (QWidget* w : shown) {
        // Whole in the window, or in the part of it that scrolls.
        QWidget* canvas = window;
        for (auto* area : window->findChildren<QScrollArea*>())
            if (area->widget()->isAncestorOf(w))
                canvas = area->widget();
        const QRect r(w->mapTo(canvas, QPoint()), w->size());
        QVERIFY2(canvas->rect().contains(r), qPrintable(describe(w, window) + " is cut"));
        const int least = qobject_cast<QLabel*>(w) && static_cast<QLabel*>(w)->text().isEmpty()
                              ? 0
                              : std::min(w->minimumSizeHint().height(), w->sizeHint().height());
        QVERIFY2(w->height() >= least, qPrintable(describe(w, window) + " is squashed"));
    }
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QRect a(shown[i]->mapTo(window, QPoint()), shown[i]->size());
            const QRect b(shown[j]->mapTo(window, QPoint()), shown[j]->size());
            QVERIFY2(!a.intersects(b), qPrintable(describe(shown[i], window) + " overlaps " +
                                                  describe(shown[j], window)));
        }
    // A field shows its whole text, a spin box's special text ("tutti") too.
    for (auto* field : window->findChildren<QLineEdit*>()) {
        if (!field->isVisibleTo(window) || field->text().isEmpty())
            continue;
        const int wanted = field->fontMetrics().horizontalAdvance(field->text());
        const int cursor = field->cursorPosition();
        field->home(false);
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field->end(false);
        const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field->setCursorPosition(cursor);
        QVERIFY2(end - start >= wanted - 1, qPrintable(describe(field->parentWidget(), window) +
                                                       " shows \"" + field->text() + "\" cut"));
    }
    for (auto* table : window->findChildren<WholeColumnsTable*>()) {
        if (!table->isVisibleTo(window))
            continue;
        const QHeaderView* header = table->horizontalHeader();
        QVERIFY2(header->length() <= table->viewport()->width(),
                 qPrintable(table->objectName() + " hides a column"));
    }
    // Every cell of every table whole, its column as wide as its widest text.
    for (auto* table : window->findChildren<QTableView*>()) {
        const QAbstractItemView* view = table; // where the measure is public
        for (int c = 0; table->isVisibleTo(window) && c < table->model()->columnCount(); ++c)
            QVERIFY2(table->columnWidth(c) >= view->sizeHintForColumn(c),
                     qPrintable(QStringLiteral("%1's column %2 is %3 px, %4 wanted")
                                    .arg(table->objectName())
                                    .arg(c)
                                    .arg(table->columnWidth(c))
                                    .arg(view->sizeHintForColumn(c))));
    }
    // A header wider than its columns goes on as a header, not as a strip of the window.
    for (auto* table : window->findChildren<QTableView*>()) {
        QHeaderView* header = table->horizontalHeader();
        if (!table->isVisibleTo(window) || header->length() >= header->width() - 4)
            continue;
        const QImage image = header->grab().toImage();
        const QColor past = image.pixelColor(image.width() - 2, image.height() / 2);
        QVERIFY2(past != look::kOrange, qPrintable(table->objectName() + "'s header ends orange"));
    }
}

QString where(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class WindowFitTest : public QObject {
    Q_OBJECT

    TempDir dir;

    static QWidget* opened(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    }

    // The main window where window managers put it, in the middle of the screen.
    static void centre(Form1Harness& h) {
        const QRect room = h.form->screen()->availableGeometry();
        h.form->show();
        h.form->move(room.center() - h.form->frameGeometry().center() + h.form->pos());
        QTest::qWait(20);
    }

    // The main window's wheel names and columns, on the screen, as high as its frame: what no
    // window beside it covers.
    static QRect columns(Form1Harness& h) {
        QRect parts;
        for (QWidget* w : h.form->findChildren<QWidget*>())
            if (w->objectName().contains(
                    QRegularExpression(QStringLiteral("^(List|Label)([1-9]|10)$"))))
                parts |= QRect(w->mapToGlobal(QPoint()), w->size());
        const QRect frame = h.form->frameGeometry();
        return QRect(QPoint(frame.left(), frame.top()), QPoint(parts.right(), frame.bottom()));
    }

    // Whole on the screen, never over the columns, and as the window was.
    static void stillWhole(QWidget* w, const QRect& frame, const QRect& columns) {
        QApplication::processEvents();
        QTest::qWait(20);
        const QRect now = w->frameGeometry();
        QVERIFY2(now == frame,
                 qPrintable(w->objectName() + " went from " + where(frame) + " to " + where(now)));
        QVERIFY2(w->screen()->availableGeometry().contains(now),
                 qPrintable(where(now) + ", off the screen"));
        QVERIFY2(!now.intersects(columns), qPrintable(where(now) + " over the columns"));
        checkLaidOut(w);
    }

private slots:
    void opensBesideAndFits_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::newRow("statistics") << "Frequenze"
                                    << "FormStatistiche";
        QTest::newRow("ticket check") << "VerificaGiocata"
                                      << "FormVerifica";
    }
    void opensBesideAndFits() {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        Form1Harness h(QString::fromStdString(dir.file("a.txt")));
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        const QRect room = h.form->screen()->availableGeometry();
        centre(h);
        const QRect main = h.form->frameGeometry();

        h.trigger(entry.toLatin1().constData());
        QWidget* w = opened(window.toLatin1().constData());
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(20); // a frame a pixel larger than foretold is fitted once shown
        const QRect frame = w->frameGeometry();
        QVERIFY2(room.contains(frame), qPrintable(QStringLiteral("at %1,%2 %3x%4, off the screen")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        // Beside the main window wherever one side of it has room for the window whole, with
        // the few pixels the windows keep between them.
        constexpr int kGap = 8;
        const QSize least = static_cast<ArchiveWindow*>(w)->wholeSize() + frame.size() - w->size();
        const bool roomBeside = room.right() - main.right() - kGap >= least.width() ||
                                main.left() - room.left() - kGap >= least.width() ||
                                room.bottom() - main.bottom() - kGap >= least.height();
        if (roomBeside)
            QVERIFY2(!frame.intersects(main),
                     qPrintable(
                         QStringLiteral("at %1 over the main window at %2, room %3, least %4")
                             .arg(where(frame), where(main), where(room))
                             .arg(QStringLiteral("%1x%2").arg(least.width()).arg(least.height()))));
        // Where no side of it has room, over its buttons perhaps, but never over its columns.
        QVERIFY2(!frame.intersects(columns(h)),
                 qPrintable(where(frame) + " over the columns " + where(columns(h))));
        checkLaidOut(w);
        if (auto* views = w->findChild<QTabWidget*>()) {
            views->setCurrentIndex(1);
            checkLaidOut(w);
            views->setCurrentIndex(0);
        }

        // A narrower arrangement may need more height: the window grows to it, which some
        // systems do a moment later.
        for (int i = 0; i < 10 && w->size() != w->minimumSize(); ++i) {
            w->resize(w->minimumSize());
            QTest::qWait(50);
        }
        checkLaidOut(w);
        // Wider than that, and higher, but in the same arrangement.
        w->resize(w->minimumSize() + QSize(100, 100));
        QTest::qWait(50);
        checkLaidOut(w);
        w->close();
    }

    // With a long archive, both windows open beside the main window and not over each other
    // where the screen has room, and stay as they opened, whole, whatever their texts and
    // tables come to say.
    void bothWindowsStayWholeAsTheyChange() {
        const std::string path = dir.file("lungo.txt");
        std::string bytes;
        for (int d = 0; d < 7360; ++d)
            for (int wheel = 0; wheel < 10; ++wheel) {
                // A value typed wrong in the last draw's Venezia, which both windows name.
                const bool wrong = d == 7359 && wheel == 9;
                const archive::Record record{
                    std::to_string(1 + (d + wheel) % 90),
                    wrong ? std::string(1, 'x') : std::to_string(1 + (d + 7 * wheel) % 90),
                    std::to_string(1 + (3 * d + wheel) % 90), std::to_string(1 + (5 * d + 2) % 90),
                    std::to_string(1 + (d * wheel + 40) % 90)};
                archive::appendFormattedRecord(bytes, record);
            }
        writeBytes(path, bytes);
        Form1Harness h(QString::fromStdString(path));
        centre(h);
        h.ui.answer(QString::fromStdString(path));
        h.click("Command2");

        h.trigger("Frequenze");
        QWidget* statistics = opened("FormStatistiche");
        QVERIFY(QTest::qWaitForWindowExposed(statistics));
        QTest::qWait(20);
        const QRect statisticsFrame = statistics->frameGeometry();
        stillWhole(statistics, statisticsFrame, columns(h));
        auto* range = statistics->findChild<QComboBox*>(QStringLiteral("Intervallo"));
        range->setCurrentIndex(1); // "Ultime 18": from the 7343rd to the 7360th
        QVERIFY(statistics->findChild<QLabel*>(QStringLiteral("Estrazioni"))
                    ->text()
                    .contains(QStringLiteral("7343")));
        stillWhole(statistics, statisticsFrame, columns(h));
        statistics->findChild<QComboBox*>(QStringLiteral("Ruota"))->setCurrentIndex(10);
        QVERIFY(statistics->findChild<QLabel*>(QStringLiteral("NonNumeri"))->isVisible());
        stillWhole(statistics, statisticsFrame, columns(h));

        h.trigger("VerificaGiocata");
        QWidget* ticket = opened("FormVerifica");
        QVERIFY(QTest::qWaitForWindowExposed(ticket));
        QTest::qWait(20);
        const QRect ticketFrame = ticket->frameGeometry();
        const QRect room = h.form->screen()->availableGeometry();
        const QSize margins = ticketFrame.size() - ticket->size();
        // Room for both at their least whole widths beside the main window: one on each side,
        // or both on one.
        const QRect main = h.form->frameGeometry();
        const int left = main.left() - room.left() - 8, right = room.right() - main.right() - 8;
        const auto least = [&](QWidget* w) {
            return static_cast<ArchiveWindow*>(w)->wholeSize().width() + margins.width();
        };
        const int a = least(statistics), b = least(ticket);
        if ((left >= a && right >= b) || (left >= b && right >= a) || left >= a + b + 8 ||
            right >= a + b + 8)
            QVERIFY2(!ticketFrame.intersects(statisticsFrame),
                     qPrintable(where(ticketFrame) + " over the statistics at " +
                                where(statisticsFrame)));
        ticket->findChild<QLineEdit*>(QStringLiteral("Numeri"))
            ->setText(QStringLiteral("1 2 3 4 5 6 7 8 9 10"));
        for (QLineEdit* stake : ticket->findChildren<QLineEdit*>())
            if (stake->objectName().startsWith(QStringLiteral("Posta")))
                stake->setText(QStringLiteral("10.000"));
        ticket->findChild<QCheckBox*>(QStringLiteral("RuotaTutte"))->click();
        for (QCheckBox* bet : ticket->findChildren<QCheckBox*>())
            if (bet->objectName().startsWith(QStringLiteral("Sorte")))
                bet->setChecked(true);
        ticket->findChild<QSpinBox*>(QStringLiteral("UltimeN"))->setValue(504);
        ticket->findChild<QPushButton*>(QStringLiteral("Verifica"))->click();
        QVERIFY(ticket->findChild<QTableView*>()->model()->rowCount() > 0);
        QVERIFY(ticket->findChild<QLabel*>(QStringLiteral("NonNumeri"))->isVisible());
        stillWhole(ticket, ticketFrame, columns(h));
        stillWhole(statistics, statisticsFrame, columns(h));
    }
};

} // namespace

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
    // Offscreen, a screen of the size DRUMO_SCREEN gives (1280x800 unless it does); on Windows,
    // the system's own.
    const QByteArray size = qEnvironmentVariableIsSet("DRUMO_SCREEN") ? qgetenv("DRUMO_SCREEN")
                                                                      : QByteArray("1280x800");
    const QList<QByteArray> sides = size.split('x');
    if (sides.size() != 2)
        return 2;
    TempDir config;
    const std::string screen = config.file("screen.json");
    QFile file(QString::fromStdString(screen));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": )" + sides[0] +
                   R"(, "height": )" + sides[1] +
                   R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 2;
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
#endif
    QApplication app(argc, argv);
    WindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowFitTest.moc"
