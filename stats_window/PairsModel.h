#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

class StatisticsModel;

// The pairs of the wheel the figures show (or of all wheels) as a table: pair, frequency,
// current delay, maximum delay, last appearance. A second view of the statistics model's
// figures.
class PairsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Pair, Frequency, CurrentDelay, MaxDelay, LastOut, ColumnCount };
    // What the table sorts by: the pair's index for the pair, the figure itself for the others,
    // the draw for the last appearance.
    static constexpr int kSortRole = Qt::UserRole;

    explicit PairsModel(const StatisticsModel& figures, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const StatisticsModel& figures_;
};

// The pairs that hold one number, or all of them for 0, sorted as the table asks.
class PairsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setNumber(int number);
    int number() const { return number_; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    int number_ = 0;
};
