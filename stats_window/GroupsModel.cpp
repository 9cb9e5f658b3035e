#include "GroupsModel.h"

#include "StatisticsModel.h"

GroupsModel::GroupsModel(const StatisticsModel& figures, QObject* parent)
    : QAbstractTableModel(parent)
    , figures_(figures) {
    for (const std::string_view name : groups::kFamilyNames)
        for (groups::Group& g : groups::family(*groups::familyNamed(name)))
            classic_.push_back(std::move(g));
    // Another wheel shows another column of the same figures.
    connect(&figures, &StatisticsModel::figuresChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

void GroupsModel::drawsChanged() {
    stale_ = true;
    ownStale_ = own_.has_value();
}

void GroupsModel::setOwn(std::optional<groups::Group> own) {
    beginResetModel();
    own_ = std::move(own);
    ownStale_ = own_.has_value();
    ownFigures_ = {};
    endResetModel();
}

void GroupsModel::refresh() {
    if (!stale_ && !ownStale_)
        return;
    beginResetModel();
    const stats::DrawLog* log = figures_.log();
    const dates::DrawDates* dates = figures_.dates();
    const std::vector<std::uint64_t> none;
    const std::vector<std::uint64_t>& taken = log && dates ? figures_.taken() : none;
    const stats::DrawLog empty;
    const dates::DrawDates undated;
    if (stale_)
        classicFigures_ =
            groups::figures(classic_, log ? *log : empty, dates ? *dates : undated, taken);
    if (ownStale_ && own_)
        ownFigures_ = groups::figures({*own_}, log ? *log : empty, dates ? *dates : undated, taken);
    stale_ = ownStale_ = false;
    endResetModel();
}

const groups::Group& GroupsModel::groupAt(int row) const {
    return own_ ? (row == 0 ? *own_ : classic_[static_cast<std::size_t>(row - 1)])
                : classic_[static_cast<std::size_t>(row)];
}

const stats::NumberStats& GroupsModel::figuresAt(int row) const {
    const auto wheel = static_cast<std::size_t>(figures_.wheel());
    if (own_ && row == 0)
        return ownFigures_.groups[0][wheel];
    return classicFigures_.groups[static_cast<std::size_t>(own_ ? row - 1 : row)][wheel];
}

int GroupsModel::rowCount(const QModelIndex& parent) const {
    // Nothing until the figures are worked out.
    if (parent.isValid() || stale_ || ownStale_)
        return 0;
    return static_cast<int>(classic_.size()) + (own_ ? 1 : 0);
}

int GroupsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GroupsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const groups::Group& g = groupAt(index.row());
    if (role == Qt::ToolTipRole && index.column() == Group) {
        QStringList numbers;
        for (const int n : g.numbers)
            numbers << QString::number(n);
        return numbers.join(QStringLiteral(", "));
    }
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == Group ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != kSortRole)
        return {};
    const stats::NumberStats& s = figuresAt(index.row());
    if (index.column() == Group)
        return role == kSortRole ? QVariant(index.row()) : QVariant(QString::fromStdString(g.name));
    if (index.column() == LastOut)
        return figures_.lastOutCell(s.lastDraw.value_or(0), role);
    return StatisticsModel::figureCell(index.column(), s.frequency, s.currentDelay, s.maxDelay);
}

QVariant GroupsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return StatisticsModel::figureHeading(section, QStringLiteral("Gruppo"));
}

QString GroupsModel::csv() const {
    QString text = QString::fromLatin1(groups::kCsvHeader.data(),
                                       static_cast<qsizetype>(groups::kCsvHeader.size())) +
                   QLatin1Char('\n');
    const QString wheel = StatisticsModel::wheelName(figures_.wheel());
    for (int row = 0; row < rowCount(); ++row) {
        const stats::NumberStats& s = figuresAt(row);
        text += QStringLiteral("%1,%2,%3,%4,%5\n")
                    .arg(wheel, QString::fromStdString(groupAt(row).name))
                    .arg(s.frequency)
                    .arg(s.currentDelay)
                    .arg(s.maxDelay);
    }
    return text;
}
