// Draws the program's pictures from nothing: the window icon, the pointing-hand cursor, the two
// photographs of the drum and its balls, and the Windows installer's pictures. Run at build time;
// writes into the folder it is given.
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Digits drawn as seven-segment strokes, so that no font is needed to draw the balls.
void drawDigits(QPainter& p, const QString& digits, const QRectF& box, const QColor& colour) {
    static const char* segments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                       "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    const qreal w = box.width() / digits.size();
    QPen pen(colour, w * 0.18, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    for (int i = 0; i < digits.size(); ++i) {
        const QRectF d(box.left() + i * w + w * 0.2, box.top(), w * 0.6, box.height());
        const QPointF tl = d.topLeft(), tr = d.topRight(), bl = d.bottomLeft(),
                      br = d.bottomRight();
        const QPointF ml(d.left(), d.center().y()), mr(d.right(), d.center().y());
        for (const char* s = segments[digits[i].digitValue()]; *s; ++s) {
            switch (*s) {
            case 'a':
                p.drawLine(tl, tr);
                break;
            case 'b':
                p.drawLine(tr, mr);
                break;
            case 'c':
                p.drawLine(mr, br);
                break;
            case 'd':
                p.drawLine(bl, br);
                break;
            case 'e':
                p.drawLine(ml, bl);
                break;
            case 'f':
                p.drawLine(tl, ml);
                break;
            case 'g':
                p.drawLine(ml, mr);
                break;
            }
        }
    }
}

void drawBall(QPainter& p, const QPointF& centre, qreal radius, int number, const QColor& colour) {
    QRadialGradient shade(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    shade.setColorAt(0, colour.lighter(170));
    shade.setColorAt(0.6, colour);
    shade.setColorAt(1, colour.darker(220));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(250, 248, 240));
    p.drawEllipse(centre, radius * 0.55, radius * 0.55);
    const QString digits = QString::number(number);
    const qreal h = radius * 0.5;
    const qreal w = h * 0.55 * digits.size();
    drawDigits(p, digits, QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), QColor(20, 20, 20));
}

// The drum: a wheel of brass and glass on its stand, balls inside and a few drawn in front.
void drawScene(QImage& image, bool closeUp) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal W = image.width(), H = image.height();
    p.scale(W / 400.0, H / 312.0);

    QLinearGradient sky(0, 0, 0, 312);
    sky.setColorAt(0, QColor(40, 20, 70));
    sky.setColorAt(1, QColor(150, 60, 20));
    p.fillRect(QRectF(0, 0, 400, 312), sky);
    p.fillRect(QRectF(0, 250, 400, 62), QColor(90, 40, 20));

    const QPointF hub = closeUp ? QPointF(200, 140) : QPointF(150, 135);
    const qreal r = closeUp ? 120 : 95;
    p.setPen(QPen(QColor(120, 90, 30), 10));
    p.drawLine(hub, QPointF(hub.x() - r * 0.7, 255));
    p.drawLine(hub, QPointF(hub.x() + r * 0.7, 255));

    QRadialGradient glass(hub, r);
    glass.setColorAt(0, QColor(200, 230, 255, 90));
    glass.setColorAt(1, QColor(120, 170, 220, 160));
    p.setBrush(glass);
    p.setPen(QPen(QColor(212, 175, 55), 7));
    p.drawEllipse(hub, r, r);
    p.setPen(QPen(QColor(212, 175, 55), 3));
    for (int spoke = 0; spoke < 8; ++spoke) {
        p.save();
        p.translate(hub);
        p.rotate(spoke * 22.5);
        p.drawLine(QPointF(-r, 0), QPointF(r, 0));
        p.restore();
    }

    QRandomGenerator random(90);
    const QColor colours[] = {QColor(220, 30, 30), QColor(30, 90, 200), QColor(240, 180, 0),
                              QColor(30, 150, 60)};
    for (int i = 0; i < 18; ++i) {
        const qreal angle = random.bounded(360.0) * M_PI / 180.0;
        const qreal dist = (0.35 + random.bounded(0.45)) * r;
        const QPointF c(hub.x() + dist * std::cos(angle),
                        hub.y() + std::abs(dist * std::sin(angle)));
        drawBall(p, c, r * 0.12, 1 + random.bounded(90), colours[i % 4]);
    }
    p.setBrush(QColor(255, 255, 255, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(hub.x() - r * 0.4, hub.y() - r * 0.45), r * 0.3, r * 0.15);

    const int drawn[] = {12, 5, 77, 40, 3};
    const qreal ballR = closeUp ? 20 : 24;
    for (int i = 0; i < 5; ++i) {
        const QPointF c =
            closeUp ? QPointF(60 + i * 70, 285) : QPointF(290 + (i % 2) * 55, 60 + i * 45);
        drawBall(p, c, ballR, drawn[i], colours[i % 4]);
    }
}

// The sixteen colours of the standard palette that 16-colour icons use.
const QRgb kPalette16[16] = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
                             0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                             0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};

