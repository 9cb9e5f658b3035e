#include "Beside.h"
#include "FormFonts.h"
#include "QtUiServices.h"
#include "WhenModalShows.h"

#include <QDialogButtonBox>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

class UiServicesTest : public QObject {
    Q_OBJECT
private slots:
    void promptReturnsTypedTextOnOk() {
        QtUiServices ui;
        QString title, label, initial;
        QStringList buttons;
        whenModalShows([&](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            label = dialog->labelText();
            auto* field = dialog->findChild<QLineEdit*>();
            initial = field->text();
            for (QPushButton* b :
                 dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
                buttons << b->text().remove(u'&');
            QTest::keyClicks(field, QStringLiteral("12"));
            dialog->accept();
        });
        QCOMPARE(ui.prompt(QStringLiteral("Numero 1 ")), QStringLiteral("12"));
        QCOMPARE(title, QStringLiteral("Drumo"));
        QCOMPARE(label, QStringLiteral("Numero 1 "));
        QCOMPARE(initial, QString());
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
    }

    // The columns stay in sight while the prompts are answered: prompts and messages stand beside
    // the window, whole on the screen, wherever the window is.
    void promptsAndMessagesStandBesideTheWindow_data() {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("left of the screen") << QPoint(20, 40);
        QTest::newRow("right edge") << QPoint(-1, 40);
        QTest::newRow("bottom right") << QPoint(-1, -1);
    }
    void promptsAndMessagesStandBesideTheWindow() {
        QFETCH(QPoint, at);
        QWidget window;
        window.resize(322, 300);
        const QRect screen = window.screen()->availableGeometry();
        window.move(at.x() < 0 ? screen.right() - 340 : at.x(),
                    at.y() < 0 ? screen.bottom() - 320 : at.y());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QtUiServices ui;
        for (bool asMessage : {false, true}) {
            QRect shown;
            whenModalShows([&](QWidget* modal) {
                shown = modal->frameGeometry();
                QTest::keyClick(modal, Qt::Key_Escape);
            });
            if (asMessage)
                ui.message(QStringLiteral("Archivio eliminato correttamente"));
            else
                ui.prompt(QStringLiteral("Numero 1 "));
            QVERIFY2(!shown.intersects(window.frameGeometry()), asMessage ? "message" : "prompt");
            QVERIFY(screen.contains(shown));
        }
        // A long piece of work's progress too, once it shows.
        ui.progress(QStringLiteral("Importazione dello storico..."), 10);
        QProgressDialog* progress = nullptr;
        QTRY_VERIFY(
            (progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) || [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if ((progress = qobject_cast<QProgressDialog*>(w)) && w->isVisible())
                        return true;
                return false;
            }());
        QVERIFY(!progress->frameGeometry().intersects(window.frameGeometry()));
        QVERIFY(screen.contains(progress->frameGeometry()));
        ui.progress(QString(), 100);
    }

    // A message of several lines takes its size only as it shows: it is placed by that size and
    // its frame. Below a window with a line too little room for it, and left of it with just
    // enough, it stands left, whole and clear of the window.
    void aLongMessageIsPlacedAtTheSizeItShowsAt() {
        const QString text =
            QStringLiteral("L'ultima estrazione dell'archivio a.txt non \u00e8 nello storico "
                           "scelto (immessa a mano, o da un altro storico).\n\nAggiungere "
                           "comunque tutte le estrazioni dello storico?");
        QtUiServices ui;
        QRect shown;
        const auto showOnce = [&] {
            whenModalShows([&](QWidget* modal) {
                shown = modal->frameGeometry();
                QTest::keyClick(modal, Qt::Key_Escape);
            });
            ui.message(text);
        };
        QWidget window;
        const QRect screen = window.screen()->availableGeometry();
        window.resize(400, 200);
        window.move(screen.topLeft());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        showOnce();
        const QSize size = shown.size();
        constexpr int kGap = 8;
        const QSize frame = window.frameGeometry().size() - window.size();
        window.resize(screen.width() - size.width() - 2 * kGap - frame.width(),
                      screen.height() - size.height() - kGap + 1 - frame.height());
        window.move(screen.left() + size.width() + kGap, screen.top());
        QTest::qWait(20);
        showOnce();
        QCOMPARE(shown.size(), size);
        QVERIFY2(!shown.intersects(window.frameGeometry()),
                 qPrintable(QStringLiteral("at %1,%2").arg(shown.x()).arg(shown.y())));
        QVERIFY(screen.contains(shown));
    }

    // The rule behind both: which side, at which size, on a 1280x800 screen.
    void windowsGoBesideTheOwner_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QList<QSize>>("wanted");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        const QSize wide(845, 495), narrow(470, 650), least(420, 365);
        QTest::newRow("right, at the size wanted")
            << QRect(0, 0, 326, 300) << QList<QSize>{wide, narrow} << least
            << QRect(334, 0, 845, 495);
        QTest::newRow("right, in the narrower arrangement")
            << QRect(477, 250, 326, 300) << QList<QSize>{wide, narrow} << least
            << QRect(811, 150, 469, 650);
        QTest::newRow("below, where the right has no room")
            << QRect(900, 0, 326, 300) << QList<QSize>{QSize(300, 200)} << QSize(300, 200)
            << QRect(900, 308, 300, 200);
        QTest::newRow("left, where neither right nor below has room")
            << QRect(900, 500, 326, 300) << QList<QSize>{QSize(300, 400)} << QSize(300, 400)
            << QRect(592, 400, 300, 400);
        QTest::newRow("shrunk to the first side that holds its least size")
            << QRect(0, 0, 326, 300) << QList<QSize>{QSize(1000, 900)} << least
            << QRect(334, 0, 946, 800);
        QTest::newRow("no side has room: the size preferred, where most of it is off the owner")
            << QRect(300, 200, 680, 400) << QList<QSize>{wide, narrow} << least
            << QRect(300, 305, 845, 495);
    }
    void windowsGoBesideTheOwner() {
        QFETCH(QRect, owner);
        QFETCH(QList<QSize>, wanted);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        QCOMPARE(besideOwner(owner, wanted, minimum, QRect(0, 0, 1280, 800)), expected);
    }

