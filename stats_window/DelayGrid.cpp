#include "DelayGrid.h"

#include "StatisticsModel.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// From pale yellow (just out) to deep red (the longest current delay).
QColor delayColour(double share) {
    const QColor cold(255, 245, 190), hot(170, 0, 0);
    const auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share); };
    return QColor(mix(cold.red(), hot.red()), mix(cold.green(), hot.green()),
                  mix(cold.blue(), hot.blue()));
}

} // namespace

DelayGrid::DelayGrid(const StatisticsModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    setObjectName(QStringLiteral("Griglia"));
    setAccessibleName(QStringLiteral("Griglia dei ritardi"));
    // Nine rows of bold two-digit numbers and the legend, still readable.
    setMinimumSize(200, 170);
    setFocusPolicy(Qt::StrongFocus);
    connect(&model, &StatisticsModel::figuresChanged, this, [this] { reach(current_); });
    reach(current_);
}

void DelayGrid::reach(int number) {
    current_ = std::clamp(number, 1, stats::kNumbers);
    // Read out by a screen reader as it changes.
    setAccessibleDescription(figuresText(current_));
    update();
}

void DelayGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        return reach(current_ - 1);
    case Qt::Key_Right:
        return reach(current_ + 1);
    case Qt::Key_Up:
        return reach(current_ - 10);
    case Qt::Key_Down:
        return reach(current_ + 10);
    case Qt::Key_Home:
        return reach(1);
    case Qt::Key_End:
        return reach(stats::kNumbers);
    default:
        QWidget::keyPressEvent(event);
    }
}

void DelayGrid::mousePressEvent(QMouseEvent* event) {
    if (const int n = numberAt(event->position().toPoint()))
        reach(n);
    QWidget::mousePressEvent(event);
}

std::uint64_t DelayGrid::largestDelay() const {
    std::uint64_t largest = 0;
    for (int n = 1; n <= stats::kNumbers; ++n)
        largest =
            std::max(largest, model_.shown().numbers[static_cast<std::size_t>(n)].currentDelay);
    return largest;
}

QRectF DelayGrid::cell(int number, const QSize& size) const {
    const double w = size.width() / 10.0;
    const double h = (size.height() - kLegendHeight) / 9.0;
    const int row = (number - 1) / 10, column = (number - 1) % 10;
    return QRectF(column * w, row * h, w, h);
}

int DelayGrid::numberAt(const QPoint& point) const {
    for (int n = 1; n <= stats::kNumbers; ++n)
        if (cell(n, size()).contains(point))
            return n;
    return 0;
}

QString DelayGrid::figuresText(int number) const {
    const stats::NumberStats& s = model_.shown().numbers[static_cast<std::size_t>(number)];
    QString text =
        QStringLiteral("Numero %1\nFrequenza: %2\nRitardo attuale: %3\nRitardo massimo: %4")
            .arg(number)
            .arg(s.frequency)
            .arg(s.currentDelay)
            .arg(s.maxDelay);
    if (s.lastDraw)
        text += QStringLiteral("\nUltima uscita: estrazione %1").arg(*s.lastDraw);
    return text;
}

void DelayGrid::render(QPainter& painter, const QSize& size) const {
    const std::uint64_t largest = std::max<std::uint64_t>(1, largestDelay());
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    for (int n = 1; n <= stats::kNumbers; ++n) {
        const stats::NumberStats& s = model_.shown().numbers[static_cast<std::size_t>(n)];
        const double share = static_cast<double>(s.currentDelay) / static_cast<double>(largest);
        const QRectF box = cell(n, size).adjusted(1, 1, -1, -1);
        painter.fillRect(box, delayColour(share));
        painter.setPen(share > 0.55 ? Qt::white : Qt::black);
        painter.drawText(box, Qt::AlignCenter, QString::number(n));
    }
    // The legend: the colours from no delay to the longest current one.
    const QRectF legend(0, size.height() - kLegendHeight + 6, size.width(), 12);
    QLinearGradient gradient(legend.topLeft(), legend.topRight());
    gradient.setColorAt(0, delayColour(0));
    gradient.setColorAt(1, delayColour(1));
    painter.fillRect(legend, gradient);
    painter.setPen(Qt::black);
    font.setBold(false);
    painter.setFont(font);
    const QRectF labels(0, legend.bottom() + 1, size.width(), 16);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ritardo 0"));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("ritardo %1").arg(largestDelay()));
}

void DelayGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter, size());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(cell(current_, size()).adjusted(1, 1, -1, -1));
    }
}

bool DelayGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const int n = numberAt(help->pos()))
            QToolTip::showText(help->globalPos(), figuresText(n), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
