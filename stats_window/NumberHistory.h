#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

class StatisticsModel;

// A number's (or a pair's) history on the wheel the figures show, over the draws they take, as
// a picture: a mark at each appearance, and between them a bar as long and as high as the wait,
// the longest and the current one marked, the dates along the axis. What it shows is also its
// accessible description, for a screen reader. Counted when first drawn or asked for after the
// figures or the number change, not at each change: over a long archive the count takes a
// while, and the view is seldom open.
class NumberHistory : public QWidget {
    Q_OBJECT
public:
    NumberHistory(const StatisticsModel& model, QWidget* parent = nullptr);

    // The number, and the pair's second number or 0 for the number alone.
    void show(int number, int second);
    // Draws the picture into any painter (the screen, a PNG).
    void render(QPainter& painter, const QSize& size) const;
    // What the picture shows, in words.
    QString summary() const;

    QSize sizeHint() const override { return {400, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The appearances among the counted draws: each one's place among them (from 1) and its
    // draw in the archive.
    struct Appearance {
        std::uint64_t counted, draw;
    };
    // Counts the appearances again if the figures or the number changed since they were.
    void recount() const;
    // A draw's date as the user's locale writes it, or its number where it has none.
    QString drawLabel(std::uint64_t draw) const;

    const StatisticsModel& model_;
    int number_ = 1, second_ = 0;
    mutable bool stale_ = true;
    mutable std::vector<Appearance> out_;
    mutable std::vector<std::uint64_t> counted_; // the archive draw of each counted draw
    mutable std::uint64_t longest_ = 0, current_ = 0;
    // Where the longest wait ends: the appearance after it, or out_.size() for the current one.
    mutable std::size_t longestEnds_ = 0;
};
