#include "FormFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <cstring>

namespace {

// The one table of stand-ins. Liberation Sans has Arial's metrics; URW Bookman is Bookman's
// metric clone; Comic Neue is drawn on Comic Sans's proportions. The two decorative faces have no
// clone: a chancery script for the curly one, Comic Neue for the hand-lettered one.
struct StandIn {
    const char* family;
    double upToPoints; // this stand-in serves sizes up to this one
    const char* installed;
    int pixelSize; // 0: keep the point size
};
constexpr StandIn kStandIns[] = {
    // MS Sans Serif 8 is a bitmap face: a 13-pixel row and 5-pixel digits, so that two digits
    // fit a 20-pixel column. Liberation Sans Narrow at 11 pixels keeps both.
    {"MS Sans Serif", 8, "Liberation Sans Narrow", 11},
    {"MS Sans Serif", 1000, "Liberation Sans", 0},
    {"Arial", 1000, "Liberation Sans", 0},
    {"Bookman Old Style", 1000, "URW Bookman", 0},
    {"Comic Sans MS", 1000, "Comic Neue", 0},
    {"Curlz MT", 1000, "Z003", 0},
    {"Tempus Sans ITC", 1000, "Comic Neue", 0},
};

} // namespace

// Faces the program carries with it where the system may lack them (its Windows build): files of
// their own, each under its own licence, in share/drumo/fonts beside the program's folder, or
// above it in the build tree, where the tests run.
void loadCarriedFonts() {
    static const bool loaded = [] {
        QDir folder(QCoreApplication::applicationDirPath());
        for (int up = 0; up < 3; ++up) {
            const QDir carried(folder.filePath(QStringLiteral("share/drumo/fonts")));
            if (carried.exists()) {
                for (const QString& name : carried.entryList(QDir::Files))
                    QFontDatabase::addApplicationFont(carried.filePath(name));
                return true;
            }
            if (!folder.cdUp())
                break;
        }
        return false;
    }();
    (void)loaded;
}

namespace {

const StandIn* standInFor(const char* family, double points) {
    for (const StandIn& s : kStandIns)
        if (std::strcmp(s.family, family) == 0 && points <= s.upToPoints)
            return &s;
    return nullptr;
}

bool hasBoldFace(const QString& family) {
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::weight(family, style) >= QFont::Bold)
            return true;
    return false;
}

} // namespace

QFont controlFont(const char* family, double points, int weight) {
    loadCarriedFonts();
    QFont font;
    QStringList families{QString::fromLatin1(family)};
    const StandIn* s = standInFor(family, points);
    if (s)
        families << QString::fromLatin1(s->installed);
    // Where neither is there, a face of Arial's metrics still keeps the texts in their boxes.
    families << QStringLiteral("Liberation Sans");
    // The first of these that is installed is used: the named face on Windows, else its stand-in.
    font.setFamilies(families);
    if (s && s->pixelSize > 0)
        font.setPixelSize(s->pixelSize);
    else
        font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    // A stand-in without a bold face is made bold by the system; where that widens every glyph
    // by a pixel, as Windows does, the texts would outgrow the boxes they keep on Linux.
    const QString installed = s ? QString::fromLatin1(s->installed) : QString();
    if (s && weight >= QFont::Bold && syntheticBoldWidens() &&
        !QFontDatabase::hasFamily(QString::fromLatin1(family)) && !hasBoldFace(installed))
        font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    return font;
}
