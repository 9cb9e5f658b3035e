#pragma once

#include <QWidget>

class StatisticsModel;

// The numbers 1 to 90 in nine rows of ten, each coloured by its current delay on the chosen
// wheel, with a legend; hovering a number shows its figures. From the keyboard the arrows, Home
// and End move through the numbers, and a screen reader reads the figures of the one reached.
class DelayGrid : public QWidget {
    Q_OBJECT
public:
    explicit DelayGrid(const StatisticsModel& model, QWidget* parent = nullptr);

    // Draws the grid and its legend into any painter (the screen, a PNG, an SVG).
    void render(QPainter& painter, const QSize& size) const;
    // The number under a point of the widget, or 0.
    int numberAt(const QPoint& point) const;
    QString figuresText(int number) const;
    // The number the keyboard has reached.
    int current() const { return current_; }

    QSize sizeHint() const override { return {420, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static constexpr int kLegendHeight = 36;
    QRectF cell(int number, const QSize& size) const;
    std::uint64_t largestDelay() const;

    void reach(int number);

    const StatisticsModel& model_;
    int current_ = 1;
};
