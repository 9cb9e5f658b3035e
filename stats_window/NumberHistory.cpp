#include "NumberHistory.h"

#include "National.h"

#include "DayText.h"
#include "Look.h"
#include "StatisticsModel.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

NumberHistory::NumberHistory(const StatisticsModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    setObjectName(QStringLiteral("Storia"));
    setAccessibleName(QStringLiteral("Storia del numero"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(240, 160);
    connect(&model, &StatisticsModel::figuresChanged, this, [this] {
        stale_ = true;
        update();
    });
}

void NumberHistory::show(int number, int second) {
    number_ = number;
    second_ = second == number ? 0 : second;
    stale_ = true;
    update();
}

// The same counting as the figures': a draw counts for a wheel unless its record is all empty
// (on all wheels, when any of its wheels counts); a pair comes out when both its numbers are on
// one same wheel of the draw.
void NumberHistory::recount() const {
    if (!stale_)
        return;
    stale_ = false;
    out_.clear();
    counted_.clear();
    const stats::DrawLog* log = model_.log();
    const int wheel = model_.wheel();
    for (const std::uint64_t d : log ? model_.taken() : std::vector<std::uint64_t>{}) {
        const stats::DrawNumbers* draw = log->draw(d);
        if (!draw)
            continue;
        bool counts = false, came = false;
        if (wheel == stats::kNational) {
            // The national wheel, where the companion holds it.
            const std::optional<dates::National> national =
                model_.dates() ? model_.dates()->national(d) : std::nullopt;
            counts = national && dates::hasNational(*national);
            const auto holds = [&](int value) {
                return counts &&
                       std::find(national->begin(), national->end(), value) != national->end();
            };
            came = holds(number_) && (second_ == 0 || holds(second_));
        }
        for (int w = 0; w < stats::kWheels && wheel != stats::kNational; ++w) {
            if ((wheel != stats::kAllWheels && w != wheel) || (draw->counted & (1u << w)) == 0)
                continue;
            counts = true;
            const auto& n = draw->numbers[static_cast<std::size_t>(w)];
            const auto holds = [&](int value) {
                return std::find(n.begin(), n.end(), value) != n.end();
            };
            came = came || (holds(number_) && (second_ == 0 || holds(second_)));
        }
        if (!counts)
            continue;
        counted_.push_back(d);
        if (came)
            out_.push_back({counted_.size(), d});
    }
    // The waits: before the first appearance, between them, and since the last.
    longest_ = 0;
    longestEnds_ = 0;
    std::uint64_t before = 0;
    for (std::size_t i = 0; i < out_.size(); ++i) {
        const std::uint64_t wait = out_[i].counted - before - 1;
        if (wait > longest_) {
            longest_ = wait;
            longestEnds_ = i;
        }
        before = out_[i].counted;
    }
    current_ = counted_.size() - before;
    if (current_ >= longest_ && current_ > 0) {
        longest_ = current_;
        longestEnds_ = out_.size();
    }
}

QString NumberHistory::drawLabel(std::uint64_t draw) const {
    const std::optional<dates::Day> day = model_.dates() ? model_.dates()->day(draw) : std::nullopt;
    return day ? dayText(*day) : QStringLiteral("%1\u00aa").arg(draw);
}

QString NumberHistory::summary() const {
    recount();
    const QString what = second_ == 0 ? QStringLiteral("Il %1").arg(number_)
                                      : QStringLiteral("L'ambo %1-%2").arg(number_).arg(second_);
    QString text = QStringLiteral("%1 su %2: %3 uscite in %4 estrazioni, ritardo attuale %5, "
                                  "massimo %6")
                       .arg(what, StatisticsModel::wheelName(model_.wheel()))
                       .arg(out_.size())
                       .arg(counted_.size())
                       .arg(current_)
                       .arg(longest_);
    if (longest_ > 0 && longestEnds_ < out_.size())
        text += QStringLiteral(" (fino al %1)").arg(drawLabel(out_[longestEnds_].draw));
    else if (longest_ > 0)
        text += QStringLiteral(" (quello attuale)");
    if (!out_.empty())
        text += QStringLiteral("; l'ultima uscita il %1").arg(drawLabel(out_.back().draw));
    return text + QLatin1Char('.');
}

void NumberHistory::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    render(painter, size());
    setAccessibleDescription(summary());
}

void NumberHistory::render(QPainter& painter, const QSize& size) const {
    recount();
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();
    painter.setPen(Qt::black);
    const QRect title(4, 0, size.width() - 8, 2 * line);
    painter.drawText(title, Qt::AlignLeft | Qt::TextWordWrap, summary());
    // The plot between the title and the dates along the axis.
    const QRectF plot(8, 2 * line + 6, size.width() - 16, size.height() - 4 * line - 10);
    if (counted_.empty() || plot.height() <= 0)
        return;
    const double total = static_cast<double>(counted_.size());
    const auto x = [&](double counted) { return plot.left() + plot.width() * counted / total; };
    const double tallest = std::max<double>(1.0, static_cast<double>(longest_));
    const auto bar = [&](std::uint64_t from, std::uint64_t wait, const QColor& colour) {
        if (wait == 0)
            return;
        const double height = plot.height() * static_cast<double>(wait) / tallest;
        painter.fillRect(QRectF(x(static_cast<double>(from)), plot.bottom() - height,
                                std::max(1.0, x(static_cast<double>(from + wait)) -
                                                  x(static_cast<double>(from))),
                                height),
                         colour);
    };
    std::uint64_t before = 0;
    for (std::size_t i = 0; i <= out_.size(); ++i) {
        const std::uint64_t end = i < out_.size() ? out_[i].counted - 1 : counted_.size();
        const std::uint64_t wait = end - before;
        const QColor colour = i == longestEnds_ && wait == longest_ ? look::kDarkRed
                              : i == out_.size()                    ? look::kOrange
                                                                    : QColor(150, 150, 150);
        bar(before, wait, colour);
        if (i < out_.size())
            before = out_[i].counted;
    }
    // A mark at each appearance, along the axis.
    painter.setPen(QPen(QColor(0, 0, 200), 1));
    for (const Appearance& a : out_) {
        const double at = x(static_cast<double>(a.counted) - 0.5);
        painter.drawLine(QPointF(at, plot.bottom() + 1), QPointF(at, plot.bottom() + 6));
    }
    painter.setPen(Qt::black);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // The dates of a few draws along the axis: the first, the last and some between.
    constexpr int kLabels = 4;
    for (int k = 0; k <= kLabels; ++k) {
        const std::size_t index = std::min(
            counted_.size() - 1, static_cast<std::size_t>(k * (counted_.size() - 1) / kLabels));
        const QString label = drawLabel(counted_[index]);
        const int width = metrics.horizontalAdvance(label);
        const double centre = x(static_cast<double>(index) + 0.5);
        const double left =
            std::clamp(centre - width / 2.0, 0.0, static_cast<double>(size.width() - width));
        painter.drawText(QPointF(left, plot.bottom() + 8 + metrics.ascent()), label);
    }
}
