#include "Form1.h"
#include "ListColumn.h"
#include "Modulo1.h"
#include "ScriptedUiServices.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

struct Expected {
    const char* name;
    const char* text;
    QRect pixels;
};

// The main window's controls as the users know them, in pixels.
const Expected kControls[] = {
    {"Label1", "Bari", {8, 8, 57, 17}},
    {"Label2", "Cagliari", {8, 35, 57, 17}},
    {"Label3", "Firenze", {8, 60, 57, 25}},
    {"Label4", "Genova", {8, 88, 57, 25}},
    {"Label5", "Milano", {8, 112, 57, 25}},
    {"Label6", "Napoli", {8, 138, 57, 25}},
    {"Label7", "Palermo", {8, 163, 57, 25}},
    {"Label8", "Roma", {8, 190, 57, 25}},
    {"Label9", "Torino", {8, 216, 57, 25}},
    {"Label10", "Venezia", {8, 242, 57, 25}},
    {"List1", "", {56, 8, 20, 264}},
    {"List2", "", {80, 8, 20, 264}},
    {"List3", "", {104, 8, 20, 264}},
    {"List4", "", {128, 8, 20, 264}},
    {"List5", "", {152, 8, 20, 264}},
    {"Command1", "Immetti Dati", {184, 8, 129, 41}},
    {"Command2", "Carica Archivio", {184, 48, 129, 41}},
    {"Command4", "Reset", {184, 88, 129, 41}},
    {"Command5", "Elimina Archivio", {184, 128, 129, 41}},
    {"Command3", "Esci", {200, 176, 97, 33}},
    {"Label11", "", {184, 224, 129, 25}},
    {"Label12", "", {184, 248, 129, 25}},
};

class Form1Test : public QObject {
    Q_OBJECT

    ScriptedUiServices ui;
    Modulo1 modulo1;

