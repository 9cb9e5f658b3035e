#pragma once

#include "Dates.h"
#include "Draws.h"
#include "National.h"
#include "Statistics.h"

#include <QAbstractTableModel>

#include <optional>
#include <string>
#include <vector>

// The figures of one wheel (or of all wheels) as a table: number, frequency, current delay,
// maximum delay, and the date of the last appearance. The grid and the table are two views of
// it.
class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Frequency, CurrentDelay, MaxDelay, LastOut, ColumnCount };
    // What the tables sort by: the figure itself, the draw for the last appearance.
    static constexpr int kSortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    // The draws the figures take, in the log, and the dates of the archive's draws, for what is
    // drawn from them beside the figures; both outlive the model's use of them.
    void setSource(const stats::DrawLog* log, const dates::DrawDates* dates,
                   std::vector<std::uint64_t> taken);
    // The ten wheels' figures, and the national wheel's over the same draws.
    void setStatistics(const stats::Statistics& figures, stats::NationalStatistics national = {});
    // 0 to 9 for Bari to Venezia, stats::kAllWheels for all of them, stats::kNational.
    void setWheel(int wheel);
    int wheel() const { return wheel_; }
    const stats::WheelStats& shown() const {
        return wheel_ == stats::kNational ? national_.numbers
                                          : figures_.wheels[static_cast<std::size_t>(wheel_)];
    }
    // Whether the pairs' figures are there, and a pair's on the wheel shown.
    bool hasPairs() const { return !figures_.pairs.empty(); }
    const stats::PairStats& pairShown(int a, int b) const {
        return wheel_ == stats::kNational ? national_.pair(a, b) : figures_.pair(wheel_, a, b);
    }
    const stats::Statistics& figures() const { return figures_; }
    // The figures' columns after the first, alike in the numbers' and the pairs' tables: the
    // cell of column 1, 2 or 3, and each column's heading, the first one's given.
    static QVariant figureCell(int column, std::uint64_t frequency, std::uint64_t current,
                               std::uint64_t longest);
    static QVariant figureHeading(int column, const QString& first);
    // The wheel's name as the main window's labels give it, "Tutte le ruote" or "Nazionale".
    static QString wheelName(int wheel);
    // The draws the figures take, in the log, and their dates, as setSource gave them.
    const stats::DrawLog* log() const { return log_; }
    const dates::DrawDates* dates() const { return dates_; }
    const std::vector<std::uint64_t>& taken() const { return taken_; }
    // The archive draw of a pair's last appearance on the wheel shown, 0 for none.
    std::uint64_t pairLastDraw(int pair) const;
    // The cell of a last appearance: its date as the user's locale writes it, or the draw's
    // number where the draw has no date; its draw to sort by.
    QVariant lastOutCell(std::uint64_t draw, int role) const;
    // The table as CSV, in the core's rows: ruota,numero,frequenza,ritardo_attuale,
    // ritardo_massimo,ultima_uscita.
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
    // The date of the draw as the CSV writes it, YYYY/MM/DD, or empty.
    std::string csvDay(std::optional<std::uint64_t> draw) const;

    stats::Statistics figures_;
    stats::NationalStatistics national_;
    int wheel_ = 0;
    const stats::DrawLog* log_ = nullptr;
    const dates::DrawDates* dates_ = nullptr;
    std::vector<std::uint64_t> taken_;
};
