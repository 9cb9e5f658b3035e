#include "ListColumn.h"

#include <QAccessible>
#include <QScrollBar>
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
