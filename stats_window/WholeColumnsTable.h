#pragma once

#include <QTableView>

// A table as wide as its columns: every column stays in view whatever the window's size, the
// rows scroll, a few of them at least in view.
class WholeColumnsTable : public QTableView {
    Q_OBJECT
public:
    explicit WholeColumnsTable(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int wholeWidth() const;
};
