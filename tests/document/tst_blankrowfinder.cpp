/*
 * Tests BlankRowFinder::findBlankRow(), which picks the row of a band with the most light pixels,
 * the uppermost one on a tie; a pixel is light when its red is at least 192. Bands in many pixel
 * formats are compared with LiteralRules::findBlankRow(), which gets the same band. Small bands
 * made by hand pin down ties, the threshold and empty input, and two more cover pixel data that
 * breaks its format's own rules.
 */
#include "document/blankrowfinder.h"

#include "support/literalrules.h"
#include "support/testenvironment.h"
#include "support/textimage.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

// Lets a QImage::Format be stored in a test table and fetched again.
Q_DECLARE_METATYPE(QImage::Format)

class tst_BlankRowFinder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesPixelRule_data();
    void matchesPixelRule();
    void rules_data();
    void rules();
    void premultipliedRedAboveAlpha();
    void indexBeyondColourTable();

private:
    std::unique_ptr<TestEnvironment> environment;
};

namespace {

// Rows with light pixels in differing proportions and any alpha, so that the best row
// depends on every pixel's lightness.
QImage randomImage(int width, int height, quint32 seed)
{
    // A fixed seed gives the same picture in every run, so a failure can be repeated.
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        // Each row draws its own share of light pixels, from 0 to 99 percent, so that the rows
        // differ clearly in their counts.
        const int lightShare = int(random.bounded(100));
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool light = int(random.bounded(100)) < lightShare;
            // The two ranges, 160 to 255 and 0 to 199, overlap around the threshold of 192, so
            // many pixels lie close to it on either side.
            const int red = light ? 160 + int(random.bounded(96)) : int(random.bounded(200));
            line[x] = qRgba(red, int(random.bounded(256)), int(random.bounded(256)),
                            int(random.bounded(256)));
        }
    }
    return image;
}

