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
    const std::string_view name = archive::kWheelNames[static_cast<std::size_t>(wheel)];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString StatisticsModel::csv() const {
    QString text = QString::fromLatin1(stats::kNumbersCsvHeader.data(),
                                       static_cast<qsizetype>(stats::kNumbersCsvHeader.size())) +
                   QLatin1Char('\n');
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

QString StatisticsModel::pairsCsv(int number) const {
    QString text = QString::fromLatin1(stats::kPairsCsvHeader.data(),
                                       static_cast<qsizetype>(stats::kPairsCsvHeader.size())) +
                   QLatin1Char('\n');
    if (figures_.pairs.empty())
        return text;
    const QString name = wheelName(wheel_);
    for (int p = 0; p < stats::kPairs; ++p) {
        const auto [a, b] = stats::pairAt(p);
        if (number != 0 && a != number && b != number)
            continue;
        const stats::PairStats& s = figures_.pair(wheel_, a, b);
        text += QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                    .arg(name)
                    .arg(a)
                    .arg(b)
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
    if (index.column() == Number)
        return n;
    return figureCell(index.column(), s.frequency, s.currentDelay, s.maxDelay);
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return figureHeading(section, QStringLiteral("Numero"));
}

QVariant StatisticsModel::figureCell(int column, std::uint64_t frequency, std::uint64_t current,
                                     std::uint64_t longest) {
    switch (column) {
    case Frequency:
        return qulonglong(frequency);
    case CurrentDelay:
        return qulonglong(current);
    case MaxDelay:
        return qulonglong(longest);
    }
    return {};
}

QVariant StatisticsModel::figureHeading(int column, const QString& first) {
    // On two lines, so that the table keeps every column in view on a small screen.
    switch (column) {
    case Number:
        return first;
    case Frequency:
        return QStringLiteral("Frequenza");
    case CurrentDelay:
        return QStringLiteral("Ritardo\nattuale");
    case MaxDelay:
        return QStringLiteral("Ritardo\nmassimo");
    }
    return {};
}
