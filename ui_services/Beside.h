#pragma once

#include <QList>
#include <QRect>

class QWidget;

// Where a window stands beside `owner` on the screen area `room`, clear of `others` (the windows
// already beside it) where the room holds it whole so, over them where it holds it whole only
// that way: right of the owner where the room holds it, else below, else left, nearest the owner.
// At the first of the frame sizes `wanted` (in order of preference) that a side holds; else the
// last of them shrunk to the first side that holds `minimum`, the least that shows it whole. Where
// no side of the owner holds that, the same beside `inSight`, the part of the owner that must stay
// in view (all of it when empty), over the rest of the owner. Where not even that side has room: a
// window that can shrink to `smallest`, scrolling its content, takes the side with the most room,
// at its first size as far as that side holds it; any other stands at its first size, over
// `inSight` as little as the screen allows. Always whole on the screen.
QRect besideOwner(const QRect& owner, const QList<QSize>& wanted, const QSize& minimum,
                  const QRect& room, const QRect& inSight = {}, const QList<QRect>& others = {},
                  const QSize& smallest = {});

// Marks `part` of `owner` as what windows placed beside the owner never cover, where the owner
// has no room beside it: the main window's columns. Several parts make one area.
void keepInSight(QWidget* part);

// A dialog at its own size beside `owner`; nothing when the owner is not shown. Called once the
// dialog has its size, as it is shown: a message box takes its size only then.
void placeBeside(QWidget* dialog, QWidget* owner);
// A window about to open beside `owner`, clear of the windows already open beside it, at the
// first of the sizes `wanted` the screen has room for (its size hint when none is given), or as
// large as the room allows; `least` is the least size that shows it whole (its minimum size
// hint when not given), below which it may still shrink where the screen is small.
void openBeside(QWidget* window, QWidget* owner, const QList<QSize>& wanted = {},
                const QSize& least = {});
