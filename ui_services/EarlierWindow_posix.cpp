#include "EarlierWindow.h"

// X11 window managers place each new window where it overlaps least.
std::optional<QPoint> earlierWindowAt(const QWidget*) {
    return std::nullopt;
}
