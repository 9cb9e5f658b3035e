#include "PairsModel.h"

#include "StatisticsModel.h"

PairsModel::PairsModel(const StatisticsModel& figures, QObject* parent)
    : QAbstractTableModel(parent)
    , figures_(figures) {
    connect(&figures, &StatisticsModel::figuresChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int PairsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !figures_.hasPairs() ? 0 : stats::kPairs;
}

int PairsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PairsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != kSortRole)
        return {};
    const auto [a, b] = stats::pairAt(index.row());
    const stats::PairStats& s = figures_.pairShown(a, b);
    if (index.column() == Pair)
        return role == kSortRole ? QVariant(index.row())
                                 : QVariant(QStringLiteral("%1-%2").arg(a).arg(b));
    if (index.column() == LastOut)
        return figures_.lastOutCell(figures_.pairLastDraw(index.row()), role);
    return StatisticsModel::figureCell(index.column(), s.frequency, s.currentDelay, s.maxDelay);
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

bool PairsFilter::filterAcceptsRow(int row, const QModelIndex&) const {
    if (number_ == 0)
        return true;
    const auto [a, b] = stats::pairAt(row);
    return a == number_ || b == number_;
}
