#pragma once

#include "SortedRows.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

class StatisticsModel;

// The pairs of the wheel the figures show (or of all wheels) as a table: pair, frequency,
// current delay, maximum delay, last appearance. A second view of the statistics model's
// figures, which asks for the pairs' only while its table is in view: until then its rows are
// there, all 4,005, but blank, so that neither sizing its hidden table nor sorting it works
// them out.
class PairsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Pair, Frequency, CurrentDelay, MaxDelay, LastOut, ColumnCount };
    // What the table sorts by: the pair's index for the pair, the figure itself for the others,
    // the draw for the last appearance.
    static constexpr int kSortRole = Qt::UserRole;

    explicit PairsModel(const StatisticsModel& figures, QObject* parent = nullptr);

    // Whether the table is in view: from then on, and at each change of the figures while it
    // is, the rows have the pairs' figures, worked out if they are not yet.
    void setShown(bool shown);
    // Whether the rows have them now (and so can be sorted by them).
    bool hasFigures() const { return filled_; }
    // What a row sorts by in a column, as kSortRole gives it, while it has the figures: the
    // same order without a QVariant for each comparison of 4,005 rows.
    std::uint64_t sortKey(int row, int column) const {
        if (column == Pair)
            return static_cast<std::uint64_t>(row);
        if (column != keysColumn_)
            takeKeys(column);
        return keys_[static_cast<std::size_t>(row)];
    }

    // As QAbstractTableModel's, without asking for the counts again: a sort of 4,005 rows asks
    // for two indexes at each of its fifty thousand comparisons.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The rows filled, or blank, as the figures now stand and the table is shown.
    void fill();
    // What rowCount() gives, for index() as well.
    int rows(const QModelIndex& parent) const;
    // Every row's sortKey in `column` into keys_.
    void takeKeys(int column) const;

    const StatisticsModel& figures_;
    bool shown_ = false;
    bool filled_ = false;
    int rows_ = 0; // as the views last took them
    // Every row's sortKey in one column, kept until the rows change.
    mutable std::vector<std::uint64_t> keys_;
    mutable int keysColumn_ = -1;
};

// The pairs that hold one number, or all of them for 0, sorted as the table asks (by the pairs'
// order while a PairsModel's rows are blank).
class PairsFilter : public SortedRows {
    Q_OBJECT
public:
    explicit PairsFilter(QObject* parent = nullptr);
    void setSourceModel(QAbstractItemModel* model) override;
    void setNumber(int number);
    int number() const { return number_; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int number_ = 0;
    const PairsModel* pairs_ = nullptr; // the source, when it is a PairsModel
    QMetaObject::Connection gone_;
    int sortRole_;
};
