#pragma once

#include "Statistics.h"

#include <QAbstractTableModel>

// The figures of one wheel (or of all wheels) as a table: number, frequency, current delay,
// maximum delay. The grid and the table are two views of it.
class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Frequency, CurrentDelay, MaxDelay, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setStatistics(const stats::Statistics& figures);
    // 0 to 9 for Bari to Venezia, stats::kAllWheels for all of them.
    void setWheel(int wheel);
    int wheel() const { return wheel_; }
    const stats::WheelStats& shown() const {
        return figures_.wheels[static_cast<std::size_t>(wheel_)];
    }
    const stats::Statistics& figures() const { return figures_; }
    // The figures' columns after the first, alike in the numbers' and the pairs' tables: the
    // cell of column 1, 2 or 3, and each column's heading, the first one's given.
    static QVariant figureCell(int column, std::uint64_t frequency, std::uint64_t current,
                               std::uint64_t longest);
    static QVariant figureHeading(int column, const QString& first);
    // The wheel's name as the main window's labels give it, or "Tutte le ruote".
    static QString wheelName(int wheel);
    // The table as CSV: ruota,numero,frequenza,ritardo_attuale,ritardo_massimo.
    QString csv() const;
    // The pairs as CSV, ruota,numero1,numero2,..., those with `number` only unless it is 0.
    QString pairsCsv(int number) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void figuresChanged();

private:
    stats::Statistics figures_;
    int wheel_ = 0;
};
