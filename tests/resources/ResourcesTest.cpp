/*
 * Checks the pictures built into the program under `:/`: each must decode in its expected format
 * and size, the icon must be stored with 16 colours, and the cursor must be clear in a corner but
 * not at the fingertip. The icon's bytes are read raw, because a decoded image need not tell how
 * its file stored the colours.
 */
#include <QFile>
#include <QImageReader>
#include <QtTest>

class ResourcesTest : public QObject {
    Q_OBJECT
private slots:
    void picturesDecodeAtTheirSizes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("about picture") << ":/about.jpg" << QByteArray("jpeg") << QSize(200, 156);
        QTest::newRow("further picture") << ":/info.jpg" << QByteArray("jpeg") << QSize(675, 525);
        QTest::newRow("cursor") << ":/hand.png" << QByteArray("png") << QSize(32, 32);
        QTest::newRow("icon") << ":/drumo.ico" << QByteArray("ico") << QSize(32, 32);
    }
    void picturesDecodeAtTheirSizes() {
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), size);
    }

    void theIconHasSixteenColours() {
        QFile ico(QStringLiteral(":/drumo.ico"));
        QVERIFY(ico.open(QIODevice::ReadOnly));
        const QByteArray bytes = ico.readAll();
        // Directory entry: colour count at byte 8, bits per pixel at 12; bitmap header at 22.
        QCOMPARE(quint8(bytes[8]), quint8(16));
        QCOMPARE(quint8(bytes[12]), quint8(4));
        // The bitmap header follows the 6-byte file header and one 16-byte directory entry, 6 + 16
        // = 22. Its bit count is 14 bytes in, and 4 bits give 16 colours.
        QCOMPARE(quint8(bytes[22 + 14]), quint8(4));
    }

    void theCursorHasAShapeAndClearSurroundings() {
        const QImage hand(QStringLiteral(":/hand.png"));
        QCOMPARE(qAlpha(hand.pixel(0, 31)), 0);
        QVERIFY(qAlpha(hand.pixel(12, 2)) > 0); // the fingertip, just under the hot spot
    }
};

QTEST_MAIN(ResourcesTest)
#include "ResourcesTest.moc"
