// Every text of the three windows shows whole inside its control's box, measured with the font the
// control really got. CTest runs this at several scale factors.
#include "Form1Harness.h"
#include "Form3.h"
#include "Form7.h"
#include "QtUiServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QtTest>

namespace {

// One text too large for its control. `room` and `needed` are pixels across or down; the text
// carries a suffix such as " (height)" when it is not a width.
struct Misfit {
    QString control, text;
    int room, needed;
};

QString describe(const QList<Misfit>& misfits) {
    QStringList lines;
    for (const Misfit& m : misfits)
        lines << QStringLiteral("%1: \"%2\" needs %3 px, has %4 px")
                     .arg(m.control, m.text)
                     .arg(m.needed)
                     .arg(m.room);
    return lines.join(u'\n');
}

// What a label, button or text box needs against what its box gives, across and down.
void measure(QWidget* window, QList<Misfit>& misfits) {
    // A text exactly as large as its room passes. Misfits are collected instead of failing at
    // once, so one run names them all.
    const auto check = [&](QWidget* w, const QString& text, int room, int needed) {
        if (needed > room)
            misfits << Misfit{w->objectName(), text, room, needed};
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const QRect box = label->contentsRect().marginsRemoved(label->contentsMargins());
        const QFontMetrics fm(label->font());
        if (label->wordWrap()) {
            check(label, label->text() + QStringLiteral(" (lines)"), box.height(),
                  label->heightForWidth(label->width()));
            // Lines break only between words, so a single word wider than the box would be cut
            // without the height check noticing. Each word is therefore measured by itself.
            for (const QString& word : label->text().split(u' '))
                check(label, word, box.width(), fm.horizontalAdvance(word));
        } else {
            check(label, label->text(), box.width(), fm.horizontalAdvance(label->text()));
            // The glyphs themselves, not the line's full height, which may overhang on purpose.
            check(label, label->text() + QStringLiteral(" (height)"), box.height(),
                  fm.tightBoundingRect(label->text()).height());
        }
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The style takes the button's frame and margins off, which leaves the area its text may
        // fill.
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // With this flag the ampersand that marks a shortcut is not counted; it is not drawn, and
        // would make the text seem wider.
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        check(button, button->text(), contents.width(), text.width());
        check(button, button->text() + QStringLiteral(" (height)"), contents.height(),
              text.height());
    }
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        // initFrom does not set the line width, by which the style insets the contents. A box
        // without a frame needs 0, or it would seem narrower than it is.
        option.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QRect contents = edit->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
        // QLineEdit keeps two pixels clear on each side of its text.
        check(edit, edit->text(), contents.width() - 4,
              edit->fontMetrics().horizontalAdvance(edit->text()));
    }
}

class TextFitTest : public QObject {
    Q_OBJECT
private slots:
    // Under Wine the scale factor arrives through a renamed variable: make sure it did.
    void theScaleFactorAsked() {
        // An unset variable, or one that is not a number, skips the test instead of failing it. A
        // value of 1.5 must come back as a device pixel ratio of 1.5.
        bool ok = false;
        const double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
        if (!ok)
            QSKIP("no scale factor asked");
        Form1Harness h{QString()};
        h.form->show();
        QCOMPARE(h.form->devicePixelRatio(), asked);
    }

    void everyNumberFitsInAColumnWithAndWithoutItsScrollBar() {
        Form1Harness h{QString()};
        h.form->show();
        QList<Misfit> misfits;
        // Two rows must show no scroll bar and 40 must show one. Both passes use the same lists,
        // so each column is cleared first.
        for (bool scrolled : {false, true}) {
            // Column 3, for example, must stay at x = 56 + 24 * 2 = 104 and 20 wide, so a scroll
            // bar takes its width from the numbers.
            for (int p = 1; p <= 5; ++p) {
                ListColumn* column = h.list(p);
                column->clear();
                for (int n = 0; n < (scrolled ? 40 : 2); ++n)
                    column->append(QString::number(n));
                // Handles the pending layout events, so that the scroll bar and the viewport's
                // width are settled before they are read.
                QApplication::processEvents();
                QCOMPARE(column->verticalScrollBar()->isVisible(), scrolled);
                // The geometry stays as the form gives it.
                QCOMPARE(column->geometry(), QRect(56 + 24 * (p - 1), 8, 20, 264));
                const int room = column->viewport()->width() - 1; // rows are inset by one
                const QFontMetrics fm(column->font());
                // Measures the whole range from 1 to 90, whichever rows were appended above.
                for (int n = 1; n <= 90; ++n) {
                    const QString text = QString::number(n);
                    if (fm.horizontalAdvance(text) > room)
                        misfits << Misfit{
                            column->objectName() +
                                (scrolled ? QStringLiteral(" (scroll bar shown)") : QString()),
                            text, room, fm.horizontalAdvance(text)};
                }
                QVERIFY(fm.height() <= ListColumn::kRowHeight);
            }
        }
        QVERIFY2(misfits.isEmpty(), qPrintable(describe(misfits)));
    }

    void everyTextOfTheMainWindowFits() {
        Form1Harness h{QString()};
        // The longest clock texts of the system's formats and of two common ones.
        const QDateTime late(QDate(2026, 12, 28), QTime(23, 58, 58));
        QString longestTime, longestDate;
        for (const QLocale& locale : {QLocale::system(), QLocale(QLocale::Italian),
                                      QLocale(QLocale::English, QLocale::UnitedStates)}) {
            const QString time = clockTimeText(locale, late.time());
            const QString date = clockDateText(locale, late.date());
            // Length is counted in characters, not pixels. On a tie the earlier locale's text
            // stays, and the system's comes first.
            if (time.size() > longestTime.size())
                longestTime = time;
            if (date.size() > longestDate.size())
                longestDate = date;
        }
        // measure() reads whatever the labels hold at that moment, so the long clock texts have to
        // be set, and shown by a tick, before it runs.
        h.ui.setClock(longestTime, longestDate);
        QTest::qWait(1100); // one tick of the clock
        h.form->show();
        QList<Misfit> misfits;
        measure(h.form.get(), misfits);
        QVERIFY2(misfits.isEmpty(), qPrintable(describe(misfits)));
    }

    // Both windows report into one list, so a misfit in the first does not hide one in the second.
    void everyTextOfTheInformationWindowsFits() {
        ScriptedUiServices ui;
        Form7 about(ui, nullptr);
        about.show();
        Form3 more(nullptr);
        more.show();
        QList<Misfit> misfits;
        measure(&about, misfits);
        measure(&more, misfits);
        QVERIFY2(misfits.isEmpty(), qPrintable(describe(misfits)));
    }
};

} // namespace

QTEST_MAIN(TextFitTest)
#include "TextFitTest.moc"
