// What assistive technology sees of a list column: a list whose items are its rows, so that a
// screen reader reads the numbers the column draws by hand.
#include "ListColumn.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include <unordered_map>

namespace {

class RowItem final : public QAccessibleInterface {
public:
    RowItem(ListColumn* list, qsizetype row)
        : list_(list)
        , row_(row) {}

    bool isValid() const override { return list_ && row_ < list_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return QString();
        return list_->row(row_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid() || !isShown())
            return QRect();
        QWidget* viewport = list_->viewport();
        const QPoint topLeft = viewport->mapToGlobal(
            QPoint(0, static_cast<int>(row_ - list_->topRow()) * ListColumn::kRowHeight));
        return QRect(topLeft, QSize(viewport->width(), ListColumn::kRowHeight));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        state.selected = isValid() && list_->currentRow() == row_;
        state.focused = state.selected && list_->hasFocus();
        state.invisible = !isValid() || !isShown();
        state.offscreen = state.invisible;
        return state;
    }

private:
    bool isShown() const {
        return row_ >= list_->topRow() && row_ < list_->topRow() + list_->visibleRows();
    }

    QPointer<ListColumn> list_;
    qsizetype row_;
};

class ListColumnAccessible final : public QAccessibleWidget {
public:
    explicit ListColumnAccessible(ListColumn* list)
        : QAccessibleWidget(list, QAccessible::List) {}
    ~ListColumnAccessible() override {
        for (const auto& [row, id] : items_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        return static_cast<int>(std::min<qsizetype>(list()->count(), INT_MAX));
    }
    // Items are made only when asked for: a column may hold millions of rows.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto found = items_.find(index);
        if (found == items_.end()) {
            auto* item = new RowItem(list(), index);
            found = items_.emplace(index, QAccessible::registerAccessibleInterface(item)).first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [row, id] : items_)
            if (QAccessible::accessibleInterface(id) == child)
                return row;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!list()->viewport()->rect().contains(at))
            return nullptr;
        return child(static_cast<int>(list()->topRow() + at.y() / ListColumn::kRowHeight));
    }

private:
    ListColumn* list() const { return static_cast<ListColumn*>(widget()); }

    mutable std::unordered_map<int, QAccessible::Id> items_;
};

QAccessibleInterface* listColumnFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ListColumn") && object && object->isWidgetType())
        return new ListColumnAccessible(static_cast<ListColumn*>(object));
    return nullptr;
}

} // namespace

void ListColumn::installAccessibility() {
    static const bool installed = (QAccessible::installFactory(listColumnFactory), true);
    (void)installed;
}
