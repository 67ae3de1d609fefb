/*
 * Holds GreyLevels to Qt's own conversion to 8-bit grey, byte for byte. The data slot supplies
 * text and random pictures in several pixel formats, sizes and colour spaces. The test slot
 * converts each one with Qt, then compares whole rows, a stretch of one row and the count of each
 * level with that result.
 */
#include "document/greylevels.h"

#include "support/testenvironment.h"
#include "support/textimage.h"

#include <QColorSpace>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QImage::Format)

class tst_GreyLevels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesQtConversion_data();
    void matchesQtConversion();

private:
    std::unique_ptr<TestEnvironment> environment;
};

namespace {

// Far more colours than the remembered ones, so that answers are replaced while reading.
QImage randomImage(int width, int height)
{
    // The fixed seed gives the same pixels on each run, so a failure can be repeated. The alpha is
    // random as well.
    QRandomGenerator random(7);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate();
    }
    return image;
}

} // namespace

void tst_GreyLevels::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_GreyLevels::matchesQtConversion_data()
{
    QTest::addColumn<QImage>("image");

    const QImage text = makeTextImage(400, 300);
    const QImage random = randomImage(300, 200);
    for (const auto &[name, format] :
         {std::pair {"RGB32", QImage::Format_RGB32},
          {"ARGB32", QImage::Format_ARGB32},
          {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
          {"Grayscale8", QImage::Format_Grayscale8},
          {"Indexed8", QImage::Format_Indexed8},
          {"RGB888", QImage::Format_RGB888},
          {"RGBA64", QImage::Format_RGBA64}}) {
        QTest::addRow("%s, text", name) << text.convertToFormat(format);
        QTest::addRow("%s, random", name) << random.convertToFormat(format);
    }
    // Tall enough to be counted by several threads, with runs of equal rows and of
    // different rows crossing the stretches the threads take.
    const QImage tallText = makeTextImage(300, 9000);
    QTest::newRow("RGB32, tall text") << tallText;
    QTest::newRow("Grayscale8, tall text") << tallText.convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("ARGB32, tall random") << randomImage(90, 5000);
    // Setting a colour space changes no pixel, only what the values mean, so these rows tell
    // whether the grading takes it into account. Working on a copy leaves the shared original
    // untagged.
    QImage wideGamut = random;
    wideGamut.setColorSpace(QColorSpace::DisplayP3);
    QTest::newRow("Display P3") << wideGamut;
    QImage linear = text;
    linear.setColorSpace(QColorSpace::SRgbLinear);
    QTest::newRow("linear sRGB") << linear;
}

void tst_GreyLevels::matchesQtConversion()
{
    QFETCH(QImage, image);
    const QImage expected = image.convertToFormat(QImage::Format_Grayscale8);
    GreyLevels grey(image);
    QCOMPARE(grey.width(), image.width());
    QCOMPARE(grey.height(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        // The row is copied at once, so the comparison does not depend on how long the returned
        // pointer stays valid. Only the image's width is compared, as scan lines may end in
        // padding.
        const QByteArray row(reinterpret_cast<const char *>(grey.levels(y, 0, image.width())),
                             image.width());
        QCOMPARE(row,
                 QByteArray(reinterpret_cast<const char *>(expected.constScanLine(y)),
                            image.width()));
    }
    // A stretch of a row reads the same as the whole row does.
    const int y = image.height() / 2;
    // Columns 37 to 86 exist in every image here, the narrowest being 90 wide.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(grey.levels(y, 37, 50)), 50),
             QByteArray(reinterpret_cast<const char *>(expected.constScanLine(y)) + 37, 50));

    // Counting on a fresh instance grades every colour there for the first time.
    GreyLevels::Counts histogram {};
    for (int row = 0; row < expected.height(); ++row) {
        for (int x = 0; x < expected.width(); ++x)
            ++histogram[expected.constScanLine(row)[x]];
    }
    QVERIFY(GreyLevels(image).countLevels() == histogram);
}

QTEST_MAIN(tst_GreyLevels)
#include "tst_greylevels.moc"
