// The window's pictures as the program gets them from its resources: their
// sizes as decoded, and the colour depths and transparency written in their
// headers, which decoding into 32-bit images would hide.
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QSize>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

quint16 U16(const QByteArray& data, qsizetype at) { return qFromLittleEndian<quint16>(data.constData() + at); }
quint32 U32(const QByteArray& data, qsizetype at) { return qFromLittleEndian<quint32>(data.constData() + at); }
qint32 I32(const QByteArray& data, qsizetype at) { return qFromLittleEndian<qint32>(data.constData() + at); }

}  // namespace

class ResourcesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void picturesDecodeAtTheirSizes_data();
  void picturesDecodeAtTheirSizes();
  void iconHoldsTwoSixteenColourImages();
  void iconCornersAreTransparent();
  void logoIsTwentyFourBitBitmap();
  void buttonPictureHasOneTransparentColourIn256();
  void buttonFaceShowsThroughButtonPicture();
};

void ResourcesTest::initTestCase() {
  // The resources live in a static library; nothing else here pulls them in.
  Q_INIT_RESOURCE(tonarik);
}

void ResourcesTest::picturesDecodeAtTheirSizes_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("format");
  QTest::addColumn<QList<QSize>>("sizes");
  QTest::newRow("window icon") << ":/images/tonarik.ico" << QByteArray("ico") << QList<QSize>{{32, 32}, {16, 16}};
  QTest::newRow("logo") << ":/images/logo.bmp" << QByteArray("bmp") << QList<QSize>{{80, 50}};
  QTest::newRow("button picture") << ":/images/enter.gif" << QByteArray("gif") << QList<QSize>{{50, 50}};
}

void ResourcesTest::picturesDecodeAtTheirSizes() {
  QFETCH(QString, path);
  QFETCH(QByteArray, format);
  QFETCH(QList<QSize>, sizes);

  QImageReader reader(path);
  QCOMPARE(reader.format(), format);
  QList<QSize> decoded;
  // Single-image formats count their image as none and cannot jump to it.
  const int count = qMax(1, reader.imageCount());
  for (int i = 0; i < count; ++i) {
    if (count > 1) QVERIFY(reader.jumpToImage(i));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    decoded.append(image.size());
  }
  QCOMPARE(decoded, sizes);
}

void ResourcesTest::iconHoldsTwoSixteenColourImages() {
  const QByteArray ico = ReadResource(":/images/tonarik.ico");
  QVERIFY(ico.size() >= 6 + 2 * 16);
  QCOMPARE(U16(ico, 0), quint16(0));
  QCOMPARE(U16(ico, 2), quint16(1));  // an icon, not a cursor
  QCOMPARE(U16(ico, 4), quint16(2));

  const int expectedSizes[] = {32, 16};
  for (int entry = 0; entry < 2; ++entry) {
    const qsizetype at = 6 + 16 * entry;
    const int size = expectedSizes[entry];
    QCOMPARE(int(quint8(ico[at])), size);
    QCOMPARE(int(quint8(ico[at + 1])), size);
    QCOMPARE(int(quint8(ico[at + 2])), 16);  // colours in the palette
    QCOMPARE(U16(ico, at + 6), quint16(4));  // bits per pixel

    // The image's own header decides how it is drawn.
    const quint32 length = U32(ico, at + 8);
    const quint32 offset = U32(ico, at + 12);
    QVERIFY(qsizetype(offset) + qsizetype(length) <= ico.size());
    QCOMPARE(U32(ico, offset), quint32(40));
    QCOMPARE(I32(ico, offset + 4), size);
    QCOMPARE(I32(ico, offset + 8), 2 * size);  // colour bitmap and mask
    QCOMPARE(U16(ico, offset + 14), quint16(4));
    QCOMPARE(U32(ico, offset + 16), quint32(0));  // uncompressed
  }
}

void ResourcesTest::iconCornersAreTransparent() {
  const QIcon icon(":/images/tonarik.ico");
  for (int size : {32, 16}) {
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
  }
}

void ResourcesTest::logoIsTwentyFourBitBitmap() {
  const QByteArray bmp = ReadResource(":/images/logo.bmp");
  QVERIFY(bmp.size() >= 54);
  QCOMPARE(bmp.left(2), QByteArray("BM"));
  QCOMPARE(I32(bmp, 18), 80);
  QCOMPARE(qAbs(I32(bmp, 22)), 50);
  QCOMPARE(U16(bmp, 28), quint16(24));
  QCOMPARE(U32(bmp, 30), quint32(0));  // uncompressed
  QCOMPARE(U32(bmp, 10) + 50u * 80u * 3u, quint32(bmp.size()));
}

void ResourcesTest::buttonPictureHasOneTransparentColourIn256() {
  const QByteArray gif = ReadResource(":/images/enter.gif");
  QVERIFY(gif.size() >= 13 + 768);
  QVERIFY(gif.startsWith("GIF89a"));
  QCOMPARE(U16(gif, 6), quint16(50));
  QCOMPARE(U16(gif, 8), quint16(50));
  const quint8 screen = quint8(gif[10]);
  QVERIFY(screen & 0x80);         // a global colour table...
  QCOMPARE(screen & 0x07, 0x07);  // ...of 256 entries

  // One transparent index, given in the graphic control block before the
  // picture's data.
  const qsizetype control = gif.indexOf(QByteArray("\x21\xF9\x04", 3), 13 + 768);
  QVERIFY(control > 0);
  QVERIFY(gif.indexOf(QByteArray("\x21\xF9\x04", 3), control + 1) < 0);
  QVERIFY(quint8(gif[control + 3]) & 0x01);
  const int transparent = quint8(gif[control + 6]);
  const QByteArray face("\xC0\xFF\xC0", 3);
  QCOMPARE(gif.mid(13 + 3 * transparent, 3), face);
}

void ResourcesTest::buttonFaceShowsThroughButtonPicture() {
  const QImage picture(":/images/enter.gif");
  QVERIFY(picture.hasAlphaChannel());
  QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
  QCOMPARE(qAlpha(picture.pixel(49, 49)), 0);
  QCOMPARE(qAlpha(picture.pixel(25, 25)), 255);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const int alpha = qAlpha(picture.pixel(x, y));
      QVERIFY2(alpha == 0 || alpha == 255, "the button face shows through fully or not at all");
    }
  }
}

QTEST_MAIN(ResourcesTest)
#include "resources_test.moc"
