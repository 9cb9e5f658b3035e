#include "Beside.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr int kGap = 8;
// Set on a window opened beside an owner (the owner itself), and on the parts of an owner that
// stay in view.
constexpr const char* kBesideOf = "drumoBesideOf";
constexpr const char* kInSight = "drumoInSight";

enum class Direction { Right, Below, Left };

// A free part of the room on one side of what the window stands beside.
struct Area {
    QRect rect;
    Direction direction;
};

int clampTo(int value, int low, int high) {
    return std::clamp(value, low, std::max(low, high));
}

bool holds(const QRect& area, const QSize& size) {
    return area.width() >= size.width() && area.height() >= size.height();
}

// The largest rectangles of `area` that none of `obstacles` touches.
QList<QRect> freeParts(const QRect& area, const QList<QRect>& obstacles) {
    QList<QRect> parts;
    if (area.isValid())
        parts << area;
    for (const QRect& obstacle : obstacles) {
        QList<QRect> cut;
        for (const QRect& r : parts) {
            if (!r.intersects(obstacle)) {
                cut << r;
                continue;
            }
            if (obstacle.left() > r.left())
                cut << QRect(QPoint(r.left(), r.top()), QPoint(obstacle.left() - 1, r.bottom()));
            if (obstacle.right() < r.right())
                cut << QRect(QPoint(obstacle.right() + 1, r.top()), r.bottomRight());
            if (obstacle.top() > r.top())
                cut << QRect(QPoint(r.left(), r.top()), QPoint(r.right(), obstacle.top() - 1));
            if (obstacle.bottom() < r.bottom())
                cut << QRect(QPoint(r.left(), obstacle.bottom() + 1), r.bottomRight());
        }
        parts.clear();
        for (qsizetype i = 0; i < cut.size(); ++i) {
            bool inside = false;
            for (qsizetype j = 0; j < cut.size() && !inside; ++j)
                inside = j != i && cut[j].contains(cut[i]) && (cut[j] != cut[i] || j < i);
            if (!inside)
                parts << cut[i];
        }
    }
    return parts;
}

// The free parts right of `anchor`, then below it, then left of it, each side's nearest first.
QList<Area> areasBeside(const QRect& anchor, const QRect& room, const QList<QRect>& others) {
    QList<QRect> obstacles;
    for (const QRect& other : others)
        obstacles << other.adjusted(-kGap, -kGap, kGap, kGap);
    const std::array<std::pair<QRect, Direction>, 3> sides{{
        {QRect(QPoint(anchor.right() + 1 + kGap, room.top()), room.bottomRight()),
         Direction::Right},
        {QRect(QPoint(room.left(), anchor.bottom() + 1 + kGap), room.bottomRight()),
         Direction::Below},
        {QRect(room.topLeft(), QPoint(anchor.left() - 1 - kGap, room.bottom())), Direction::Left},
    }};
    QList<Area> areas;
    for (const auto& [side, direction] : sides) {
        QList<QRect> parts = freeParts(side, obstacles);
        const auto distance = [&, direction = direction](const QRect& r) {
            switch (direction) {
            case Direction::Right:
                return std::pair(r.left() - anchor.right(), std::abs(r.top() - anchor.top()));
            case Direction::Below:
                return std::pair(r.top() - anchor.bottom(), std::abs(r.left() - anchor.left()));
            case Direction::Left:
                break;
            }
            return std::pair(anchor.left() - r.right(), std::abs(r.top() - anchor.top()));
        };
        std::stable_sort(parts.begin(), parts.end(),
                         [&](const QRect& a, const QRect& b) { return distance(a) < distance(b); });
        for (const QRect& part : parts)
            areas.append({part, direction});
    }
    return areas;
}

// Where a window of `size` goes in the area, as near the anchor as it may, whole on the room.
QRect at(const Area& area, const QRect& anchor, const QSize& size, const QRect& room) {
    const QRect& a = area.rect;
    QPoint p;
    switch (area.direction) {
    case Direction::Right:
        p = {a.left(), clampTo(anchor.top(), a.top(), a.bottom() + 1 - size.height())};
        break;
    case Direction::Below:
        p = {clampTo(anchor.left(), a.left(), a.right() + 1 - size.width()), a.top()};
        break;
    case Direction::Left:
        p = {a.right() + 1 - size.width(),
             clampTo(anchor.top(), a.top(), a.bottom() + 1 - size.height())};
        break;
    }
    p.setX(clampTo(p.x(), room.left(), room.right() + 1 - size.width()));
    p.setY(clampTo(p.y(), room.top(), room.bottom() + 1 - size.height()));
    return QRect(p, size);
}

// The frame a window not yet shown will get: as the owner's, which the same system frames.
QSize frameMargins(const QWidget* owner) {
    return owner->frameGeometry().size() - owner->geometry().size();
}

// The owner's frame from its left edge to the right end of its parts that stay in view, on the
// screen: a strip no window covers.
QRect inSightOf(const QWidget* owner) {
    QRect parts;
    for (const QWidget* part : owner->findChildren<QWidget*>())
        if (part->property(kInSight).toBool() && part->isVisibleTo(owner))
            parts |= QRect(part->mapToGlobal(QPoint(0, 0)), part->size());
    if (parts.isEmpty())
        return {};
    const QRect frame = owner->frameGeometry();
    return QRect(frame.topLeft(), QPoint(std::min(frame.right(), parts.right()), frame.bottom()));
}

