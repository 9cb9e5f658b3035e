#pragma once

#include <QLabel>

// A one-line text that gives up its middle, not the window's width, where it is too long: an
// archive's path, whose start and file name say the most. Its text, tooltip and accessible
// text stay whole.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
