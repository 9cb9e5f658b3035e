#include "Beside.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace {

constexpr int kGap = 8;

struct Side {
    QRect area; // the free part of the room on that side
    // Where a window of `size` goes in it, as near the owner as it may.
    QPoint (*place)(const QRect& area, const QRect& owner, const QSize& size);
};

int clampTo(int value, int low, int high) {
    return std::clamp(value, low, std::max(low, high));
}

QPoint right(const QRect& area, const QRect& owner, const QSize& size) {
    return {area.left(), clampTo(owner.top(), area.top(), area.bottom() + 1 - size.height())};
}
QPoint below(const QRect& area, const QRect& owner, const QSize& size) {
    return {clampTo(owner.left(), area.left(), area.right() + 1 - size.width()), area.top()};
}
QPoint left(const QRect& area, const QRect& owner, const QSize& size) {
    return {area.right() + 1 - size.width(),
            clampTo(owner.top(), area.top(), area.bottom() + 1 - size.height())};
}

bool holds(const QRect& area, const QSize& size) {
    return area.width() >= size.width() && area.height() >= size.height();
}

// The frame a window not yet shown will get: as the owner's, which the same system frames.
QSize frameMargins(const QWidget* owner) {
    return owner->frameGeometry().size() - owner->geometry().size();
}

} // namespace

QRect besideOwner(const QRect& owner, const QList<QSize>& wanted, const QSize& minimum,
                  const QRect& room) {
    const std::array<Side, 3> sides{{
        {QRect(QPoint(owner.right() + 1 + kGap, room.top()), room.bottomRight()), right},
        {QRect(QPoint(room.left(), owner.bottom() + 1 + kGap), room.bottomRight()), below},
        {QRect(room.topLeft(), QPoint(owner.left() - 1 - kGap, room.bottom())), left},
    }};
    const auto at = [&](const Side& side, const QSize& size) {
        QPoint p = side.place(side.area, owner, size);
        p.setX(clampTo(p.x(), room.left(), room.right() + 1 - size.width()));
        p.setY(clampTo(p.y(), room.top(), room.bottom() + 1 - size.height()));
        return QRect(p, size);
    };
    for (const QSize& size : wanted)
        for (const Side& side : sides)
            if (holds(side.area, size))
                return at(side, size);
    const QSize last = wanted.isEmpty() ? minimum : wanted.back().expandedTo(minimum);
    for (const Side& side : sides)
        if (holds(side.area, minimum))
            return at(side, last.boundedTo(side.area.size()));
    // No side holds it: the screen is small, and the preferred size, as much of it as the
    // screen holds, goes on the side that leaves most of it off the owner.
    const QSize first = wanted.isEmpty() ? minimum : wanted.front().expandedTo(minimum);
    const QSize size = first.boundedTo(room.size()).expandedTo(minimum.boundedTo(room.size()));
    const Side* best = &sides[0];
    qint64 bestFree = -1;
    for (const Side& side : sides) {
        const QRect free = side.area.isValid() ? side.area : QRect();
        const QSize inside = size.boundedTo(free.size().expandedTo(QSize(0, 0)));
        const qint64 area = static_cast<qint64>(inside.width()) * inside.height();
        if (area > bestFree) {
            bestFree = area;
            best = &side;
        }
    }
    return at(*best, size);
}

void placeBeside(QWidget* dialog, QWidget* owner) {
    if (!owner || !owner->isVisible() || !owner->screen())
        return;
    dialog->adjustSize();
    const QSize size = dialog->size() + frameMargins(owner);
    dialog->move(
        besideOwner(owner->frameGeometry(), {size}, size, owner->screen()->availableGeometry())
            .topLeft());
}

void openBeside(QWidget* window, QWidget* owner, const QList<QSize>& wanted) {
    if (!owner || !owner->isVisible() || !owner->screen())
        return;
    const QSize margins = frameMargins(owner);
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    QList<QSize> frames;
    for (const QSize& size : wanted.isEmpty() ? QList<QSize>{window->sizeHint()} : wanted)
        frames.append(size.expandedTo(minimum) + margins);
    const QRect frame = besideOwner(owner->frameGeometry(), frames, minimum + margins,
                                    owner->screen()->availableGeometry());
    window->resize(frame.size() - margins);
    window->move(frame.topLeft());
}