    // The same rule with what it keeps clear: the owner's columns, and the windows already
    // beside it, on the screens where it has to choose.
    void windowsKeepTheColumnsAndEachOtherInView_data() {
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QList<QRect>>("others");
        QTest::addColumn<QSize>("smallest");
        QTest::addColumn<QRect>("expected");
        // The main window in the middle of the screen, its columns on its left.
        const QRect small(0, 0, 1024, 768), main(349, 234, 326, 300);
        const QRect wide(0, 0, 1280, 800), mainWide(477, 250, 326, 300);
        QTest::newRow("no side of the owner has room: over its buttons, beside its columns")
            << small << main << QList<QRect>{} << QSize() << QRect(531, 118, 470, 650);
        QTest::newRow("clear of a window already beside it")
            << wide << mainWide << QList<QRect>{QRect(811, 104, 464, 696)} << QSize()
            << QRect(0, 150, 469, 650);
        QTest::newRow("over the other window where only that holds it whole")
            << small << main << QList<QRect>{QRect(531, 72, 464, 696)} << QSize()
            << QRect(531, 118, 470, 650);
        QTest::newRow("a window that scrolls, shrunk beside the columns on a tiny screen")
            << QRect(0, 0, 512, 384) << QRect(94, 43, 324, 298) << QList<QRect>{} << QSize(70, 230)
            << QRect(276, 0, 236, 384);
        QTest::newRow("and one that cannot, at its size as far as the screen holds it")
            << QRect(0, 0, 512, 384) << QRect(94, 43, 324, 298) << QList<QRect>{} << QSize()
            << QRect(0, 0, 512, 384);
    }
    void windowsKeepTheColumnsAndEachOtherInView() {
        QFETCH(QRect, room);
        QFETCH(QRect, owner);
        QFETCH(QList<QRect>, others);
        QFETCH(QSize, smallest);
        QFETCH(QRect, expected);
        const QRect columns(owner.topLeft(), QSize(174, owner.height()));
        const QRect placed = besideOwner(owner, {QSize(845, 495), QSize(470, 650)}, QSize(419, 494),
                                         room, columns, others, smallest);
        QCOMPARE(placed, expected);
        QVERIFY(room.contains(placed));
        if (!smallest.isEmpty())
            QVERIFY(!placed.intersects(columns));
    }

