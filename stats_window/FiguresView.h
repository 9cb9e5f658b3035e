#pragma once

#include <QWidget>

class QBoxLayout;

// The grid beside the table where the view is wide enough for both, the grid above the table
// where it is not, so that a small screen still shows all of both.
class FiguresView : public QWidget {
    Q_OBJECT
public:
    FiguresView(QWidget* grid, QWidget* table, QWidget* parent);

    // Side by side.
    QSize sizeHint() const override;
    // As narrow as the stacked arrangement goes, as high as the current one needs.
    QSize minimumSizeHint() const override;
    // The grid above the table.
    QSize stackedSizeHint() const;
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The least width at which the grid stands beside the table.
    int sideBySideWidth() const;
    QSize sizeFor(bool sideBySide, bool minimum) const;

    QWidget* grid_;
    QWidget* table_;
    QBoxLayout* layout_;
};
