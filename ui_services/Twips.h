#pragma once

#include <QRect>
#include <QString>

// Fonts come with the layout: a control is made with both.
#include "FormFonts.h"

// Window layouts are written in twips, the unit the forms were designed in: 15 twips to a pixel.
namespace twips {

constexpr int toPixels(int twips) {
    return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15);
}

inline QRect rect(int left, int top, int width, int height) {
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace twips

// Names a control after its form's table and puts it at its place, in pixels.
template <typename W> W* place(W* widget, const char* name, const QRect& pixels) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(pixels);
    return widget;
}
