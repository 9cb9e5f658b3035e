#include "ListColumn.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

class ListColumnTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<ListColumn> column(int rows) {
        auto list = std::make_unique<ListColumn>();
        list->resize(20, 264);
        for (int r = 0; r < rows; ++r)
            list->append(QString::number(r));
        return list;
    }

private slots:
    void assistiveTechnologyReadsTheRows() {
        auto list = column(30);
        list->setAccessibleName(QStringLiteral("Numero 1"));
        list->show();
        list->scrollToRow(29);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list.get());
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::List);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Numero 1"));
        QCOMPARE(face->childCount(), 30);
        for (int r : {0, 17, 29}) {
            QAccessibleInterface* item = face->child(r);
            QVERIFY(item && item->isValid());
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), QString::number(r));
            QCOMPARE(item->parent(), face);
            QCOMPARE(face->indexOfChild(item), r);
            // Rows scrolled out of sight say so.
            QCOMPARE(item->state().invisible, r < list->topRow());
        }
        QCOMPARE(face->child(30), nullptr);
        QAccessibleInterface* shown = face->child(29);
        QCOMPARE(face->childAt(shown->rect().center().x(), shown->rect().center().y()), shown);

        list->setCurrentRow(17);
        QVERIFY(face->child(17)->state().selected);
        list->clear();
        QCOMPARE(face->childCount(), 0);
        QVERIFY(!shown->isValid());
    }

    void scrollsOnlyOnceItHoldsMoreThanItShows() {
        auto list = column(20);
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
        list->append(QStringLiteral("20"));
        QCOMPARE(list->verticalScrollBar()->maximum(), 1);
    }

    void keyboardMovesTheSelectionAndScrolls_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("top");
        QTest::newRow("down from none") << QList<int>{Qt::Key_Down} << 0 << 0;
        QTest::newRow("end") << QList<int>{Qt::Key_End} << 99 << 80;
        QTest::newRow("end then home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0 << 0;
        QTest::newRow("page down twice")
            << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 39 << 20;
        QTest::newRow("up at the top")
            << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up} << 0 << 0;
    }
    void keyboardMovesTheSelectionAndScrolls() {
        QFETCH(QList<int>, keys);
        QFETCH(int, current);
        QFETCH(int, top);
        auto list = column(100);
        for (int key : keys)
            QTest::keyClick(list.get(), static_cast<Qt::Key>(key));
        QCOMPARE(list->currentRow(), current);
        QCOMPARE(list->topRow(), top);
    }

    // However it scrolls, a column's top row is a draw's first, so that values stay level with
    // their wheel names; only the very end may stop short of one.
    void scrollingKeepsToWholeDraws() {
        auto list = column(205); // ten draws and a quarter
        QScrollBar* bar = list->verticalScrollBar();
        QCOMPARE(bar->maximum(), 185);
        const std::vector<std::pair<int, int>> moves = {{7, 20},    {23, 40},   {39, 20},  {1, 0},
                                                        {184, 185}, {170, 160}, {185, 185}};
        for (const auto& [to, top] : moves) {
            bar->setValue(to);
            QCOMPARE(list->topRow(), top);
        }
        bar->setValue(0);
        // A notch of the wheel is a draw; half a notch, nothing yet.
        const auto turn = [&](int delta) {
            QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list->viewport(), &wheel);
        };
        turn(-120);
        QCOMPARE(list->topRow(), 20);
        turn(-60);
        QCOMPARE(list->topRow(), 20);
        turn(-60);
        QCOMPARE(list->topRow(), 40);
        turn(240);
        QCOMPARE(list->topRow(), 0);
        // The keyboard, a row at a time, turns the page a draw at a time.
        QTest::keyClick(list.get(), Qt::Key_Home);
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->currentRow(), 20);
        QCOMPARE(list->topRow(), 20);
        QTest::keyClick(list.get(), Qt::Key_Up);
        QCOMPARE(list->topRow(), 0);
    }

    // Moving through a column, the row reached is the selected one for a screen reader, and
    // has the focus while the column has it. (The focus and selection events that announce it
    // reach a screen reader only: the offscreen platform has no accessibility to send them to.)
    void theRowReachedIsSelectedAndFocused() {
        auto list = column(40);
        list->show();
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list.get()));
        list->setFocus();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list.get());
        for (const auto& [key, row] : std::vector<std::pair<Qt::Key, int>>{
                 {Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_End, 39}, {Qt::Key_Home, 0}}) {
            QTest::keyClick(list.get(), key);
            for (int r : {0, 1, 39}) {
                QCOMPARE(face->child(r)->state().selected, r == row);
                QCOMPARE(face->child(r)->state().focused, r == row);
            }
        }
    }

    void clearEmptiesAndResetsTheView() {
        auto list = column(100);
        QTest::keyClick(list.get(), Qt::Key_End);
        list->clear();
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->currentRow(), -1);
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
    }

    void aBatchGoesBelowTheRowsThere() {
        auto list = column(2);
        ColumnRows batch;
        batch.append("a");
        batch.append("");
        list->appendRows(std::move(batch));
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->row(1), QStringLiteral("1"));
        QCOMPARE(list->row(2), QStringLiteral("a"));
    }

    // Rows of one or two digits are laid out once and drawn from that: they must come out as
    // any text drawn in its row does, in every font the column may have.
    void digitsDrawAsAnyTextDoes_data() {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("11 px") << 11;
        QTest::newRow("16 px") << 16;
    }
    void digitsDrawAsAnyTextDoes() {
        QFETCH(int, pixelSize);
        const QStringList texts = {QStringLiteral("7"),  QString(),           QStringLiteral("42"),
                                   QStringLiteral("05"), QString(),           QStringLiteral("90"),
                                   QStringLiteral("x7"), QStringLiteral("00")};
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(pixelSize);
        ListColumn filled, empty;
        for (ListColumn* list : {&filled, &empty}) {
            list->resize(40, 140);
            list->setFont(font);
        }
        for (const QString& text : texts)
            filled.append(text);
        // Drawn first in another font, whose layouts must not stay; then twice, so that the
        // second paint draws from the texts laid out by the first.
        QFont other = font;
        other.setPixelSize(30);
        filled.setFont(other);
        filled.viewport()->grab();
        filled.setFont(font);
        QImage drawn;
        for (int pass = 0; pass < 2; ++pass)
            drawn = filled.viewport()->grab().toImage();

        QImage expected = empty.viewport()->grab().toImage();
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(filled.palette().color(QPalette::Text));
        for (int r = 0; r < texts.size(); ++r)
            painter.drawText(QRect(1, r * ListColumn::kRowHeight, filled.viewport()->width() - 1,
                                   ListColumn::kRowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts[r]);
        painter.end();
        QCOMPARE(drawn, expected);
    }
    void aClickSelectsTheRowUnderThePointer() {
        auto list = column(100);
        list->show();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(5, 3 * ListColumn::kRowHeight + 4));
        QCOMPARE(list->currentRow(), 3);
    }
};

QTEST_MAIN(ListColumnTest)
#include "ListColumnTest.moc"
