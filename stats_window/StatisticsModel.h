#pragma once

#include "Dates.h"
#include "Draws.h"
#include "National.h"
#include "Statistics.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QLocale>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The figures of one wheel (or of all wheels) as a table: number, frequency, current delay,
// maximum delay, and the date of the last appearance. The grid and the table are two views of
// it. The pairs' figures, which cost several times the numbers' and are looked at far less, and
// the national wheel's, are worked out only when something first asks for them, then kept with
// the figures until these change.
class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Frequency, CurrentDelay, MaxDelay, LastOut, ColumnCount };
    // What the tables sort by: the figure itself, the draw for the last appearance.
    static constexpr int kSortRole = Qt::UserRole;

    // The pairs' figures over the same draws as the numbers': the ten wheels' and all wheels'
    // as Statistics::pairs holds them, and the national wheel's as NationalStatistics::pairs.
    struct PairFigures {
        std::vector<stats::PairStats> wheels;
        std::vector<stats::PairStats> national;
    };
    // What works them out, when they are first asked for; and the national wheel's numbers.
    using PairsSource = std::function<std::shared_ptr<const PairFigures>()>;
    using NationalSource = std::function<stats::NationalStatistics()>;

    using QAbstractTableModel::QAbstractTableModel;

    // The draws the figures take, in the log, and the dates of the archive's draws, for what is
    // drawn from them beside the figures; both outlive the model's use of them. The draws taken
    // are given, or the whole ones of the log's last `last` (0 for all) as it now stands, listed
    // when first asked for (by the national wheel, the pairs, a history, the groups).
    void setSource(const stats::DrawLog* log, const dates::DrawDates* dates,
                   std::vector<std::uint64_t> taken);
    void setSource(const stats::DrawLog* log, const dates::DrawDates* dates, std::uint64_t last);
    // The ten wheels' figures, and the national wheel's over the same draws: from `national`
    // when the national wheel is first shown, their pairs from `pairs` when first asked for.
    // Without `pairs` there are no pairs (a range the archive does not hold).
    void setStatistics(stats::Statistics figures, NationalSource national, PairsSource pairs);
    // The same, the national wheel's given, and the pairs with the figures if they have them.
    void setStatistics(stats::Statistics figures, stats::NationalStatistics national = {},
                       PairsSource pairs = {});
    // 0 to 9 for Bari to Venezia, stats::kAllWheels for all of them, stats::kNational.
    void setWheel(int wheel);
    int wheel() const { return wheel_; }
    const stats::WheelStats& shown() const {
        return wheel_ == stats::kNational ? national().numbers
                                          : figures_.wheels[static_cast<std::size_t>(wheel_)];
    }
    // The national wheel's numbers, worked out here if they are not yet.
    const stats::NationalStatistics& national() const;
    // Whether the figures have pairs, worked out yet or not; whether they are worked out; the
    // pairs' figures, worked out here if they are not yet (only where hasPairs()); a pair's on
    // the wheel shown.
    bool hasPairs() const { return pairs_ || pairsSource_; }
    bool pairsWorkedOut() const { return pairs_ != nullptr; }
    const PairFigures& pairFigures() const;
    const stats::PairStats& pairShown(int a, int b) const {
        const PairFigures& pairs = pairFigures();
        return wheel_ == stats::kNational
                   ? pairs.national[static_cast<std::size_t>(stats::pairIndex(a, b))]
                   : pairs.wheels[static_cast<std::size_t>(wheel_ * stats::kPairs +
                                                           stats::pairIndex(a, b))];
    }
    // The numbers' figures (their pairs are pairFigures()).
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
    const std::vector<std::uint64_t>& taken() const;
    // The archive draw of a pair's last appearance on the wheel shown, 0 for none.
    std::uint64_t pairLastDraw(int pair) const;
    // The cell of a last appearance: its date as the user's locale writes it, or the draw's
    // number where the draw has no date; its draw to sort by.
    QVariant lastOutCell(std::uint64_t draw, int role) const;
    // The table as CSV, in the core's rows: ruota,numero,frequenza,ritardo_attuale,
    // ritardo_massimo,ultima_uscita.
    QString csv() const;
    // The pairs as CSV, ruota,numero1,numero2,..., those with `number` only unless it is 0;
    // worked out for it if they are not yet.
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
    // The texts of last appearances that the figures or the locale may have changed.
    void forgetDrawTexts();

    stats::Statistics figures_;
    // Worked out once asked for, from their sources, until the figures change.
    mutable std::optional<stats::NationalStatistics> national_;
    NationalSource nationalSource_;
    mutable std::shared_ptr<const PairFigures> pairs_;
    PairsSource pairsSource_;
    int wheel_ = 0;
    const stats::DrawLog* log_ = nullptr;
    const dates::DrawDates* dates_ = nullptr;
    // Each day as lastOutCell writes it, once asked for: kept while the locale is the same,
    // since a day's text does not change with the figures, and a table of pairs shows a
    // thousand of them at each change. An undated draw's, until the figures change.
    mutable QHash<std::uint32_t, QString> dayTexts_;
    mutable QHash<std::uint64_t, QString> undatedTexts_;
    QLocale dayLocale_;
    mutable std::optional<std::vector<std::uint64_t>> taken_;
    // What taken_ is listed from until it is: the log's draws and whole draws, and the last N.
    std::uint64_t draws_ = 0, wholeDraws_ = 0, last_ = 0;
};
