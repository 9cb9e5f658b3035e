#include "StatisticsModel.h"

#include "DayText.h"
#include "National.h"

void StatisticsModel::setSource(const stats::DrawLog* log, const dates::DrawDates* dates,
                                std::vector<std::uint64_t> taken) {
    log_ = log;
    dates_ = dates;
    forgetDrawTexts();
    taken_ = std::move(taken);
}

void StatisticsModel::setSource(const stats::DrawLog* log, const dates::DrawDates* dates,
                                std::uint64_t last) {
    log_ = log;
    dates_ = dates;
    forgetDrawTexts();
    taken_.reset();
    draws_ = log ? log->draws() : 0;
    wholeDraws_ = log ? log->wholeDraws() : 0;
    last_ = last;
}

const std::vector<std::uint64_t>& StatisticsModel::taken() const {
    if (!taken_)
        taken_ = stats::lastWholeDraws(draws_, wholeDraws_, last_);
    return *taken_;
}

void StatisticsModel::setStatistics(stats::Statistics figures, NationalSource national,
                                    PairsSource pairs) {
    beginResetModel();
    forgetDrawTexts();
    figures_ = std::move(figures);
    national_.reset();
    nationalSource_ = std::move(national);
    pairs_.reset();
    pairsSource_ = std::move(pairs);
    endResetModel();
    emit figuresChanged();
}

void StatisticsModel::setStatistics(stats::Statistics figures, stats::NationalStatistics national,
                                    PairsSource pairs) {
    beginResetModel();
    forgetDrawTexts();
    pairs_.reset();
    pairsSource_ = {};
    if (!figures.pairs.empty())
        pairs_ = std::make_shared<const PairFigures>(
            PairFigures{std::move(figures.pairs), std::move(national.pairs)});
    else
        pairsSource_ = std::move(pairs);
    figures_ = std::move(figures);
    national_ = std::move(national);
    nationalSource_ = {};
    endResetModel();
    emit figuresChanged();
}

const stats::NationalStatistics& StatisticsModel::national() const {
    if (!national_)
        national_ = nationalSource_ ? nationalSource_() : stats::NationalStatistics{};
    return *national_;
}

const StatisticsModel::PairFigures& StatisticsModel::pairFigures() const {
    if (!pairs_)
        pairs_ = pairsSource_();
    return *pairs_;
}

void StatisticsModel::setWheel(int wheel) {
    beginResetModel();
    wheel_ = wheel;
    endResetModel();
    emit figuresChanged();
}

std::uint64_t StatisticsModel::pairLastDraw(int pair) const {
    if (pair < 0 || pair >= stats::kPairs || !hasPairs() ||
        (wheel_ == stats::kNational && pairFigures().national.empty()))
        return 0;
    const auto [a, b] = stats::pairAt(pair);
    return pairShown(a, b).lastDraw.value_or(0);
}

QVariant StatisticsModel::lastOutCell(std::uint64_t draw, int role) const {
    if (role == kSortRole)
        return qulonglong(draw);
    if (draw == 0)
        return QStringLiteral("\u2014");
    const std::optional<dates::Day> day = dates_ ? dates_->day(draw) : std::nullopt;
    if (!day) {
        if (const auto known = undatedTexts_.constFind(draw); known != undatedTexts_.constEnd())
            return *known;
        return *undatedTexts_.insert(draw, QStringLiteral("%1\u00aa").arg(draw));
    }
    if (const auto known = dayTexts_.constFind(day->ymd); known != dayTexts_.constEnd())
        return *known;
    // Bounded: every day of a century and a half of draws is well under this.
    if (dayTexts_.size() >= 1 << 16)
        dayTexts_.clear();
    return *dayTexts_.insert(day->ymd, dayText(*day));
}

void StatisticsModel::forgetDrawTexts() {
    undatedTexts_.clear();
    // The days' texts stay, unless the program now writes dates another way.
    if (QLocale() != dayLocale_) {
        dayLocale_ = QLocale();
        dayTexts_.clear();
    }
}

std::string StatisticsModel::csvDay(std::optional<std::uint64_t> draw) const {
    const std::optional<dates::Day> day = dates_ && draw ? dates_->day(*draw) : std::nullopt;
    return day ? day->text() : std::string();
}

QString StatisticsModel::wheelName(int wheel) {
    if (wheel == stats::kAllWheels)
        return QStringLiteral("Tutte le ruote");
    const std::string_view name = stats::wheelName(wheel);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString StatisticsModel::csv() const {
    std::string text(stats::kNumbersCsvHeader);
    text += '\n';
    for (int n = 1; n <= stats::kNumbers; ++n) {
        const stats::NumberStats& s = shown().numbers[static_cast<std::size_t>(n)];
        stats::appendCsvRow(text, wheel_, n, 0, s.frequency, s.currentDelay, s.maxDelay,
                            csvDay(s.lastDraw));
    }
    return QString::fromStdString(text);
}

QString StatisticsModel::pairsCsv(int number) const {
    std::string text(stats::kPairsCsvHeader);
    text += '\n';
    if (!hasPairs())
        return QString::fromStdString(text);
    for (int p = 0; p < stats::kPairs; ++p) {
        const auto [a, b] = stats::pairAt(p);
        if (number != 0 && a != number && b != number)
            continue;
        const stats::PairStats& s = pairShown(a, b);
        stats::appendCsvRow(text, wheel_, a, b, s.frequency, s.currentDelay, s.maxDelay,
                            csvDay(s.lastDraw));
    }
    return QString::fromStdString(text);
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
