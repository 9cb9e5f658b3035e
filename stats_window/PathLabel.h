#pragma once

#include <QLabel>

// A one-line text that gives up its middle, not the window's width, where it is too long: an
// archive's path, whose start and file name say the most. Its text and accessible text stay
// whole, and so does its tooltip, which shows it whole where it is cut.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent);

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownText() const;
};
