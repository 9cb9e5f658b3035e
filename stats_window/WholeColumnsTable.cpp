#include "WholeColumnsTable.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

WholeColumnsTable::WholeColumnsTable(QWidget* parent)
    : QTableView(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Wider figures make wider columns, and so a wider table.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
}

int WholeColumnsTable::wholeWidth() const {
    int width = 0;
    const QHeaderView* header = horizontalHeader();
    for (int c = 0; model() && c < model()->columnCount(); ++c)
        if (!header->isSectionHidden(c))
            width += std::max(header->sectionSizeHint(c), sizeHintForColumn(c));
    if (verticalHeader()->isVisible())
        width += verticalHeader()->width();
    return width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

QSize WholeColumnsTable::sizeHint() const {
    return {wholeWidth(), QTableView::sizeHint().height()};
}

QSize WholeColumnsTable::minimumSizeHint() const {
    // A few rows at least: a slit of a table shows nothing to compare.
    constexpr int kLeastRows = 8;
    const int rows = horizontalHeader()->sizeHint().height() +
                     kLeastRows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
    return {wholeWidth(), std::max(rows, QTableView::minimumSizeHint().height())};
}
