#include "PairsModel.h"

#include "StatisticsModel.h"

#include <QStringList>

namespace {

// "1-2" to "89-90", written once: the tables ask for a thousand of them at each change.
const QString& pairName(int pair) {
    static const QStringList names = [] {
        QStringList all;
        all.reserve(stats::kPairs);
        for (int p = 0; p < stats::kPairs; ++p) {
            const auto [a, b] = stats::pairAt(p);
            all << QStringLiteral("%1-%2").arg(a).arg(b);
        }
        return all;
    }();
    return names[pair];
}

} // namespace

PairsModel::PairsModel(const StatisticsModel& figures, QObject* parent)
    : QAbstractTableModel(parent)
    , figures_(figures) {
    connect(&figures, &StatisticsModel::figuresChanged, this, &PairsModel::fill);
}

void PairsModel::setShown(bool shown) {
    shown_ = shown;
    // Hidden again, the rows keep what they have until the figures change.
    if (shown_ && !filled_ && figures_.hasPairs())
        fill();
}

void PairsModel::fill() {
    const bool fills = shown_ && figures_.hasPairs();
    const int rows = rowCount();
    // Blank they were and blank they stay, as many: nothing for the hidden table to take again.
    if (!fills && !filled_ && rows == rows_)
        return;
    beginResetModel();
    filled_ = fills;
    rows_ = rows;
    keysColumn_ = -1;
    if (filled_)
        figures_.pairFigures(); // worked out now, before the views ask for the rows
    endResetModel();
}

int PairsModel::rows(const QModelIndex& parent) const {
    return parent.isValid() || !figures_.hasPairs() ? 0 : stats::kPairs;
}

QModelIndex PairsModel::index(int row, int column, const QModelIndex& parent) const {
    const bool inside = row >= 0 && row < rows(parent) && column >= 0 && column < ColumnCount;
    return inside ? createIndex(row, column) : QModelIndex();
}

int PairsModel::rowCount(const QModelIndex& parent) const {
    return rows(parent);
}

int PairsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PairsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if ((role != Qt::DisplayRole && role != kSortRole) || !filled_)
        return {};
    if (index.column() == Pair)
        return role == kSortRole ? QVariant(index.row()) : QVariant(pairName(index.row()));
    if (index.column() == LastOut)
        return figures_.lastOutCell(figures_.pairLastDraw(index.row()), role);
    const auto [a, b] = stats::pairAt(index.row());
    const stats::PairStats& s = figures_.pairShown(a, b);
    return StatisticsModel::figureCell(index.column(), s.frequency, s.currentDelay, s.maxDelay);
}

void PairsModel::takeKeys(int column) const {
    keys_.resize(stats::kPairs);
    for (int p = 0; p < stats::kPairs; ++p) {
        if (column == LastOut) {
            keys_[p] = figures_.pairLastDraw(p);
            continue;
        }
        const auto [a, b] = stats::pairAt(p);
        const stats::PairStats& s = figures_.pairShown(a, b);
        keys_[p] = column == Frequency      ? s.frequency
                   : column == CurrentDelay ? s.currentDelay
                                            : s.maxDelay;
    }
    keysColumn_ = column;
}

QVariant PairsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return StatisticsModel::figureHeading(section, QStringLiteral("Ambo"));
}

void PairsFilter::setNumber(int number) {
    number_ = number;
    invalidateFilter();
}

PairsFilter::PairsFilter(QObject* parent)
    : SortedRows(parent)
    , sortRole_(sortRole()) {
    // Read at each of a sort's fifty thousand comparisons: kept here as it changes.
    connect(this, &QSortFilterProxyModel::sortRoleChanged, this,
            [this](int role) { sortRole_ = role; });
}

void PairsFilter::setSourceModel(QAbstractItemModel* model) {
    disconnect(gone_);
    pairs_ = qobject_cast<const PairsModel*>(model);
    if (pairs_)
        gone_ = connect(pairs_, &QObject::destroyed, this, [this] { pairs_ = nullptr; });
    SortedRows::setSourceModel(model);
}

bool PairsFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const PairsModel* const pairs = pairs_;
    if (pairs && !pairs->hasFigures())
        return left.row() < right.row();
    // Every column sorts by a count (the pair by its index), as QVariants of them would.
    if (pairs && sortRole_ == PairsModel::kSortRole && left.column() == right.column())
        return pairs->sortKey(left.row(), left.column()) <
               pairs->sortKey(right.row(), right.column());
    return QSortFilterProxyModel::lessThan(left, right);
}

bool PairsFilter::filterAcceptsRow(int row, const QModelIndex&) const {
    if (number_ == 0)
        return true;
    const auto [a, b] = stats::pairAt(row);
    return a == number_ || b == number_;
}
