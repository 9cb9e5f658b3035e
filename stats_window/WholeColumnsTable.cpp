#include "WholeColumnsTable.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <optional>

// The style's own delegate, whose size of a cell of plain text (no font, picture or check box
// of its own, as every cell of these tables) is kept by what it depends on, its value and the
// view's options, so that its text is neither written out nor laid out again for a value met
// before: the same size the style gives, without the work at each asking.
class WholeColumnsTable::MeasuredDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // What QStyledItemDelegate::sizeHint and its initStyleOption read that a size depends
        // on, the colours aside.
        std::array<QModelRoleData, 6> roles{
            {QModelRoleData(Qt::SizeHintRole), QModelRoleData(Qt::FontRole),
             QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::DecorationRole),
             QModelRoleData(Qt::TextAlignmentRole), QModelRoleData(Qt::DisplayRole)}};
        index.multiData(roles);
        if (roles[0].data().isValid())
            return qvariant_cast<QSize>(roles[0].data());
        const std::optional<Value> value = valueOf(roles[5].data());
        if (!value || roles[1].data().isValid() || roles[2].data().isValid() ||
            roles[3].data().isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        // Sizes kept for one font and locale, the view's: another one starts again.
        if (option.font != font_ || option.locale != locale_) {
            sizes_.clear();
            font_ = option.font;
            locale_ = option.locale;
        }
        const QVariant& alignment = roles[4].data();
        const Key key{*value, int(option.features),
                      alignment.isValid() ? alignment.toInt() : int(option.displayAlignment),
                      int(option.direction), option.rect.size()};
        if (const auto found = sizes_.constFind(key); found != sizes_.constEnd())
            return *found;
        // As QStyledItemDelegate::sizeHint.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), widget);
        // Bounded: a table of a few thousand different figures, dates and pairs keeps them all.
        if (sizes_.size() >= 1 << 16)
            sizes_.clear();
        sizes_.insert(key, size);
        return size;
    }
    // Another font or style: every size again.
    void forget() { sizes_.clear(); }

private:
    // A cell's value as its text is written from it: a count, a text, or nothing (as a null
    // one, which has no text at all, where an empty one has an empty text).
    struct Value {
        int type = 0;
        qulonglong count = 0;
        QString text;
        bool operator==(const Value&) const = default;
    };
    static std::optional<Value> valueOf(const QVariant& v) {
        if (v.isNull())
            return Value{};
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return Value{v.typeId(), static_cast<qulonglong>(v.toLongLong()), {}};
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return Value{v.typeId(), v.toULongLong(), {}};
        case QMetaType::QString:
            return Value{v.typeId(), 0, v.toString()};
        default:
            return std::nullopt; // written out otherwise: measured each time
        }
    }
    struct Key {
        Value value;
        int features, alignment, direction;
        QSize bounds;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed = 0) {
            return qHashMulti(seed, k.value.type, k.value.count, k.value.text, k.features,
                              k.alignment, k.direction, k.bounds.width(), k.bounds.height());
        }
    };
    mutable QHash<Key, QSize> sizes_;
    mutable QFont font_;
    mutable QLocale locale_;
};

WholeColumnsTable::WholeColumnsTable(QWidget* parent)
    : QTableView(parent)
    , measured_(new MeasuredDelegate(this)) {
    setItemDelegate(measured_);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Wider figures make wider columns, and so a wider table.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
    // Shown, a table measures the rows in view first.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { forget(); });
}

void WholeColumnsTable::setModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& c : watched_)
        disconnect(c);
    watched_.clear();
    forget();
    // Before the view's own: the header measures the columns again as the view takes a change.
    if (model) {
        const auto changed = [this] { forget(); };
        watched_ = {connect(model, &QAbstractItemModel::modelReset, this, changed),
                    connect(model, &QAbstractItemModel::layoutChanged, this, changed),
                    connect(model, &QAbstractItemModel::dataChanged, this, changed),
                    connect(model, &QAbstractItemModel::headerDataChanged, this, changed),
                    connect(model, &QAbstractItemModel::rowsInserted, this, changed),
                    connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
                    connect(model, &QAbstractItemModel::rowsMoved, this, changed),
                    connect(model, &QAbstractItemModel::columnsInserted, this, changed),
                    connect(model, &QAbstractItemModel::columnsRemoved, this, changed),
                    connect(model, &QAbstractItemModel::columnsMoved, this, changed)};
    }
    QTableView::setModel(model);
}

int WholeColumnsTable::sizeHintForColumn(int column) const {
    ensurePolished(); // which may change the font, and so forget
    if (column < 0)
        return QTableView::sizeHintForColumn(column);
    if (hints_.size() <= column)
        hints_.resize(column + 1, -1);
    int& hint = hints_[column];
    if (hint < 0)
        hint = QTableView::sizeHintForColumn(column);
    return hint;
}

void WholeColumnsTable::changeEvent(QEvent* event) {
    forget();
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LocaleChange:
        measured_->forget();
        break;
    default:
        break;
    }
    QTableView::changeEvent(event);
}

bool WholeColumnsTable::event(QEvent* event) {
    // Another screen may draw the same font at another size.
    if (event->type() == QEvent::ScreenChangeInternal) {
        forget();
        measured_->forget();
    }
    return QTableView::event(event);
}

void WholeColumnsTable::resizeEvent(QResizeEvent* event) {
    forget(); // other rows in view
    QTableView::resizeEvent(event);
}

void WholeColumnsTable::showEvent(QShowEvent* event) {
    forget(); // hidden, every row is measured; shown, those in view first
    QTableView::showEvent(event);
}

void WholeColumnsTable::hideEvent(QHideEvent* event) {
    forget();
    QTableView::hideEvent(event);
}

int WholeColumnsTable::wholeWidth() const {
    int width = 0;
    const QHeaderView* header = horizontalHeader();
    for (int c = 0; model() && c < model()->columnCount(); ++c)
        if (!header->isSectionHidden(c))
            width += std::max(header->sectionSizeHint(c), sizeHintForColumn(c));
    if (verticalHeader()->isVisible())
        width += verticalHeader()->width();
    return width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

QSize WholeColumnsTable::sizeHint() const {
    return {wholeWidth(), QTableView::sizeHint().height()};
}

QSize WholeColumnsTable::minimumSizeHint() const {
    // A few rows at least: a slit of a table shows nothing to compare.
    constexpr int kLeastRows = 8;
    const int rows = horizontalHeader()->sizeHint().height() +
                     kLeastRows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
    return {wholeWidth(), std::max(rows, QTableView::minimumSizeHint().height())};
}
