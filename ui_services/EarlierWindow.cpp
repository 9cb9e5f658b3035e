#include "EarlierWindow.h"

#include <QScreen>
#include <QWidget>

void openApartFromEarlier(QWidget* window) {
    const std::optional<QPoint> earlier = earlierWindowAt(window);
    const QScreen* screen = window->screen();
    if (!earlier || !screen)
        return;
    // As the system cascades its own windows: a title bar's height down and right.
    constexpr int kStep = 30;
    const QRect room = screen->availableGeometry();
    const QPointF native = QPointF(*earlier) / screen->devicePixelRatio();
    QPoint at = native.toPoint() + QPoint(kStep, kStep);
    const QSize size = window->frameGeometry().size();
    if (at.x() + size.width() > room.right() + 1 || at.y() + size.height() > room.bottom() + 1)
        at = room.topLeft();
    window->move(at);
}
