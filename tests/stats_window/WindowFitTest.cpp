// The windows of the statistics menu as they open on a 1280x800 screen at the common scale
// factors: beside the main window where the screen has room for them, whole on the screen, every
// control whole and apart from the others, every table column in view; and so again at their
// least size.
#include "Form1Harness.h"
#include "Look.h"
#include "TempDir.h"
#include "WholeColumnsTable.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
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
    for (auto* table : window->findChildren<WholeColumnsTable*>()) {
        if (!table->isVisibleTo(window))
            continue;
        const QHeaderView* header = table->horizontalHeader();
        QVERIFY2(header->length() <= table->viewport()->width(),
                 qPrintable(table->objectName() + " hides a column"));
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

class WindowFitTest : public QObject {
    Q_OBJECT

    TempDir dir;

    static QWidget* opened(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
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
        // Where window managers put it: in the middle of the screen.
        const QRect room = h.form->screen()->availableGeometry();
        h.form->show();
        h.form->move(room.center() - h.form->frameGeometry().center() + h.form->pos());
        QTest::qWait(20);
        const QRect main = h.form->frameGeometry();

        h.trigger(entry.toLatin1().constData());
        QWidget* w = opened(window.toLatin1().constData());
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect frame = w->frameGeometry();
        QVERIFY2(room.contains(frame), qPrintable(QStringLiteral("at %1,%2 %3x%4, off the screen")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        // Beside the main window wherever one side of it has room for the window.
        const QSize least = w->minimumSize() + frame.size() - w->size();
        const bool roomBeside = room.right() - main.right() > least.width() ||
                                main.left() - room.left() > least.width() ||
                                room.bottom() - main.bottom() > least.height();
        if (roomBeside)
            QVERIFY2(!frame.intersects(main), qPrintable(QStringLiteral("over the main window")));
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
};

} // namespace

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
    // Offscreen, a screen of 1280x800; on Windows, the system's own.
    TempDir config;
    const std::string screen = config.file("screen.json");
    QFile file(QString::fromStdString(screen));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 2;
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
#endif
    QApplication app(argc, argv);
    WindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowFitTest.moc"
