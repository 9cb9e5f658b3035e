#include "KeyboardSort.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace {

class SortOnEnter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* table = static_cast<QTableView*>(watched);
        const int column = table->currentIndex().isValid() ? table->currentIndex().column() : 0;
        const QHeaderView* header = table->horizontalHeader();
        const bool again = header->sortIndicatorSection() == column;
        table->sortByColumn(column, again && header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder);
        return true;
    }
};

} // namespace

void sortOnEnter(QTableView* table) {
    table->installEventFilter(new SortOnEnter(table));
}
