#include "SortedRows.h"

void SortedRows::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    // As data() for each role: nothing for a cell that maps to none.
    const QModelIndex source = mapToSource(index);
    if (!source.isValid() || !sourceModel()) {
        for (QModelRoleData& role : roleDataSpan)
            role.clearData();
        return;
    }
    sourceModel()->multiData(source, roleDataSpan);
}
