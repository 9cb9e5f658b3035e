#include "EnterKey.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <utility>

namespace {

// Hands Enter and Return on the widget it watches to `act`, which says whether it took the key.
class OnEnter final : public QObject {
public:
    OnEnter(QObject* parent, std::function<bool(const QKeyEvent&)> act)
        : QObject(parent)
        , act_(std::move(act)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && act_(*key);
    }

private:
    std::function<bool(const QKeyEvent&)> act_;
};

} // namespace

void pressOnEnter(QPushButton* button) {
    button->installEventFilter(new OnEnter(button, [button](const QKeyEvent& key) {
        if (key.modifiers() & ~Qt::KeypadModifier || !button->isEnabled())
            return false;
        button->click();
        return true;
    }));
}

void sortOnEnter(QTableView* table) {
    table->installEventFilter(new OnEnter(table, [table](const QKeyEvent&) {
        const int column = table->currentIndex().isValid() ? table->currentIndex().column() : 0;
        const QHeaderView* header = table->horizontalHeader();
        const bool again = header->sortIndicatorSection() == column;
        table->sortByColumn(column, again && header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder);
        // The new order from its top, as a click on the header shows it: the cell that was
        // current may now be anywhere.
        table->setCurrentIndex(table->model()->index(0, column));
        table->scrollToTop();
        return true;
    }));
}
