#include "Form1Harness.h"
#include "Form3.h"
#include "Form7.h"
#include "Picture.h"
#include "SysInfoLauncher.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

namespace {

QWidget* openWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

struct Expected {
    const char* name;
    const char* text; // nullptr where the text is not fixed
    QRect pixels;
};

const Expected kForm7Controls[] = {
    {"Image1", nullptr, {8, 8, 177, 153}},
    {"lblTitle", "DRUMO ZELMI", {200, 32, 259, 24}},
    {"lblVersion", "Versione 1.0.0", {192, 80, 269, 23}},
    {"Text1", nullptr, {192, 120, 273, 37}},
    {"Label1", nullptr, {8, 176, 337, 161}},
    {"cmdOK", "&OK", {360, 176, 116, 55}},
    {"cmdSysInfo", "&System Info...", {360, 248, 115, 55}},
};

const Expected kForm3Controls[] = {
    {"Command1", "&OK", {496, 8, 65, 33}},
    {"Label1", nullptr, {56, -8, 465, 49}},
    {"Label2", nullptr, {16, 184, 105, 17}},
    {"Image1", nullptr, {0, 48, 585, 441}},
};

QString textOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return {};
}

void checkControls(QWidget* window, const Expected* begin, const Expected* end) {
    for (const Expected* e = begin; e != end; ++e) {
        auto* w = window->findChild<QWidget*>(QString::fromLatin1(e->name));
        QVERIFY2(w, e->name);
        QCOMPARE(w->geometry(), e->pixels);
        if (e->text)
            QCOMPARE(textOf(w), QString::fromLatin1(e->text));
    }
}

class InfoWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Form1Harness> h;

    QWidget* openAbout() {
        h->trigger("Inf");
        return openWindow("Form7");
    }
    static void clickPicture(QWidget* about) {
        QTest::mouseClick(about->findChild<Picture*>(QStringLiteral("Image1")), Qt::LeftButton);
    }
    static void settle() { QCoreApplication::processEvents(); }

