/*
 * Checks that ImageRegion::shared yields the same pixels as QImage::copy on the clipped rectangle,
 * and that it points into the source buffer exactly where a case expects sharing. equalsCopy_data
 * supplies formats and rectangles; equalsCopy tells shared from copied by the address of the first
 * pixel. outlivesTheImage covers ownership: a write stays private, and a part outlives its image.
 */
#include "document/imageregion.h"

#include "support/testenvironment.h"
#include "support/textimage.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QImage::Format)

class tst_ImageRegion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void equalsCopy_data();
    void equalsCopy();
    void outlivesTheImage();

private:
    std::unique_ptr<TestEnvironment> environment;
};

void tst_ImageRegion::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_ImageRegion::equalsCopy_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("sharesPixels");

    const QRect inside(10, 30, 200, 150);
    QTest::newRow("RGB32") << QImage::Format_RGB32 << inside << true;
    QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied << inside << true;
    // Moved right by one, the part starts at x = 11, byte 33 of its row, which is not a multiple
    // of 4.
    QTest::newRow("RGB888, unaligned") << QImage::Format_RGB888 << inside.translated(1, 0) << false;
    QTest::newRow("Indexed8") << QImage::Format_Indexed8 << QRect(12, 30, 200, 150) << true;
    // At one bit per pixel, x = 10 falls inside a byte, where no pointer can start.
    QTest::newRow("Mono") << QImage::Format_Mono << inside << false;
    // Clipped to the 400 x 300 image, this leaves 100 x 50 pixels.
    QTest::newRow("reaching past the image")
            << QImage::Format_RGB32 << QRect(300, 250, 500, 500) << true;
}

void tst_ImageRegion::equalsCopy()
{
    QFETCH(QImage::Format, format);
    QFETCH(QRect, rect);
    QFETCH(bool, sharesPixels);
    const QImage image = makeTextImage(400, 300).convertToFormat(format);

    const QImage region = ImageRegion::shared(image, rect);
    QCOMPARE(region, image.copy(rect & image.rect()));
    QCOMPARE(region.format(), image.format());
    const uchar *first = image.constScanLine(region.isNull() ? 0 : (rect & image.rect()).y());
    const bool inside = region.constBits() >= first
            && region.constBits() < image.constBits() + image.sizeInBytes();
    QCOMPARE(inside, sharesPixels);
}

void tst_ImageRegion::outlivesTheImage()
{
    auto image = std::make_unique<QImage>(makeTextImage(300, 200));
    const QImage original = image->copy();
    QImage region = ImageRegion::shared(*image, QRect(20, 20, 100, 100));

    // Writing to the part detaches it: the image it reads is never changed through it.
    region.setPixel(0, 0, qRgb(1, 2, 3));
    QCOMPARE(*image, original);

    const QImage part = ImageRegion::shared(*image, QRect(20, 20, 100, 100));
    // The first part got pixels of its own when written to, so the second alone is tested here.
    image.reset();
    QCOMPARE(part, original.copy(20, 20, 100, 100));
}

QTEST_MAIN(tst_ImageRegion)
#include "tst_imageregion.moc"
