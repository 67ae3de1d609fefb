/*
 * Checks the threshold and the content rectangle that BorderTrimmer finds, against fixed answers
 * and against LiteralRules, a second implementation of the scan. The data slots build histograms
 * and images, and Qt Test runs the slot of the same name once for each row they add. Small drawn
 * pictures have rectangles worked out by hand, so a mistake shared by both implementations would
 * still show. Generated text pages in several pixel formats have no written answer, and there the
 * two results need only agree.
 */
#include "document/bordertrimmer.h"

#include "support/literalrules.h"
#include "support/testenvironment.h"
#include "support/textimage.h"

#include <QPainter>
#include <QtTest>

#include <memory>

// Lets a histogram travel as a test data column, which stores its values by meta type.
Q_DECLARE_METATYPE(BorderTrimmer::Histogram)
Q_DECLARE_METATYPE(QImage::Format)

class tst_BorderTrimmer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void otsuThreshold_data();
    void otsuThreshold();
    void contentRect_data();
    void contentRect();
    void matchesLiteralScan_data();
    void matchesLiteralScan();

private:
    std::unique_ptr<TestEnvironment> environment;
};

namespace {

// Levels not named stay at zero, and a level named twice keeps the later count. Levels are used as
// indexes as they stand, so a negative one would wrap to a huge index.
BorderTrimmer::Histogram histogramOf(std::initializer_list<std::pair<int, qint64>> counts)
{
    BorderTrimmer::Histogram histogram {};
    for (const auto &[level, count] : counts)
        histogram[size_t(level)] = count;
    return histogram;
}

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void darken(QImage &image, const QRect &area, QRgb colour = qRgb(0, 0, 0))
{
    QPainter painter(&image);
    painter.fillRect(area, QColor(colour));
}

// Black text blocks inside 50-pixel white borders.
QImage borderedText()
{
    QImage image = whiteImage(600, 802);
    // The loop draws 24 bars, the last on rows 740 to 751, so 50 white rows remain below it and
    // the content is 702 rows high.
    for (int y = 50; y < 750; y += 30)
        darken(image, QRect(50, y, 500, 12));
    return image;
}

} // namespace

void tst_BorderTrimmer::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_BorderTrimmer::otsuThreshold_data()
{
    QTest::addColumn<BorderTrimmer::Histogram>("histogram");
    QTest::addColumn<int>("threshold");

    // With fewer than two levels in use no split has pixels on both sides, and 200 is expected
    // instead.
    QTest::newRow("empty") << BorderTrimmer::Histogram {} << 200;
    QTest::newRow("one level") << histogramOf({{255, 1000}}) << 200;
    // The threshold is the highest level of the dark side. Splits at 10 to 239 all part these
    // pixels alike, and the lowest of them is expected.
    QTest::newRow("two levels") << histogramOf({{10, 5}, {240, 95}}) << 10;
    // Splitting after 100 gives weights 20 and 80 with means 50 and 200: 20 * 80 * 150 * 150 is 36
    // million. Splitting after 0 gives about 32 million, so 100 wins.
    QTest::newRow("three levels") << histogramOf({{0, 10}, {100, 10}, {200, 80}}) << 100;
    QTest::newRow("four levels") << histogramOf({{0, 1}, {1, 1}, {3, 1}, {4, 1}}) << 1;
    QTest::newRow("leading empty levels") << histogramOf({{50, 3}, {60, 3}}) << 50;
}

void tst_BorderTrimmer::otsuThreshold()
{
    QFETCH(BorderTrimmer::Histogram, histogram);
    QFETCH(int, threshold);
    QCOMPARE(BorderTrimmer::otsuThreshold(histogram), threshold);
}

