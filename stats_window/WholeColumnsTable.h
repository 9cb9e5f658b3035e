#pragma once

#include <QList>
#include <QMetaObject>
#include <QTableView>

// A table as wide as its columns: every column stays in view whatever the window's size, the
// rows scroll, a few of them at least in view. Each column's width for its cells is measured
// once for what it depends on (the cells, the rows in view, the font and style), not at each
// of the many times the layouts and the header ask for it; and each cell's text is laid out for
// its size once, however many cells and refreshes show it again (a table of 4,005 pairs has its
// first thousand rows measured at each change).
class WholeColumnsTable : public QTableView {
    Q_OBJECT
public:
    explicit WholeColumnsTable(QWidget* parent);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int sizeHintForColumn(int column) const override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class MeasuredDelegate;

    int wholeWidth() const;
    // The columns are to be measured again.
    void forget() { hints_.clear(); }

    MeasuredDelegate* measured_;
    mutable QList<int> hints_; // per column, -1 where not measured
    QList<QMetaObject::Connection> watched_;
};
