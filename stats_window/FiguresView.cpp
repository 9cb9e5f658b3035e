#include "FiguresView.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include <algorithm>

FiguresView::FiguresView(QWidget* grid, QWidget* table, QWidget* parent)
    : QWidget(parent)
    , grid_(grid)
    , table_(table)
    , layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    grid->setParent(this);
    table->setParent(this);
    // The table keeps its columns whole; the grid takes what is left.
    layout_->addWidget(grid, 1);
    layout_->addWidget(table, 0);
}

QSize FiguresView::sizeFor(bool sideBySide, bool minimum) const {
    const QSize grid = minimum ? grid_->minimumSize() : grid_->sizeHint();
    const QSize table = minimum ? table_->minimumSizeHint() : table_->sizeHint();
    const QMargins m = layout_->contentsMargins();
    const int spacing = layout_->spacing();
    const QSize inner = sideBySide ? QSize(grid.width() + spacing + table.width(),
                                           std::max(grid.height(), table.height()))
                                   : QSize(std::max(grid.width(), table.width()),
                                           grid.height() + spacing + table.height());
    return inner + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FiguresView::sideBySideWidth() const {
    // Beside the table whenever both fit: the stacked arrangement needs more height, which a
    // small screen lacks first.
    return sizeFor(true, true).width();
}

QSize FiguresView::sizeHint() const {
    return sizeFor(true, false);
}

QSize FiguresView::stackedSizeHint() const {
    return sizeFor(false, false);
}

QSize FiguresView::minimumSizeHint() const {
    return {sizeFor(false, true).width(), sizeFor(sideBySide(), true).height()};
}

bool FiguresView::sideBySide() const {
    return layout_->direction() == QBoxLayout::LeftToRight;
}

void FiguresView::resizeEvent(QResizeEvent* event) {
    const bool wide = event->size().width() >= sideBySideWidth();
    if (wide != sideBySide()) {
        layout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Above the grid the table shares the height; beside it, it needs no more width.
        layout_->setStretch(1, wide ? 0 : 1);
        // The other arrangement needs another least height.
        updateGeometry();
    }
    QWidget::resizeEvent(event);
}
