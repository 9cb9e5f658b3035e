#include "StatisticsModel.h"

#include "History.h"

void StatisticsModel::setStatistics(const stats::Statistics& figures) {
    beginResetModel();
    figures_ = figures;
    endResetModel();
    emit figuresChanged();
}

void StatisticsModel::setWheel(int wheel) {
    beginResetModel();
    wheel_ = wheel;
    endResetModel();
    emit figuresChanged();
}

QString StatisticsModel::wheelName(int wheel) {
    if (wheel == stats::kAllWheels)
        return QStringLiteral("Tutte le ruote");
    const std::string_view name = history::kWheelNames[static_cast<std::size_t>(wheel)];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString StatisticsModel::csv() const {
    QString text = QStringLiteral("ruota,numero,frequenza,ritardo_attuale,ritardo_massimo\n");
    const QString name = wheelName(wheel_);
    for (int n = 1; n <= stats::kNumbers; ++n) {
        const stats::NumberStats& s = shown().numbers[static_cast<std::size_t>(n)];
        text += QStringLiteral("%1,%2,%3,%4,%5\n")
                    .arg(name)
                    .arg(n)
                    .arg(s.frequency)
                    .arg(s.currentDelay)
                    .arg(s.maxDelay);
    }
    return text;
}

int StatisticsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : stats::kNumbers;
}

int StatisticsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StatisticsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    const int n = index.row() + 1;
    const stats::NumberStats& s = shown().numbers[static_cast<std::size_t>(n)];
    switch (index.column()) {
    case Number:
        return n;
    case Frequency:
        return qulonglong(s.frequency);
    case CurrentDelay:
        return qulonglong(s.currentDelay);
    case MaxDelay:
        return qulonglong(s.maxDelay);
    }
    return {};
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case Number:
        return QStringLiteral("Numero");
    case Frequency:
        return QStringLiteral("Frequenza");
    case CurrentDelay:
        return QStringLiteral("Ritardo attuale");
    case MaxDelay:
        return QStringLiteral("Ritardo massimo");
    }
    return {};
}
