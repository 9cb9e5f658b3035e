#pragma once

#include <QFont>
#include <QRect>
#include <QString>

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

inline QFont controlFont(const char* family, double points, int weight = QFont::Normal) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}