int nearest(QRgb c) {
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < 16; ++i) {
        const int dr = qRed(c) - qRed(kPalette16[i]), dg = qGreen(c) - qGreen(kPalette16[i]),
                  db = qBlue(c) - qBlue(kPalette16[i]);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

QImage iconImage() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRectF(1, 1, 29, 29));
    p.setBrush(QColor(255, 255, 255));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(7, 7, 18, 18));
    drawDigits(p, QStringLiteral("90"), QRectF(9, 11, 14, 10), QColor(0, 0, 0));
    return image;
}

// A 32 x 32 icon of 4 bits per pixel: header, directory entry, bitmap header, palette, colour
// rows bottom up, then the transparency mask.
QByteArray icoFile(const QImage& image) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 xorSize = 32 * 16, andSize = 32 * 4, bitmapSize = 40 + 16 * 4 + xorSize + andSize;
    out << quint16(0) << quint16(1) << quint16(1);
    out << quint8(32) << quint8(32) << quint8(16) << quint8(0) << quint16(1) << quint16(4)
        << bitmapSize << quint32(6 + 16);
    out << quint32(40) << qint32(32) << qint32(64) << quint16(1) << quint16(4) << quint32(0)
        << quint32(xorSize + andSize) << qint32(0) << qint32(0) << quint32(16) << quint32(0);
    for (QRgb c : kPalette16)
        out << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c)) << quint8(0);
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2) {
            const auto index = [&](int px) {
                const QRgb c = image.pixel(px, y);
                return qAlpha(c) < 128 ? 0 : nearest(c);
            };
            out << quint8(index(x) << 4 | index(x + 1));
        }
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 8) {
            quint8 mask = 0;
            for (int b = 0; b < 8; ++b)
                if (qAlpha(image.pixel(x + b, y)) < 128)
                    mask |= quint8(0x80 >> b);
            out << mask;
        }
    return bytes;
}

// A pointing hand whose fingertip is the hot spot at (12, 1).
QImage handCursor() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(10, 1, 5, 16), 2.5, 2.5); // index finger
    hand.addRoundedRect(QRectF(15, 9, 4, 9), 2, 2);      // middle
    hand.addRoundedRect(QRectF(19, 10, 4, 9), 2, 2);     // ring
    hand.addRoundedRect(QRectF(23, 11, 4, 9), 2, 2);     // little
    hand.addRoundedRect(QRectF(5, 13, 6, 5), 2.5, 2.5);  // thumb
    hand.addRoundedRect(QRectF(8, 15, 19, 13), 4, 4);    // palm
    hand.setFillRule(Qt::WindingFill);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(hand.simplified());
    return image;
}

// The installer's pictures: the drum beside its first and last pages (164 x 314), and the balls
// drawn on the white band above the others (150 x 57).
QImage installerSide() {
    QImage image(164, 314, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 314);
    sky.setColorAt(0, QColor(40, 20, 70));
    sky.setColorAt(1, QColor(150, 60, 20));
    p.fillRect(image.rect(), sky);
    QImage drum(200, 156, QImage::Format_RGB32);
    drawScene(drum, false);
    p.drawImage(QRectF(0, 40, 164, 128), drum);
    const int drawn[] = {12, 5, 77, 40, 3};
    const QColor colours[] = {QColor(220, 30, 30), QColor(30, 90, 200), QColor(240, 180, 0),
                              QColor(30, 150, 60)};
    for (int i = 0; i < 5; ++i)
        drawBall(p, QPointF(28 + i * 27, 220 + (i % 2) * 30), 13, drawn[i], colours[i % 4]);
    return image;
}

QImage installerHeader() {
    QImage image(150, 57, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int drawn[] = {12, 5, 77};
    const QColor colours[] = {QColor(220, 30, 30), QColor(30, 90, 200), QColor(240, 180, 0)};
    for (int i = 0; i < 3; ++i)
        drawBall(p, QPointF(40 + i * 38, 28), 17, drawn[i], colours[i]);
    return image;
}

bool save(const QImage& image, const QString& path, const char* format, int quality = -1) {
    if (image.save(path, format, quality))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    QImage about(200, 156, QImage::Format_RGB32);
    drawScene(about, false);
    QImage info(675, 525, QImage::Format_RGB32);
    drawScene(info, true);
    const QImage icon = iconImage();

    QFile ico(out.filePath(QStringLiteral("drumo.ico")));
    const bool ok =
        save(about, out.filePath(QStringLiteral("about.jpg")), "JPG", 90) &&
        save(info, out.filePath(QStringLiteral("info.jpg")), "JPG", 90) &&
        save(handCursor(), out.filePath(QStringLiteral("hand.png")), "PNG") &&
        save(icon, out.filePath(QStringLiteral("drumo.png")), "PNG") &&
        save(installerSide(), out.filePath(QStringLiteral("installer-side.bmp")), "BMP") &&
        save(installerHeader(), out.filePath(QStringLiteral("installer-header.bmp")), "BMP") &&
        ico.open(QIODevice::WriteOnly) && ico.write(icoFile(icon)) > 0;
    return ok ? 0 : 1;
}
