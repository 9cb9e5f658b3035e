#include "FormFonts.h"

#include <QApplication>
#include <QFontInfo>

void useCarriedFaceWhereMissing() {
    loadCarriedFonts();
    QFont font = QApplication::font();
    // "MS Shell Dlg" and "MS Shell Dlg 2" are names Windows maps to Microsoft Sans Serif and
    // Tahoma; with neither there, Qt falls back on whatever face it finds first.
    const QString answered = QFontInfo(font).family();
    for (const QString& face : {font.family(), QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Tahoma"), QStringLiteral("Segoe UI")})
        if (answered.compare(face, Qt::CaseInsensitive) == 0)
            return;
    // Microsoft Sans Serif has Arial's widths, which Liberation Sans keeps.
    font.setFamilies({QStringLiteral("Liberation Sans")});
    QApplication::setFont(font);
}

// GDI emboldens a face without a bold style by a pixel a glyph, advances included.
bool syntheticBoldWidens() {
    return true;
}
