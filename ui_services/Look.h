#pragma once

#include <QColor>

// The colours the program's windows share, as its forms name them.
namespace look {

inline const QColor kOrange(255, 128, 0); // every window's background
inline const QColor kDarkRed(128, 0, 0);  // the clock, and what a window says is wrong
inline const QColor kRed(255, 0, 0);      // the about windows' titles

} // namespace look