    std::unique_ptr<Form1> loadedForm(const QString& archiveName = QStringLiteral("a.txt")) {
        ui = ScriptedUiServices();
        ui.answer(archiveName);
        auto form = std::make_unique<Form1>(ui, modulo1);
        form->Form_Load();
        return form;
    }
    static ListColumn* list(Form1& form, int p) {
        return form.findChild<ListColumn*>(QStringLiteral("List%1").arg(p));
    }
    static void fill(Form1& form) {
        for (int p = 1; p <= 5; ++p)
            for (int r = 0; r < 30; ++r)
                list(form, p)->append(QString::number(r));
    }
    static QAction* menuEntry(Form1& form, const char* name) {
        return form.findChild<QAction*>(QString::fromLatin1(name));
    }

private slots:
    void startupAsksForTheArchiveBeforeTheWindowShows() {
        for (const QString& answer : {QStringLiteral("draws.txt"), QString()}) {
            ui = ScriptedUiServices();
            ui.setClock(QStringLiteral("10:11:12"), QStringLiteral("21/12/2026"));
            if (!answer.isEmpty())
                ui.answer(answer);
            Form1 form(ui, modulo1);
            bool visibleAtPrompt = true;
            QString clockAtPrompt;
            ui.onPrompt = [&](const QString&) {
                visibleAtPrompt = form.isVisible();
                clockAtPrompt = form.findChild<QLabel*>(QStringLiteral("Label11"))->text();
            };
            form.Form_Load();
            QCOMPARE(ui.prompts,
                     QStringList{QStringLiteral("Immetti il nome del file dove salvare i Dati")});
            QVERIFY(!visibleAtPrompt);
            QCOMPARE(clockAtPrompt, QStringLiteral("10:11:12"));
            QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label12"))->text(),
                     QStringLiteral("21/12/2026"));
            QCOMPARE(modulo1.NomeArchivio, answer);
        }
    }

    void controlsStandWhereTheyBelong() {
        auto form = loadedForm();
        for (const Expected& e : kControls) {
            auto* w = form->findChild<QWidget*>(QString::fromLatin1(e.name));
            QVERIFY2(w, e.name);
            QCOMPARE(w->geometry(), e.pixels);
            if (auto* label = qobject_cast<QLabel*>(w); label && *e.text)
                QCOMPARE(label->text(), QString::fromLatin1(e.text));
            if (auto* button = qobject_cast<QPushButton*>(w)) {
                QCOMPARE(button->text(), QString::fromLatin1(e.text));
                QVERIFY(!button->isDefault() && !button->autoDefault());
            }
        }
        for (int k = 1; k <= 10; ++k) {
            const QFont f = form->findChild<QLabel*>(QStringLiteral("Label%1").arg(k))->font();
            QCOMPARE(f.family(), QStringLiteral("Arial"));
            QCOMPARE(f.pointSizeF(), 8.25);
            QVERIFY(f.bold());
        }
        for (const char* name : {"Label11", "Label12"}) {
            auto* clock = form->findChild<QLabel*>(QString::fromLatin1(name));
            QCOMPARE(clock->font().pointSizeF(), 12.0);
            QVERIFY(clock->font().bold());
            QCOMPARE(clock->palette().color(QPalette::WindowText), QColor(128, 0, 0));
            QCOMPARE(clock->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
    }

    void windowHasItsCaptionColourAndSize() {
        auto form = loadedForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->windowTitle(), QStringLiteral("DRUMO ZELMI"));
        QCOMPARE(form->centralWidget()->size(), QSize(322, 277));
        QCOMPARE(form->centralWidget()->palette().color(QPalette::Window), QColor(255, 128, 0));
        QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(form->minimumSize() != form->maximumSize());

        auto* command1 = form->findChild<QWidget*>(QStringLiteral("Command1"));
        const QRect before = command1->geometry();
        form->resize(600, 500);
        QCoreApplication::processEvents();
        QCOMPARE(command1->geometry(), before);
        QCOMPARE(list(*form, 1)->size(), QSize(20, 264));
    }

    void columnsShowTwentyRowsLevelWithTheWheels() {
        auto form = loadedForm();
        for (int p = 1; p <= 5; ++p) {
            ListColumn* column = list(*form, p);
            QCOMPARE(column->visibleRows(), 20);
            QCOMPARE(column->palette().color(QPalette::Base), QColor(Qt::black));
            QCOMPARE(column->palette().color(QPalette::Text), QColor(Qt::white));
            QCOMPARE(column->accessibleName(), QStringLiteral("Numero %1").arg(p));
        }
        // Each wheel's value row (rows 0, 2, .. 18) stands beside the wheel's name.
        ListColumn* column = list(*form, 1);
        const int firstRowTop = column->mapTo(form->centralWidget(), column->viewport()->pos()).y();
        for (int k = 1; k <= 10; ++k) {
            auto* label = form->findChild<QLabel*>(QStringLiteral("Label%1").arg(k));
            const int rowTop = firstRowTop + 2 * (k - 1) * ListColumn::kRowHeight;
            QVERIFY2(std::abs(rowTop - label->y()) <= 3, qPrintable(label->text()));
        }
        // The columns are drawn over the labels' right ends.
        auto* bari = form->findChild<QLabel*>(QStringLiteral("Label1"));
        const QWidgetList order =
            form->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(order.indexOf(column) > order.indexOf(bari));
    }

    void fileMenuResetEndsAndExitClears() {
        auto form = loadedForm();
        form->show();
        fill(*form);
        menuEntry(*form, "Exit")->trigger();
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(list(*form, p)->count(), 0);
        QVERIFY(form->isVisible());

        menuEntry(*form, "Res")->trigger();
        QVERIFY(!form->isVisible());
    }

    void menusHaveTheirEntries() {
        auto form = loadedForm();
        const QList<QMenu*> menus = form->menuBar()->findChildren<QMenu*>();
        // File and Crediti as the forms give them, then Statistiche and Archivio.
        QStringList titles;
        for (QAction* a : form->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"File", "Crediti", "Statistiche", "Archivio"}));
        auto* file = form->findChild<QMenu*>(QStringLiteral("File2"));
        auto* credits = form->findChild<QMenu*>(QStringLiteral("Crediti"));
        QCOMPARE(file->title(), QStringLiteral("File"));
        QCOMPARE(credits->title(), QStringLiteral("Crediti"));
        QStringList entries;
        for (QAction* a : file->actions())
            entries << a->objectName() + "=" + a->text();
        QCOMPARE(entries, (QStringList{"Dati=Immetti Dati", "Archivio=Carica Archivio", "Res=Reset",
                                       "Exit=Exit"}));
        QCOMPARE(credits->actions().size(), 1);
        QCOMPARE(credits->actions()[0]->objectName(), QStringLiteral("Inf"));
        QCOMPARE(credits->actions()[0]->text(), QStringLiteral("Informazioni su..."));
        auto* statistics = form->findChild<QMenu*>(QStringLiteral("Statistiche"));
        QCOMPARE(statistics->actions().size(), 2);
        QCOMPARE(statistics->actions()[0]->text(), QStringLiteral("Frequenze e ritardi..."));
        QCOMPARE(statistics->actions()[1]->text(), QStringLiteral("Verifica giocata..."));
        QStringList archive;
        for (QAction* a : form->findChild<QMenu*>(QStringLiteral("MenuArchivio"))->actions())
            archive << a->objectName() + "=" + a->text();
        QCOMPARE(archive, (QStringList{"ImportaStorico=Importa storico...",
                                       "RiparaArchivio=Ripara archivio...",
                                       "UltimaEstrazione=Vai all'ultima estrazione"}));
    }

    void resetClearsFullAndEmptyColumns() {
        auto form = loadedForm();
        auto* reset = form->findChild<QPushButton*>(QStringLiteral("Command4"));
        reset->click();
        fill(*form);
        reset->click();
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(list(*form, p)->count(), 0);
        QCOMPARE(modulo1.NomeArchivio, QStringLiteral("a.txt"));
        QVERIFY(ui.messages.isEmpty());
    }

    // Enter on a focused button presses it, though none is a default button.
    void enterOnAFocusedButtonPressesIt() {
        auto form = loadedForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        fill(*form);
        auto* reset = form->findChild<QPushButton*>(QStringLiteral("Command4"));
        reset->setFocus();
        QTest::keyClick(reset, Qt::Key_Return);
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(list(*form, p)->count(), 0);
        auto* load = form->findChild<QPushButton*>(QStringLiteral("Command2"));
        load->setFocus();
        ui.prompts.clear();
        QTest::keyClick(load, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(ui.prompts, QStringList{QStringLiteral("Immetti il nome dell'archivio")});
    }

    // No caption carries an access key, so the keyboard reaches the menus by F10.
    void f10OpensTheMenus() {
        auto form = loadedForm();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto* file = form->findChild<QMenu*>(QStringLiteral("File2"));
        QTest::keyClick(form.get(), Qt::Key_F10);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(file, Qt::Key_Escape);
    }

    void esciClosesTheWindow() {
        auto form = loadedForm();
        form->show();
        form->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
        QVERIFY(!form->isVisible());
    }

    void clockKeepsTickingWhileTheAboutWindowIsOpen() {
        auto form = loadedForm();
        form->show();
        auto* timer = form->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        menuEntry(*form, "Inf")->trigger();
        QVERIFY(!form->isEnabled());
        ui.setClock(QStringLiteral("23:59:59"), QStringLiteral("31/12/2026"));
        auto* time = form->findChild<QLabel*>(QStringLiteral("Label11"));
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("23:59:59"), 2500);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label12"))->text(),
                 QStringLiteral("31/12/2026"));
    }

    void focusGoesInTheFormsOrder() {
        auto form = loadedForm();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("List1"));
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"List1", "Command1", "List2", "List3", "List4", "List5",
                                     "Command2", "Command3", "Command4", "Command5"}));
    }

    void noCaptionCarriesAnAccessKey() {
        auto form = loadedForm();
        for (QPushButton* b : form->findChildren<QPushButton*>())
            QVERIFY(!b->text().contains(u'&'));
        for (QAction* a : form->findChildren<QAction*>())
            QVERIFY(!a->text().contains(u'&'));
    }
};

} // namespace

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
