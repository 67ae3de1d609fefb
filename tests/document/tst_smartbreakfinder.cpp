#include "document/blankrowfinder.h"
#include "document/smartbreakfinder.h"

#include "support/chatimage.h"
#include "support/comicimage.h"
#include "support/literalrules.h"
#include "support/testenvironment.h"
#include "support/textimage.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtMath>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(QImage::Format)

class tst_SmartBreakFinder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void breakRows_data();
    void breakRows();
    void matchesPixelRule_data();
    void matchesPixelRule();
    void chatBreaksFallBetweenMessages();
    void randomBandsMatchPixelRule_data();
    void randomBandsMatchPixelRule();

private:
    std::unique_ptr<TestEnvironment> environment;
};

namespace {

// Lines of glyph-like blotches in \a area: rows top to top + inkRows - 1 of every period hold
// ink, the others are left as they are. Every ink row of a glyph covers a different stretch.
void drawLines(QImage &image, const QRect &area, QRgb ink, int period, int inkRows,
               quint32 seed = 1)
{
    QRandomGenerator random(seed);
    for (int top = area.top(); top <= area.bottom(); top += period) {
        for (int x = area.left(); x + 12 <= area.right();) {
            const int glyph = 4 + int(random.bounded(7));
            for (int y = top; y < top + inkRows && y <= area.bottom(); ++y) {
                const int from = x + int(random.bounded(glyph / 2));
                const int to = from + 1 + int(random.bounded(glyph - (from - x)));
                for (int gx = from; gx < to; ++gx)
                    image.setPixel(gx, y, ink);
            }
            x += glyph + 2;
        }
    }
}

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void fillRows(QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            image.setPixel(x, y, colour);
    }
}

// Light text on #1e1e1e: lines at rows 0-11, 20-31, 40-51 ..., gaps between.
QImage darkTheme(int inkRows = 12)
{
    QImage image = filled(240, 100, qRgb(0x1e, 0x1e, 0x1e));
    drawLines(image, QRect(10, 0, 220, 100), qRgb(0xd4, 0xd4, 0xd4), 20, inkRows);
    return image;
}

// A green bubble over columns 40-259 on grey, down to row \a bubbleBottom, with dark lines at
// rows 4-17, 26-39, 48-61 and so on.
QImage greenBubble(int bubbleBottom)
{
    QImage image = filled(300, 100, qRgb(237, 237, 237));
    fillRows(image, QRect(QPoint(40, 0), QPoint(259, bubbleBottom)), qRgb(149, 236, 105));
    drawLines(image, QRect(QPoint(60, 4), QPoint(240, bubbleBottom - 10)), qRgb(25, 25, 25), 22,
              14);
    return image;
}

// Pale diagonal hatching in a panel of rows 0-69 and 86-99, a white gutter between them and
// white side margins: every pixel is light.
QImage hatchedPanel()
{
    QImage image = filled(200, 100, qRgb(255, 255, 255));
    for (int y = 0; y < 100; ++y) {
        if (y >= 70 && y <= 85)
            continue;
        for (int x = 10; x < 190; ++x)
            image.setPixel(x, y, (x + y) % 6 == 0 ? qRgb(200, 185, 160) : qRgb(250, 240, 225));
    }
    return image;
}

// Dark text lines on white, crossed over the whole band by a grey frame line in column 5 and
// a scroll-bar track in columns 188-199: no row is of one colour.
QImage framedText()
{
    QImage image = filled(200, 100, qRgb(255, 255, 255));
    drawLines(image, QRect(15, 0, 165, 100), qRgb(30, 30, 30), 20, 12);
    fillRows(image, QRect(5, 0, 1, 100), qRgb(128, 128, 128));
    fillRows(image, QRect(188, 0, 12, 100), qRgb(205, 205, 205));
    return image;
}

// A bordered code box over the whole band with a grey line-number gutter: the gaps between
// lines hold the gutter's grey beside the code's white, so no row is quiet.
QImage codeBox()
{
    QImage image = filled(220, 100, qRgb(255, 255, 255));
    fillRows(image, QRect(10, 0, 200, 100), qRgb(150, 150, 150));
    fillRows(image, QRect(11, 0, 30, 100), qRgb(205, 205, 205));
    fillRows(image, QRect(41, 0, 168, 100), qRgb(250, 250, 250));
    drawLines(image, QRect(14, 0, 23, 100), qRgb(100, 100, 100), 20, 12, 2);
    drawLines(image, QRect(45, 0, 160, 100), qRgb(40, 40, 40), 20, 12, 3);
    return image;
}

