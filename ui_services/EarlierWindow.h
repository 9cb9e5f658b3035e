#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// The top-left corner, in the system's pixels, of the furthest down-right shown window of
// another process titled as `window`; none where the system places each new window apart itself.
std::optional<QPoint> earlierWindowAt(const QWidget* window);

// A second program opens offset from the first, not exactly over it: `window`, about to be
// shown, goes down and right of the earlier one, back to the screen's corner where it would
// leave the screen.
void openApartFromEarlier(QWidget* window);