// Once shown, a window whose frame came out a little larger than its owner's foretold (a pixel
// rounded the other way at a fractional scale) is moved and shrunk back inside the screen.
class KeptOnScreen final : public QObject {
public:
    explicit KeptOnScreen(QWidget* window)
        : QObject(window)
        , window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] {
                if (!window_ || !window_->screen())
                    return;
                const QRect room = window_->screen()->availableGeometry();
                const QRect frame = window_->frameGeometry();
                if (!room.contains(frame)) {
                    const QSize over = frame.size() - frame.size().boundedTo(room.size());
                    const QRect fitted(frame.topLeft(), frame.size() - over);
                    const int x =
                        clampTo(fitted.left(), room.left(), room.right() + 1 - fitted.width());
                    const int y =
                        clampTo(fitted.top(), room.top(), room.bottom() + 1 - fitted.height());
                    window_->resize(window_->size() - over);
                    window_->move(x, y);
                }
                deleteLater();
            });
        return false;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

QRect besideOwner(const QRect& owner, const QList<QSize>& wanted, const QSize& minimum,
                  const QRect& room, const QRect& inSight, const QList<QRect>& others,
                  const QSize& smallest) {
    const QSize last = wanted.isEmpty() ? minimum : wanted.back().expandedTo(minimum);
    const QSize first = wanted.isEmpty() ? minimum : wanted.front().expandedTo(minimum);
    const auto beside = [&](const QRect& anchor,
                            const QList<QRect>& obstacles) -> std::optional<QRect> {
        const QList<Area> areas = areasBeside(anchor, room, obstacles);
        for (const QSize& size : wanted)
            for (const Area& area : areas)
                if (holds(area.rect, size))
                    return at(area, anchor, size, room);
        for (const Area& area : areas)
            if (holds(area.rect, minimum))
                return at(area, anchor, last.boundedTo(area.rect.size()), room);
        return std::nullopt;
    };
    const QRect sight = inSight.isEmpty() ? owner : inSight;
    // Clear of the other windows if the room allows, else over them rather than the owner.
    for (const QList<QRect>& obstacles : {others, QList<QRect>{}}) {
        if (const auto placed = beside(owner, obstacles))
            return *placed;
        if (sight != owner)
            if (const auto placed = beside(sight, obstacles))
                return *placed;
    }
    // The screen is small. A window that can be smaller than whole, scrolling, takes the side
    // with the most room, as much of it as its first size needs.
    if (!smallest.isEmpty()) {
        for (const QList<QRect>& obstacles : {others, QList<QRect>{}}) {
            std::optional<QRect> best;
            for (const Area& area : areasBeside(sight, room, obstacles)) {
                if (!holds(area.rect, smallest))
                    continue;
                const QRect placed = at(area, sight, first.boundedTo(area.rect.size()), room);
                if (!best || static_cast<qint64>(placed.width()) * placed.height() >
                                 static_cast<qint64>(best->width()) * best->height())
                    best = placed;
            }
            if (best)
                return *best;
        }
    }
    // Else the first size, as far as the screen holds it, on the side that leaves most of it
    // off what must stay in view.
    const QSize size = first.boundedTo(room.size()).expandedTo(minimum.boundedTo(room.size()));
    const QList<Area> areas = areasBeside(sight, room, {});
    if (areas.isEmpty())
        return QRect(room.topLeft(), size);
    const Area* best = &areas.front();
    qint64 bestFree = -1;
    for (const Area& area : areas) {
        const QSize inside = size.boundedTo(area.rect.size());
        const qint64 free = static_cast<qint64>(inside.width()) * inside.height();
        if (free > bestFree) {
            bestFree = free;
            best = &area;
        }
    }
    return at(*best, sight, size, room);
}

void keepInSight(QWidget* part) {
    part->setProperty(kInSight, true);
}

void placeBeside(QWidget* dialog, QWidget* owner) {
    if (!owner || !owner->isVisible() || !owner->screen())
        return;
    const QSize size = dialog->size() + frameMargins(owner);
    dialog->move(besideOwner(owner->frameGeometry(), {size}, size,
                             owner->screen()->availableGeometry(), inSightOf(owner))
                     .topLeft());
}

void openBeside(QWidget* window, QWidget* owner, const QList<QSize>& wanted, const QSize& least) {
    if (!owner || !owner->isVisible() || !owner->screen())
        return;
    const QSize margins = frameMargins(owner);
    const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize minimum = least.isEmpty() ? smallest : least.expandedTo(smallest);
    QList<QSize> frames;
    for (const QSize& size : wanted.isEmpty() ? QList<QSize>{window->sizeHint()} : wanted)
        frames.append(size.expandedTo(minimum) + margins);
    QList<QRect> others;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() &&
            other->property(kBesideOf).value<QObject*>() == owner)
            others << other->frameGeometry();
    const QRect frame = besideOwner(owner->frameGeometry(), frames, minimum + margins,
                                    owner->screen()->availableGeometry(), inSightOf(owner), others,
                                    smallest + margins);
    window->setProperty(kBesideOf, QVariant::fromValue<QObject*>(owner));
    window->resize(frame.size() - margins);
    window->move(frame.topLeft());
    new KeptOnScreen(window);
}