// A smooth grey wave that slides sideways by 8 columns a row, except by 3 columns into and
// out of row 40: no row is quiet or like its neighbours, and row 40 is the calmest.
QImage slidingWave()
{
    QImage image(100, 60, QImage::Format_RGB32);
    int shift = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            const int level = 128 + qRound(100 * std::sin(2 * M_PI * (x + shift) / 50));
            image.setPixel(x, y, qRgb(level, level, level));
        }
        shift += (y == 39 || y == 40) ? 3 : 8;
    }
    return image;
}

// Rows of black and white pixels in turn, starting with \a firstWhite: every row spans all
// levels, and every row differs from the one below in every pixel.
void fillCheckered(QImage &image, int y, bool firstWhite)
{
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, (x % 2 == 0) == firstWhite ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
}

// Checkered rows, but for row 3, whose pixels are 100 and 100 + nearSpan in turn, and row 8,
// whose pixels are 100 and 100 + farSpan in turn.
QImage twoCalmRows(int nearSpan, int farSpan)
{
    QImage image(23, 12, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        fillCheckered(image, y, true);
    for (const auto &[y, span] : {std::pair {3, nearSpan}, std::pair {8, farSpan}}) {
        for (int x = 0; x < image.width(); ++x) {
            const int level = x % 2 == 0 ? 100 : 100 + span;
            image.setPixel(x, y, qRgb(level, level, level));
        }
    }
    return image;
}

// Checkered rows that alternate their phase: no row is quiet or like its neighbours, and
// every row is as calm as every other.
QImage alternatingCheckers()
{
    QImage image(23, 12, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        fillCheckered(image, y, y % 2 == 0);
    return image;
}

QImage viaJpeg(const QImage &image, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QImage::fromData(buffer.data(), "JPEG");
}

// A level of a channel: \a base moved by \a offset, kept within 0-255.
int level(int base, int offset)
{
    return std::clamp(base + offset, 0, 255);
}

/**
 * A small band of \a width drawn from a few colours near one base colour, whose channels lie
 * just within or just beyond the tolerance or the background's levels of each other. Its rows
 * repeat a few patterns, some of them of one colour, with a stray pixel here and there, most often
 * in the last columns; some columns keep one colour down the band. One band in four is busy
 * throughout, which leaves the choice to the rows' likeness to their neighbours or to their calm.
 * Every kind of row the rule tells apart turns up, and ties between rows as near and as calm.
 */
QImage randomBand(QRandomGenerator &random, int width)
{
    static const int offsets[] = {0, 1, 8, 9, -8, -9, 31, 32, 33, -32, -33, 40, -40};
    const auto offset = [&] { return offsets[random.bounded(int(std::size(offsets)))]; };
    const int height = 1 + int(random.bounded(24));
    const int base[3] = {int(random.bounded(256)), int(random.bounded(256)),
                         int(random.bounded(256))};
    std::vector<QRgb> palette(size_t(2 + random.bounded(4)));
    for (QRgb &colour : palette)
        colour = qRgb(level(base[0], offset()), level(base[1], offset()), level(base[2], offset()));
    const auto anyColour = [&] { return palette[random.bounded(int(palette.size()))]; };
    const bool busy = random.bounded(4) == 0;

    std::vector<std::vector<QRgb>> patterns(size_t(1 + random.bounded(4)));
    for (std::vector<QRgb> &pattern : patterns) {
        const bool oneColour = !busy && random.bounded(3) == 0;
        pattern.assign(size_t(width), anyColour());
        for (int x = 1; x < width && !oneColour; ++x)
            pattern[size_t(x)] = random.bounded(3) == 0 ? pattern[size_t(x - 1)] : anyColour();
    }
    // The colour a column keeps down the band, or 0 (no opaque colour) where it has none.
    std::vector<QRgb> still(size_t(width), 0);
    if (!busy && random.bounded(2) == 0) {
        for (QRgb &colour : still)
            colour = random.bounded(4) == 0 ? anyColour() : 0;
    }

    const bool withAlpha = random.bounded(4) == 0;
    QImage band(width, height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    size_t pattern = 0;
    for (int y = 0; y < height; ++y) {
        if (random.bounded(2) == 0)
            pattern = random.bounded(int(patterns.size()));
        std::vector<QRgb> row = patterns[pattern];
        if (random.bounded(busy ? 2 : 3) == 0) {
            // Within the last 4 or 16 pixels, which the rule reads apart from the others.
            const int reach = std::min(width, std::array {4, 16, width}[random.bounded(3)]);
            row[size_t(width - 1 - int(random.bounded(reach)))] = anyColour();
        }
        QRgb *pixels = reinterpret_cast<QRgb *>(band.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb colour = still[size_t(x)] ? still[size_t(x)] : row[size_t(x)];
            // The rule ignores alpha: random alpha must not change a choice.
            pixels[x] = withAlpha ? (colour & 0x00ffffff) | (random.generate() << 24) : colour;
        }
    }
    return band;
}

} // namespace

void tst_SmartBreakFinder::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_SmartBreakFinder::breakRows_data()
{
    QTest::addColumn<QImage>("band");
    QTest::addColumn<double>("nominal");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("lightRow");

    // The light-row rule's row beside each, to show what the smart rule mends: on dark themes
    // it picks a line of text.
    QTest::newRow("dark theme: nearest gap above") << darkTheme() << 45.0 << 39 << 44;
    QTest::newRow("dark theme: nearest gap below") << darkTheme() << 47.0 << 52 << 44;
    QTest::newRow("green bubble: the grey gap below it") << greenBubble(71) << 55.0 << 72 << 72;
    QTest::newRow("green bubble filling the band") << greenBubble(99) << 55.0 << 62 << 0;
    QTest::newRow("light hatched panel, white gutter") << hatchedPanel() << 50.0 << 70 << 0;
    QTest::newRow("frame line and scroll bar") << framedText() << 45.0 << 39 << 12;
    QTest::newRow("code box: line like its neighbours") << codeBox() << 45.0 << 38 << 12;
    QTest::newRow("sliding wave: calmest row") << slidingWave() << 20.0 << 40 << 0;
    QTest::newRow("a tie goes to the upper row") << darkTheme() << 45.5 << 39 << 44;
    QTest::newRow("33 levels apart are two colours") << twoCalmRows(33, 32) << 3.0 << 8 << 0;
    QTest::newRow("32 levels apart are one colour") << twoCalmRows(32, 32) << 3.0 << 3 << 0;
    QTest::newRow("9 levels apart are no background") << twoCalmRows(9, 8) << 3.0 << 8 << 0;
    QTest::newRow("8 levels apart are background") << twoCalmRows(8, 8) << 3.0 << 3 << 0;
    QTest::newRow("as calm: the nearest row") << alternatingCheckers() << 6.0 << 6 << 0;
    QTest::newRow("nominal beyond the band") << darkTheme() << 140.0 << 99 << 44;
    QTest::newRow("one row") << filled(30, 1, qRgb(9, 9, 9)) << 0.5 << 0 << 0;
    QTest::newRow("empty band") << QImage() << 10.0 << 0 << 0;

    // Gaps at rows 50-59 share their 8-row JPEG blocks with the lines beside them: at quality
    // 90 their ringing stays within the tolerance but not within the background's levels, at
    // 75 it goes beyond both. Rows 32-39 fill a block of their own and stay clean, and the
    // last of them is taken.
    const QImage text = darkTheme(10);
    QTest::newRow("text, RGB32") << text << 46.0 << 50 << 83;
    QTest::newRow("text, grey") << text.convertToFormat(QImage::Format_Grayscale8) << 46.0 << 50
                                << 83;
    QTest::newRow("text, JPEG 90") << viaJpeg(text, 90) << 46.0 << 39 << 83;
    QTest::newRow("text, JPEG 75") << viaJpeg(text, 75) << 46.0 << 39 << 83;
    // No row reaches the grey edges: the gaps inside the bubble, ringing and all, are quiet.
    QTest::newRow("green bubble filling the band, JPEG 90")
            << viaJpeg(greenBubble(99), 90) << 55.0 << 46 << 13;
}

void tst_SmartBreakFinder::breakRows()
{
    QFETCH(QImage, band);
    QFETCH(double, nominal);
    QFETCH(int, row);
    QFETCH(int, lightRow);
    QCOMPARE(SmartBreakFinder::findBreakRow(band, nominal), row);
    QCOMPARE(LiteralRules::findSmartRow(band, nominal), row);
    QCOMPARE(BlankRowFinder::findBlankRow(band), lightRow);
}

void tst_SmartBreakFinder::matchesPixelRule_data()
{
    QTest::addColumn<QImage>("band");

    const QList<QPair<const char *, QImage::Format>> formats = {
            {"RGB32", QImage::Format_RGB32},
            {"ARGB32", QImage::Format_ARGB32},
            {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
            {"RGB888", QImage::Format_RGB888},
            {"RGBA8888", QImage::Format_RGBA8888},
            {"Grayscale8", QImage::Format_Grayscale8},
            {"Grayscale16", QImage::Format_Grayscale16},
            {"Indexed8", QImage::Format_Indexed8},
            {"RGBX64", QImage::Format_RGBX64},
            {"RGB16", QImage::Format_RGB16},
    };
    const QList<QPair<const char *, QImage>> bands = {
            {"screenshot", makeTextImage(300, 400, 3).copy(0, 100, 300, 131)},
            {"chat", makeChatImage(300, 600, 2).copy(0, 200, 300, 157)},
            {"comic", makeComicImage(200, 900, 4).copy(0, 300, 200, 170)},
            {"frame line", framedText()},
            {"code box", codeBox()},
            {"green bubble", greenBubble(71)},
    };
    for (const auto &[bandName, band] : bands) {
        for (const auto &[formatName, format] : formats)
            QTest::addRow("%s, %s", bandName, formatName) << band.convertToFormat(format);
    }
}

void tst_SmartBreakFinder::matchesPixelRule()
{
    QFETCH(QImage, band);
    for (const double nominal :
         {0.0, band.height() / 3.0, band.height() / 2.0 + 0.25, band.height() - 1.0}) {
        QCOMPARE(SmartBreakFinder::findBreakRow(band, nominal),
                 LiteralRules::findSmartRow(band, nominal));
    }
}

void tst_SmartBreakFinder::chatBreaksFallBetweenMessages()
{
    // White bubbles lie within the tolerance of the light grey around them, so the rows between
    // two lines inside one are as quiet as the gaps between messages: taking the nearest quiet
    // row put 5 of these 19 breaks inside a white bubble.
    const QImage chat = makeChatImage(540, 15000);
    const int page = 771;
    const double band = 0.3 * page;
    for (int top = page; top < chat.height(); top += page) {
        const QImage rows =
                chat.copy(QRectF(0, top - band / 2, chat.width(), band).toAlignedRect());
        const int row = SmartBreakFinder::findBreakRow(rows, band / 2);
        const QRgb *pixels = reinterpret_cast<const QRgb *>(rows.constScanLine(row));
        QVERIFY2(std::all_of(pixels, pixels + rows.width(),
                             [](QRgb pixel) { return pixel == chatBackground; }),
                 qPrintable(QStringLiteral("break at %1 on row %2").arg(top).arg(row)));
        QCOMPARE(LiteralRules::findSmartRow(rows, band / 2), row);
    }
}

void tst_SmartBreakFinder::randomBandsMatchPixelRule_data()
{
    QTest::addColumn<int>("width");
    // Every width up to 70 pixels: every remainder of the blocks of 4 and 16 pixels the rule
    // reads at once, on one block and on several.
    for (int width = 1; width <= 70; ++width)
        QTest::addRow("%d wide", width) << width;
}

void tst_SmartBreakFinder::randomBandsMatchPixelRule()
{
    QFETCH(int, width);
    QRandomGenerator random {quint32(width)};
    for (int i = 0; i < 60; ++i) {
        const QImage band = randomBand(random, width);
        // Whole and half rows (ties between the rows above and below) and rows beyond the band.
        const double nominal = random.bounded(2) == 0
                ? (int(random.bounded(2 * band.height() + 8)) - 4) / 2.0
                : random.generateDouble() * band.height();
        const int row = SmartBreakFinder::findBreakRow(band, nominal);
        const int literalRow = LiteralRules::findSmartRow(band, nominal);
        QVERIFY2(row == literalRow,
                 qPrintable(QStringLiteral("band %1 (%2 rows), nominal %3: row %4, not %5")
                                    .arg(i)
                                    .arg(band.height())
                                    .arg(nominal)
                                    .arg(row)
                                    .arg(literalRow)));
    }
}

QTEST_MAIN(tst_SmartBreakFinder)
#include "tst_smartbreakfinder.moc"
