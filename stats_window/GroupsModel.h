#pragma once

#include "Groups.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

class StatisticsModel;

// The groups of numbers on the wheel the figures show, as a table: the player's own set
// first, when there is one, then the classic groups; group, frequency, current delay, maximum
// delay, last appearance. Over the draws the statistics model takes, worked out only when the
// table is looked at: the groups cost more than the numbers, and most never open them.
class GroupsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Group, Frequency, CurrentDelay, MaxDelay, LastOut, ColumnCount };
    // The group's place for its column, the figure itself for the others, the draw for the
    // last appearance.
    static constexpr int kSortRole = Qt::UserRole;

    explicit GroupsModel(const StatisticsModel& figures, QObject* parent = nullptr);

    // The draws the statistics model takes have changed.
    void drawsChanged();
    // The player's own numbers, or none.
    void setOwn(std::optional<groups::Group> own);
    // Works out the figures if the draws or the set changed since they were.
    void refresh();
    // The table as CSV, ruota,gruppo,frequenza,ritardo_attuale,ritardo_massimo.
    QString csv() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const groups::Group& groupAt(int row) const;
    const stats::NumberStats& figuresAt(int row) const;

    const StatisticsModel& figures_;
    std::vector<groups::Group> classic_;
    std::optional<groups::Group> own_;
    groups::Figures classicFigures_, ownFigures_;
    bool stale_ = true;     // the classic groups'
    bool ownStale_ = false; // the player's
};
