#pragma once

#include <QLabel>

// A picture control: its picture scaled to fill the box, an optional cursor of its own, and a
// click.
class Picture : public QLabel {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A straight horizontal line of a given colour and thickness, as the forms draw separators.
class Line : public QWidget {
    Q_OBJECT
public:
    Line(const QColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};