    // Menus, buttons and prompts in a sans face of the expected widths, not a fallback serif.
    void theDefaultFaceIsThere() {
        const QFont before = QApplication::font();
        useCarriedFaceWhereMissing();
        const QString face = QFontInfo(QApplication::font()).family();
#ifdef Q_OS_WIN
        const QStringList expected{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                                   QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans")};
        QVERIFY2(expected.contains(face), qPrintable(face));
#else
        QCOMPARE(QApplication::font(), before); // fontconfig's own answer stays
        QVERIFY(!face.isEmpty());
#endif
        QApplication::setFont(before);
    }

    void promptReturnsEmptyTextOnCancel() {
        QtUiServices ui;
        whenModalShows([](QWidget* modal) {
            QTest::keyClicks(modal->findChild<QLineEdit*>(), QStringLiteral("typed"));
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QCOMPARE(ui.prompt(QStringLiteral("Immetti il nome dell'archivio")), QString());
    }

    // Qt's own buttons speak Italian too, whatever the user's language.
    void qtsOwnTextsAreItalian() {
        QVERIFY(installItalian());
        QtUiServices ui;
        QString cancel;
        whenModalShows([&](QWidget* modal) {
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->text() != QLatin1String("OK"))
                    cancel = button->text();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        ui.prompt(QStringLiteral("Numero 1 "));
        QCOMPARE(cancel, QStringLiteral("Annulla"));
    }

    void messageHasOneOkButtonAndNoIcon() {
        QtUiServices ui;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::Critical;
        int buttonCount = 0;
        whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttonCount = static_cast<int>(box->buttons().size());
            QTest::keyClick(box, Qt::Key_Return);
        });
        ui.message(QStringLiteral("Il file non esiste, crearlo"));
        QCOMPARE(title, QStringLiteral("Drumo"));
        QCOMPARE(text, QStringLiteral("Il file non esiste, crearlo"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttonCount, 1);
    }

    // A message that names a deep archive stays on the screen: the path gives up its middle,
    // and keeps its start and its file name.
    void aMessageWithALongPathStaysOnTheScreen() {
        QtUiServices ui;
        const QString path = QStringLiteral("C:\\Utenti\\giocatore") +
                             QStringLiteral("\\cartella").repeated(80) +
                             QStringLiteral("\\lotto.txt");
        QRect box, screen;
        QString text;
        whenModalShows([&](QWidget* modal) {
            box = modal->frameGeometry();
            screen = modal->screen()->availableGeometry();
            text = static_cast<QMessageBox*>(modal)->text();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        ui.message(QStringLiteral("Importate 3 estrazioni nell'archivio %1.").arg(path));
        QVERIFY2(text.startsWith(QStringLiteral("Importate 3 estrazioni nell'archivio C:\\Utenti")),
                 qPrintable(text));
        QVERIFY(text.contains(QChar(0x2026)));
        QVERIFY(text.endsWith(QStringLiteral("\\lotto.txt.")));
        QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(box.x())
                                                      .arg(box.y())
                                                      .arg(box.width())
                                                      .arg(box.height())));
    }

    void clockTextsFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        QTest::newRow("Italian") << "it_IT"
                                 << "09:05:07"
                                 << "21/12/26";
        QTest::newRow("American") << "en_US"
                                  << "9:05:07 AM"
                                  << "12/21/26";
        QTest::newRow("German") << "de_DE"
                                << "09:05:07"
                                << "21.12.26";
    }
    void clockTextsFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, time);
        QFETCH(QString, date);
        const QLocale l(locale);
        QCOMPARE(clockTimeText(l, QTime(9, 5, 7)), time);
        QCOMPARE(clockDateText(l, QDate(2026, 12, 21)), date);
    }
};

QTEST_MAIN(UiServicesTest)
#include "UiServicesTest.moc"