private slots:
    void init() {
        h = std::make_unique<Form1Harness>(QStringLiteral("a.txt"));
        h->form->show();
    }
    void cleanup() { h.reset(); }

    void theChainStepsForwardAndBackByClicks() {
        QPointer<QWidget> about = openAbout();
        QVERIFY(about);
        QVERIFY(!h->form->isEnabled());
        QVERIFY(about->isEnabled());

        clickPicture(about);
        QPointer<QWidget> more = openWindow("Form3");
        QVERIFY(more);
        QVERIFY(!about->isEnabled());
        QVERIFY(!h->form->isEnabled());

        more->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        settle();
        QVERIFY(!openWindow("Form3"));
        QVERIFY(about->isEnabled());
        QVERIFY(!h->form->isEnabled());

        about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        settle();
        QVERIFY(!openWindow("Form7"));
        QVERIFY(h->form->isEnabled());
    }

    void escAndEnterPressOk_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void escAndEnterPressOk() {
        QFETCH(int, key);
        QWidget* about = openAbout();
        QTest::keyClick(about, static_cast<Qt::Key>(key));
        settle();
        QVERIFY(!openWindow("Form7"));
        QVERIFY(h->form->isEnabled());
    }

    // Enter on System Info starts it, not OK; on the further-information window's OK, closes it.
    void enterPressesTheFocusedButton() {
        QWidget* about = openAbout();
        auto* sysInfo = about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
        sysInfo->setFocus();
        QTest::keyClick(sysInfo, Qt::Key_Return);
        settle();
        QVERIFY(openWindow("Form7"));
        clickPicture(about);
        QPointer<QWidget> more = openWindow("Form3");
        QVERIFY(more);
        auto* ok = more->findChild<QPushButton*>(QStringLiteral("Command1"));
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        settle();
        QVERIFY(!openWindow("Form3"));
        about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        settle();
    }

    void closingByTheFrameStepsBackToo() {
        QWidget* about = openAbout();
        clickPicture(about);
        openWindow("Form3")->close();
        settle();
        QVERIFY(about->isEnabled());
        about->close();
        settle();
        QVERIFY(h->form->isEnabled());
        QVERIFY(!openWindow("Form7"));
    }

    // What a window manager's close control does to a disabled window: it asks, through the
    // window, and a disabled window declines, so nothing behind the newest window goes away.
    void aDisabledWindowIgnoresItsFramesClose() {
        QPointer<QWidget> about = openAbout();
        QVERIFY(h->form->windowHandle());
        QVERIFY(!h->form->windowHandle()->close());
        settle();
        QVERIFY(h->form->isVisible());
        QVERIFY(about);

        clickPicture(about);
        QPointer<QWidget> more = openWindow("Form3");
        QVERIFY(!about->windowHandle()->close());
        QVERIFY(!h->form->windowHandle()->close());
        settle();
        QVERIFY(about && about->isVisible());
        QVERIFY(more && more->isVisible());
        QVERIFY(h->form->isVisible());

        // The newest window closes, and the chain steps back as with its OK button.
        QVERIFY(more->windowHandle()->close());
        settle();
        QVERIFY(about->windowHandle()->close());
        settle();
        QVERIFY(h->form->isEnabled());
        QVERIFY(h->form->isVisible());
    }

    void everyOpeningLoadsTheWindowAnew() {
        for (int round = 0; round < 2; ++round) {
            QWidget* about = openAbout();
            QCOMPARE(about->windowTitle(), QStringLiteral("Informazioni su Drumo"));
            QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                     QStringLiteral("Versione 1.0.0"));
            about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            settle();
        }
    }

    void windowsHaveTheirControlsFramesAndPlaces() {
        QWidget* about = openAbout();
        checkControls(about, std::begin(kForm7Controls), std::end(kForm7Controls));
        QCOMPARE(about->geometry(), QRect(156, 129, 481, 307));
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QVERIFY(!(about->windowFlags() &
                  (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(about->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(about->palette().color(QPalette::Window), QColor(255, 128, 0));
        QVERIFY(about->findChild<QLineEdit*>(QStringLiteral("Text1"))
                    ->text()
                    .startsWith(QStringLiteral("<<<<<<< ")));
        QVERIFY(!about->findChild<QLineEdit*>(QStringLiteral("Text1"))->isEnabled());
        QCOMPARE(about->findChildren<Line*>(QStringLiteral("Line1")).size(), 2);
        QVERIFY(about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isDefault());
        QCOMPARE(about->focusWidget()->objectName(), QStringLiteral("cmdOK"));
        QCOMPARE(about->focusWidget()->nextInFocusChain()->objectName(),
                 QStringLiteral("cmdSysInfo"));

        clickPicture(about);
        QWidget* more = openWindow("Form3");
        checkControls(more, std::begin(kForm3Controls), std::end(kForm3Controls));
        QCOMPARE(more->windowTitle(), QStringLiteral("Ulteriori Informazioni"));
        QCOMPARE(more->geometry(), QRect(120, 23, 582, 484));
        QVERIFY(more->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(more->minimumSize() != more->maximumSize());
        auto* ok = more->findChild<QPushButton*>(QStringLiteral("Command1"));
        QVERIFY(!ok->isDefault() && !ok->autoDefault());
        const QRect before = ok->geometry();
        more->resize(800, 700);
        settle();
        QCOMPARE(ok->geometry(), before);
    }

    void thePictureCarriesItsOwnCursor() {
        QWidget* about = openAbout();
        const QCursor cursor = about->findChild<Picture*>(QStringLiteral("Image1"))->cursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), QPoint(12, 1));
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    }

    void systemInformationWithoutARegistryShowsTheMessage() {
        QWidget* about = openAbout();
        about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->click();
        QCOMPARE(h->ui.messages, QStringList{QString::fromUtf8(sysinfo::kUnavailable)});
        QVERIFY(openWindow("Form7"));
        QVERIFY(about->isEnabled());
    }
};

} // namespace

QTEST_MAIN(InfoWindowsTest)
#include "InfoWindowsTest.moc"
