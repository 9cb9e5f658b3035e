#include "StatisticsModel.h"

#include "DayText.h"
#include "DrawSelection.h"
#include "History.h"

void StatisticsModel::setSource(const stats::DrawLog* log, const dates::DrawDates* dates,
                                std::vector<std::uint64_t> taken) {
    log_ = log;
    dates_ = dates;
    taken_ = std::move(taken);
}

void StatisticsModel::setStatistics(const stats::Statistics& figures,
                                    stats::NationalStatistics national) {
    beginResetModel();
    figures_ = figures;
    national_ = std::move(national);
    findPairsLast();
    endResetModel();
    emit figuresChanged();
}

void StatisticsModel::setWheel(int wheel) {
    beginResetModel();
    wheel_ = wheel;
    findPairsLast();
    endResetModel();
    emit figuresChanged();
}

void StatisticsModel::findPairsLast() {
    pairsLast_.clear();
    if (wheel_ == stats::kNational)
        pairsLast_ = national_.pairLastDraws;
    else if (log_ && !figures_.pairs.empty())
        pairsLast_ = stats::pairLastDraws(*log_, taken_, wheel_);
}

std::uint64_t StatisticsModel::pairLastDraw(int pair) const {
    return pair >= 0 && static_cast<std::size_t>(pair) < pairsLast_.size()
               ? pairsLast_[static_cast<std::size_t>(pair)]
               : 0;
}

QVariant StatisticsModel::lastOutCell(std::uint64_t draw, int role) const {
    if (role == kSortRole)
        return qulonglong(draw);
    if (draw == 0)
        return QStringLiteral("\u2014");
    const std::optional<dates::Day> day = dates_ ? dates_->day(draw) : std::nullopt;
    return day ? dayText(*day) : QStringLiteral("%1\u00aa").arg(draw);
}

QString StatisticsModel::csvDay(std::uint64_t draw) const {
    const std::optional<dates::Day> day = dates_ && draw ? dates_->day(draw) : std::nullopt;
    return day ? QString::fromStdString(day->text()) : QString();
}

QString StatisticsModel::wheelName(int wheel) {
    if (wheel == stats::kAllWheels)
        return QStringLiteral("Tutte le ruote");
    if (wheel == stats::kNational)
        return QString::fromLatin1(stats::kNationalName.data(),
                                   static_cast<qsizetype>(stats::kNationalName.size()));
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
        text += QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                    .arg(name)
                    .arg(n)
                    .arg(s.frequency)
                    .arg(s.currentDelay)
                    .arg(s.maxDelay)
                    .arg(csvDay(s.lastDraw.value_or(0)));
    }
    return text;
}

QString StatisticsModel::pairsCsv(int number) const {
    QString text = QString::fromLatin1(stats::kPairsCsvHeader.data(),
                                       static_cast<qsizetype>(stats::kPairsCsvHeader.size())) +
                   QLatin1Char('\n');
    if (!hasPairs())
        return text;
    const QString name = wheelName(wheel_);
    for (int p = 0; p < stats::kPairs; ++p) {
        const auto [a, b] = stats::pairAt(p);
        if (number != 0 && a != number && b != number)
            continue;
        const stats::PairStats& s = pairShown(a, b);
        text += QStringLiteral("%1,%2,%3,%4,%5,%6,%7\n")
                    .arg(name)
                    .arg(a)
                    .arg(b)
                    .arg(s.frequency)
                    .arg(s.currentDelay)
                    .arg(s.maxDelay)
                    .arg(csvDay(pairLastDraw(p)));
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
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::TextAlignmentRole && role != kSortRole))
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    const int n = index.row() + 1;
    const stats::NumberStats& s = shown().numbers[static_cast<std::size_t>(n)];
    if (index.column() == Number)
        return n;
    if (index.column() == LastOut)
        return lastOutCell(s.lastDraw.value_or(0), role);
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
    case LastOut:
        return QStringLiteral("Ultima\nuscita");
    }
    return {};
}