void tst_BorderTrimmer::contentRect_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("content");

    QTest::newRow("50-pixel borders") << borderedText() << QRect(50, 50, 500, 702);
    QTest::newRow("all white") << whiteImage(300, 200) << QRect();

    // A mark one row high or one column wide, alone on the page, gives the same null rectangle as
    // a blank page.
    QImage rule = whiteImage(300, 200);
    darken(rule, QRect(20, 100, 260, 1));
    QTest::newRow("single rule") << rule << QRect();

    QImage column = whiteImage(300, 200);
    darken(column, QRect(100, 10, 1, 150));
    QTest::newRow("single column") << column << QRect();

    QImage dark(400, 300, QImage::Format_RGB32);
    dark.fill(qRgb(20, 20, 30));
    for (int y = 20; y < 280; y += 20)
        darken(dark, QRect(30, y, 340, 8), qRgb(240, 240, 240));
    // The dark ground counts as content up to the edges, so nothing is trimmed.
    QTest::newRow("light text on dark") << dark << dark.rect();

    // At 1080 pixels a row needs 3 dark pixels; 1 or 2 specks leave it blank.
    QImage specks = whiteImage(1080, 400);
    darken(specks, QRect(100, 100, 880, 200));
    for (int x : {5, 600})
        specks.setPixel(x, 20, qRgb(0, 0, 0));
    specks.setPixel(7, 40, qRgb(0, 0, 0));
    for (int x : {3, 500, 1070})
        specks.setPixel(x, 360, qRgb(0, 0, 0));
    // Row 360 with its three specks ends the content: 360 - 100 + 1 = 261 rows. The specks widen
    // nothing sideways, as no column outside the block holds more than one dark pixel.
    QTest::newRow("specks: 2 blank, 3 content") << specks << QRect(100, 100, 880, 261);

    // Every row crossing the rule has a single dark pixel of it, yet the column is content
    // (while those rows stay blank).
    QImage leftRule = borderedText();
    darken(leftRule, QRect(10, 20, 1, 700));
    QTest::newRow("rule in the left margin") << leftRule << QRect(10, 50, 540, 702);
}

void tst_BorderTrimmer::contentRect()
{
    QFETCH(QImage, image);
    QFETCH(QRect, content);
    QCOMPARE(BorderTrimmer::contentRect(image), content);
    QCOMPARE(LiteralRules::contentRect(image), content);
}

void tst_BorderTrimmer::matchesLiteralScan_data()
{
    QTest::addColumn<QImage>("image");

    const QList<QPair<const char *, QImage::Format>> formats = {
            {"RGB32", QImage::Format_RGB32},
            {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
            {"Grayscale8", QImage::Format_Grayscale8},
            {"Indexed8", QImage::Format_Indexed8},
            {"RGB888", QImage::Format_RGB888},
            {"RGBA64", QImage::Format_RGBA64},
    };
    for (const auto &[name, format] : formats) {
        // The crop stays inside the page: for seed 3 it spans x = 27 to 1176 of 1211 columns and y
        // = 39 to 2338 of 2400 rows, so no filler pixels from outside get in.
        for (quint32 seed = 1; seed <= 3; ++seed) {
            // Uneven borders and a page tall enough for a column tolerance of 2.
            const QImage text =
                    makeTextImage(1100 + int(seed) * 37, 2400, seed)
                            .copy(int(seed) * 9, int(seed) * 13, 1000 + int(seed) * 50, 2300);
            QTest::addRow("%s, page %u", name, seed) << text.convertToFormat(format);
        }
    }
    QImage translucent = makeTextImage(500, 600).convertToFormat(QImage::Format_ARGB32);
    // The alpha varies along rows and columns while the colour bits stay: pixel (100, 10) gets 310
    // % 256 = 54.
    for (int y = 0; y < translucent.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(translucent.scanLine(y));
        for (int x = 0; x < translucent.width(); ++x)
            line[x] = (line[x] & 0x00ffffff) | (quint32((x * 3 + y) % 256) << 24);
    }
    QTest::newRow("partial alpha") << translucent;
    QTest::newRow("partial alpha, premultiplied")
            << translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void tst_BorderTrimmer::matchesLiteralScan()
{
    QFETCH(QImage, image);
    QCOMPARE(BorderTrimmer::contentRect(image), LiteralRules::contentRect(image));
}

QTEST_MAIN(tst_BorderTrimmer)
#include "tst_bordertrimmer.moc"
