#pragma once

#include <QSortFilterProxyModel>

// A sorted (and filtered) view of a table whose cells are read from the source in one call
// for all the roles asked: the views ask for six or seven roles of each cell they measure or
// draw, and a table of 4,005 rows has a thousand of them measured per column at each change.
// Mapping a cell to the source once, instead of once per role, gives the same values.
class SortedRows : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
};
