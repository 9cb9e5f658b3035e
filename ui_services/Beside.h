#pragma once

#include <QList>
#include <QRect>

class QWidget;

// Where a window stands beside `owner` on the screen area `room`: right of it where the room
// holds it, else below, else left. At the first of the frame sizes `wanted` (in order of
// preference) that one side holds; else the last of them shrunk to the first side that holds
// `minimum`. Where no side does, the first of them as far as the screen holds it, on the side with
// the most room, over the owner as little as the screen allows. Always whole on the screen.
QRect besideOwner(const QRect& owner, const QList<QSize>& wanted, const QSize& minimum,
                  const QRect& room);

// A dialog at its own size beside `owner`; nothing when the owner is not shown.
void placeBeside(QWidget* dialog, QWidget* owner);
// A window about to open beside `owner`, at the first of the sizes `wanted` the screen has room
// for (its size hint when none is given), or as large as the room allows.
void openBeside(QWidget* window, QWidget* owner, const QList<QSize>& wanted = {});