QImage solidImage(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

void tst_BlankRowFinder::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_BlankRowFinder::matchesPixelRule_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("textLike");

    const QList<QPair<const char *, QImage::Format>> formats = {
            {"RGB32", QImage::Format_RGB32},
            {"ARGB32", QImage::Format_ARGB32},
            {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
            {"RGBX8888", QImage::Format_RGBX8888},
            {"RGBA8888", QImage::Format_RGBA8888},
            {"RGBA8888 premultiplied", QImage::Format_RGBA8888_Premultiplied},
            {"RGB888", QImage::Format_RGB888},
            {"BGR888", QImage::Format_BGR888},
            {"Grayscale8", QImage::Format_Grayscale8},
            {"Grayscale16", QImage::Format_Grayscale16},
            {"Indexed8", QImage::Format_Indexed8},
            {"Mono", QImage::Format_Mono},
            {"MonoLSB", QImage::Format_MonoLSB},
            {"RGB16", QImage::Format_RGB16},
            {"RGB555", QImage::Format_RGB555},
            {"RGB444", QImage::Format_RGB444},
            {"ARGB8565 premultiplied", QImage::Format_ARGB8565_Premultiplied},
            {"RGBX64", QImage::Format_RGBX64},
            {"RGBA64", QImage::Format_RGBA64},
            {"RGBA64 premultiplied", QImage::Format_RGBA64_Premultiplied},
            {"RGB30", QImage::Format_RGB30},
            {"A2RGB30 premultiplied", QImage::Format_A2RGB30_Premultiplied},
            {"BGR30", QImage::Format_BGR30},
            {"Alpha8", QImage::Format_Alpha8},
            {"RGBA32FPx4", QImage::Format_RGBA32FPx4},
    };
    for (const auto &[name, format] : formats) {
        QTest::addRow("%s, random", name) << format << false;
        QTest::addRow("%s, text", name) << format << true;
    }
}

void tst_BlankRowFinder::matchesPixelRule()
{
    QFETCH(QImage::Format, format);
    QFETCH(bool, textLike);

    // The width of 97 leaves padding at the row ends in several formats: RGB888 uses 291 bytes of
    // a 292-byte line. Reading the padding as pixels could change the result.
    for (quint32 seed = 1; seed <= 4; ++seed) {
        const QImage source = textLike ? makeTextImage(300, 220, seed).copy(0, 30, 300, 90)
                                       : randomImage(97, 60, seed);
        // Conversion can change a pixel's red, so both finders get the converted band and not the
        // source.
        const QImage band = source.convertToFormat(format);
        // Makes sure that the conversion took place and the format in question is really the one
        // tested.
        QCOMPARE(band.format(), format);
        QCOMPARE(BlankRowFinder::findBlankRow(band), LiteralRules::findBlankRow(band));
    }
}

void tst_BlankRowFinder::rules_data()
{
    QTest::addColumn<QImage>("band");
    QTest::addColumn<int>("row");

    // Rows 12, 13, 14 and 20 become fully white with 50 light pixels each; the tie goes to row 12.
    QImage gap = solidImage(50, 30, qRgb(20, 20, 20));
    for (int y : {12, 13, 14, 20}) {
        for (int x = 0; x < gap.width(); ++x)
            gap.setPixel(x, y, qRgb(255, 255, 255));
    }
    QTest::newRow("first row of the uppermost gap") << gap << 12;
    QTest::newRow("all light: row 0") << solidImage(40, 20, qRgb(255, 255, 255)) << 0;
    // Red 191 is one below the threshold, so no row has a light pixel and the answer stays 0
    // despite full green and blue.
    QTest::newRow("no light pixel: row 0") << solidImage(40, 20, qRgb(191, 255, 255)) << 0;
    QTest::newRow("only red counts") << [] {
        QImage image = solidImage(10, 5, qRgb(10, 255, 255));
        // Red 192 just reaches the threshold: this one pixel gives row 4 a count of 1 against 0
        // elsewhere, though its green and blue are 0.
        image.setPixel(3, 4, qRgb(192, 0, 0));
        return image;
    }() << 4;
    QTest::newRow("empty band") << QImage() << 0;
}

void tst_BlankRowFinder::rules()
{
    QFETCH(QImage, band);
    QFETCH(int, row);
    QCOMPARE(BlankRowFinder::findBlankRow(band), row);
}

void tst_BlankRowFinder::premultipliedRedAboveAlpha()
{
    // Not valid premultiplied data, but a band can hold it; it must still read as pixel() does.
    QImage band(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 256; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(band.scanLine(y));
        // Red is the column, and 7 is odd, so each column meets all 256 alpha values and the band
        // holds every pair of red and alpha. Row 1, column 250, for example, has red 250 and alpha
        // 257 % 256 = 1.
        for (int x = 0; x < 256; ++x)
            line[x] = qRgba(x, 0, 0, (y * 7 + x) % 256);
    }
    QCOMPARE(BlankRowFinder::findBlankRow(band), LiteralRules::findBlankRow(band));
}

void tst_BlankRowFinder::indexBeyondColourTable()
{
    QImage band(20, 6, QImage::Format_Indexed8);
    // Only indexes 0 and 1 have a colour, black and white.
    band.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    band.fill(1);
    // Index 5 has no colour: pixel() reads it as black, so row 2 has fewer light pixels.
    for (int x = 0; x < 20; ++x) {
        band.scanLine(0)[x] = 5;
        band.scanLine(2)[x] = x < 10 ? 5 : 1;
    }
    // The rows hold 0, 20 and 10 light pixels, then 20 in each of the rest, so row 1 wins. If
    // index 5 were read as light, row 0 would tie and be chosen instead.
    QCOMPARE(BlankRowFinder::findBlankRow(band), 1);
}

QTEST_MAIN(tst_BlankRowFinder)
#include "tst_blankrowfinder.moc"
