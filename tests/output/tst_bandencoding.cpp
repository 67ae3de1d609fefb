/*
 * Checks the encoding of image bands at three depths: the judgement whether a band is
 * flat-coloured, the bytes that encode() writes, and the images that end up in an exported PDF.
 * Synthetic pages of text, chat and comic art go in, and the results are decoded again and
 * compared pixel by pixel with what went in. Lossless storage has to come back with a difference
 * of 0, while JPEG may differ by less than 64 per channel. Whole PDFs are written to a temporary
 * folder and read back through poppler, both as embedded images and as rendered pages.
 */
#include "output/bandencoding.h"

#include "document/document.h"
#include "document/pageitem.h"
#include "document/previewitem.h"
#include "output/encodedbanddrawer.h"
#include "output/pdfbandprinter.h"
#include "output/pdfexporter.h"
#include "output/sheetprinter.h"
#include "popplerpdf.h"
#include "support/chatimage.h"
#include "support/comicimage.h"
#include "support/testenvironment.h"
#include "support/textimage.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QRandomGenerator>
#include <QtEndian>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

class tst_BandEncoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void isFlatColoured_data();
    void isFlatColoured();
    void exportKeepsEveryBandAtFullResolution_data();
    void exportKeepsEveryBandAtFullResolution();
    void drawsTheBandsPixels_data();
    void drawsTheBandsPixels();
    void encode_data();
    void encode();

private:
    // Created once in initTestCase(), before the first test, and kept until the test object itself
    // is destroyed.
    std::unique_ptr<TestEnvironment> environment;
};

namespace {

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    // The -1 fails both kinds of check: it is not 0 for lossless bands, and JPEG checks ask for a
    // difference of at least 0. A null image from a failed decode ends here too.
    if (a.size() != b.size())
        return -1;
    // A common format of one QRgb per pixel lets the loop compare images that arrive as RGB888,
    // greyscale or anything else; alpha takes no part.
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])),
                                std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x]))});
        }
    }
    return largest;
}

/** Stripes of 20 rows, alternately dark and light, as flat as a screenshot. */
QImage stripedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Rows 0 to 19 are light and 20 to 39 dark. A band cut at row 50 therefore starts inside a
        // light stripe, with 10 light rows before the first dark one at row 60.
        const QRgb colour = (y / 20) % 2 ? qRgb(30, 40, 120) : qRgb(250, 240, 200);
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), width, colour);
    }
    return image;
}

/**
 * The rows of page render \a actual that differ from \a expected, leaving out the rows where
 * \a expected blends two colours: poppler blends the row where a colour changes a little
 * differently for one large image than for several small ones.
 */
QList<int> rowsThatDiffer(const QImage &actual, const QImage &expected)
{
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    QList<int> rows;
    for (int y = 0; y < std::min(a.height(), e.height()); ++y) {
        // The three colours are the white paper and the two of stripedImage(); they must change
        // together, or every striped row would count as blended and be skipped.
        const QRgb *expectedRow = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        const bool blended = std::any_of(expectedRow, expectedRow + e.width(), [](QRgb pixel) {
            return pixel != qRgb(255, 255, 255) && pixel != qRgb(30, 40, 120)
                    && pixel != qRgb(250, 240, 200);
        });
        if (!blended && std::memcmp(a.constScanLine(y), expectedRow, size_t(e.bytesPerLine())))
            rows.append(y);
    }
    // The loop covers just the rows both images have, so a size mismatch adds -1. An empty list
    // thus means equal sizes as well as equal rows.
    if (a.size() != e.size())
        rows.append(-1);
    return rows;
}

} // namespace

void tst_BandEncoding::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_BandEncoding::isFlatColoured_data()
{
    QTest::addColumn<QImage>("band");
    QTest::addColumn<bool>("flat");

    QImage white(700, 1000, QImage::Format_RGB32);
    white.fill(Qt::white);
    QTest::newRow("text") << makeTextImage(1080, 1542) << true;
    QTest::newRow("chat") << makeChatImage(1080, 1542) << true;
    QTest::newRow("blank page") << white << true;
    // Greyscale has one byte per pixel and the 24-bit comic below three, so the judgement is also
    // tried on bands that are not 32 bits deep.
    QTest::newRow("grey text") << makeTextImage(700, 1000).convertToFormat(
            QImage::Format_Grayscale8)
                               << true;
    QTest::newRow("comic") << makeComicImage(800, 1142) << false;
    QTest::newRow("comic, 24-bit")
            << makeComicImage(800, 1142).convertToFormat(QImage::Format_RGB888) << false;
}

void tst_BandEncoding::isFlatColoured()
{
    QFETCH(QImage, band);
    QFETCH(bool, flat);
    QCOMPARE(BandEncoding::isFlatColoured(band), flat);
}

void tst_BandEncoding::exportKeepsEveryBandAtFullResolution_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("encoding");

    QTest::newRow("screenshot") << makeTextImage(700, 1000) << QStringLiteral("image");
    QTest::newRow("chat") << makeChatImage(700, 1000) << QStringLiteral("image");
    QTest::newRow("photograph") << makeComicImage(700, 1000) << QStringLiteral("jpeg");
}

void tst_BandEncoding::exportKeepsEveryBandAtFullResolution()
{
    QFETCH(QImage, image);
    QFETCH(QString, encoding);
    Document document;
    QGraphicsScene sheets;
    QGraphicsScene pages;
    // Each scene takes ownership of the item added to it. The document is declared first and so
    // destroyed last, after both scenes and their items.
    auto *page = new PageItem(QPixmap::fromImage(image), image.rect(), &document);
    pages.addItem(page);
    sheets.addItem(new PreviewItem(page, 1));

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("band.pdf"));
    bool deferred = false;
    const PdfExporter exporter([&sheets, &deferred](QPainter &painter, PdfBandPrinter &printer) {
        SheetPrinter(&sheets).print(painter, printer, SheetPrinter::Progress(),
                                    EncodedBandDrawer(&printer));
        // The printer is at hand only inside this callback, so its state is copied out here and
        // checked once the file is written.
        deferred = printer.hasDeferredBands();
        return true;
    });
    QVERIFY(exporter.write(path));
    // The band went to the printer's workers rather than to Qt's encoder.
    QVERIFY(deferred);

    const PopplerPdf pdf(path);
    // Comparing with a list of one entry also proves that the band was embedded as a single image.
    QCOMPARE(pdf.imageEncodings(), QStringList {encoding});
    const QList<QImage> images = pdf.images();
    QCOMPARE(images.size(), 1);
    const int difference = largestDifference(images.first(), image);
    if (encoding == QLatin1String("image"))
        QCOMPARE(difference, 0);
    else
        QVERIFY2(difference >= 0 && difference < 64, qPrintable(QString::number(difference)));
}

void tst_BandEncoding::drawsTheBandsPixels_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<qint64>("stripLimit");
    QTest::addColumn<QList<int>>("stripRows");

    // The band is rows 50 to 449 of a 300-pixel-wide striped image.
    QTest::newRow("screen") << false << BandEncoding::stripPixels << QList<int> {};
    // 300 * 64 pixels would cut the band into strips on a PDF; on screen the same limit must
    // change nothing.
    QTest::newRow("screen, never in strips") << false << qint64(300 * 64) << QList<int> {};
    QTest::newRow("PDF, flat band stored losslessly")
            << true << BandEncoding::stripPixels << QList<int> {400};
    // A limit of 19200 pixels holds 64 rows of 300, so 400 rows make six strips of 64 and a last
    // one of 16.
    QTest::newRow("PDF, giant band in strips")
            << true << qint64(300 * 64) << QList<int> {64, 64, 64, 64, 64, 64, 16};
    // The limit is one pixel short of a row. A strip still gets one whole row, which gives 400
    // strips rather than none.
    QTest::newRow("PDF, strips of one row") << true << qint64(299) << QList<int>(400, 1);
}

void tst_BandEncoding::drawsTheBandsPixels()
{
    QFETCH(bool, pdf);
    QFETCH(qint64, stripLimit);
    QFETCH(QList<int>, stripRows);

    const QImage image = stripedImage(300, 500);
    const QPixmap pixmap = QPixmap::fromImage(image);
    const QRect source(0, 50, 300, 400);
    // Screen and PDF go through the same drawer; a null printer is what marks the screen case.
    const auto draw = [&](QPainter &painter, const QRectF &target, qint64 limit,
                          PdfBandPrinter *printer) {
        EncodedBandDrawer(printer, limit).drawBand(&painter, target, image, source);
    };

    if (!pdf) {
        // On screen the band is drawn exactly as drawPixmap() draws it.
        const QRectF target(3.5, 7.25, 150, 200);
        QImage expected(200, 250, QImage::Format_RGB32);
        expected.fill(Qt::white);
        // Copied while the image is still blank, so that both drawings start from the same white
        // background.
        QImage drawn = expected;
        {
            QPainter painter(&expected);
            painter.drawPixmap(target, pixmap, source);
        }
        {
            QPainter painter(&drawn);
            draw(painter, target, stripLimit, nullptr);
            // The drawer must not leave this hint switched on in a painter it was lent.
            QVERIFY(!painter.testRenderHint(QPainter::LosslessImageRendering));
        }
        QCOMPARE(drawn, expected);
        return;
    }

    // On a PDF each strip is an image of its own at the band's own pixels, and together
    // they show the band in the place where it would be drawn in one piece.
    const QTemporaryDir dir;
    // Writes the band alone to a PDF and returns its path, or an empty text when the export fails.
    // The fractional target keeps strip edges off whole coordinates, where gaps or overlaps would
    // show.
    const auto exportBand = [&](const QString &name, qint64 limit) {
        const QString path = dir.filePath(name);
        const PdfExporter exporter([&](QPainter &painter, PdfBandPrinter &printer) {
            draw(painter, QRectF(100.5, 200.25, 3000.5, 4000.75), limit, &printer);
            return true;
        });
        return exporter.write(path) ? path : QString();
    };
    const QString path = exportBand(QStringLiteral("strips.pdf"), stripLimit);
    QVERIFY(!path.isEmpty());
    const PopplerPdf strips(path);
    QCOMPARE(strips.imageEncodings(), QStringList(stripRows.size(), QStringLiteral("image")));
    const QList<QImage> images = strips.images();
    QCOMPARE(images.size(), stripRows.size());
    QImage joined(300, 400, QImage::Format_RGB32);
    QPainter joining(&joined);
    int top = 0;
    for (int i = 0; i < images.size(); ++i) {
        // Full width and the expected number of rows: the strips are cut across the band and are
        // not scaled down.
        QCOMPARE(images.at(i).size(), QSize(300, stripRows.at(i)));
        joining.drawImage(0, top, images.at(i));
        // Stacking the strips in file order rebuilds the band, so a strip lost, repeated or out of
        // place makes the comparison below fail.
        top += images.at(i).height();
    }
    joining.end();
    QCOMPARE(largestDifference(joined, image.copy(source)), 0);

    // The same band under the default limit serves as the reference: seams or shifts between
    // strips would appear as differing rows.
    const PopplerPdf whole(exportBand(QStringLiteral("whole.pdf"), BandEncoding::stripPixels));
    QCOMPARE(rowsThatDiffer(strips.renderPage(1, 120), whole.renderPage(1, 120)), QList<int>());
}

void tst_BandEncoding::encode_data()
{
    QTest::addColumn<QImage>("band");
    QTest::addColumn<bool>("jpeg");

    QTest::newRow("text page") << makeTextImage(1080, 1542) << false;
    QTest::newRow("chat page") << makeChatImage(1080, 1542) << false;
    QTest::newRow("photographic page") << makeComicImage(800, 1142) << true;
    // Few pixels repeat their neighbour in a dithered band, yet its four colours compress far
    // better losslessly than JPEG stores its edges.
    QImage dithered(300, 400, QImage::Format_RGB32);
    // A fixed seed gives the same dither in every run.
    QRandomGenerator random(3);
    for (int y = 0; y < dithered.height(); ++y) {
        // Each step takes 0x30, or 48, off all three channels, giving 255, 207, 159 or 111. The
        // largest step is 144, so no channel borrows from the next and alpha stays 255.
        for (int x = 0; x < dithered.width(); ++x)
            dithered.setPixel(x, y, qRgb(255, 255, 255) - random.bounded(4) * 0x303030);
    }
    QTest::newRow("small dithered band") << dithered << false;
    // The piece ends at column 180 and row 260, inside the 200 x 285 image, so copy() adds no
    // blank filling.
    QTest::newRow("small noisy band") << makeComicImage(200, 285).copy(20, 60, 160, 200) << true;
}

void tst_BandEncoding::encode()
{
    QFETCH(QImage, band);
    QFETCH(bool, jpeg);
    QVERIFY(BandEncoding::canEncode(band));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const BandEncoding::Stored stored =
            BandEncoding::encode(band, BandEncoding::isFlatColoured(band), &buffer);
    QCOMPARE(stored, jpeg ? BandEncoding::Stored::Jpeg : BandEncoding::Stored::Lossless);
    if (jpeg) {
        // The stream has to be a complete JPEG file that decodes on its own.
        const QImage decoded = QImage::fromData(data, "JPEG");
        const int difference = largestDifference(decoded, band);
        QVERIFY2(difference >= 0 && difference < 64, qPrintable(QString::number(difference)));
        return;
    }
    // A zlib stream of the red, green and blue samples, row after row.
    const int samples = band.width() * band.height() * 3;
    // qUncompress() expects the unpacked size as four big-endian bytes before the zlib stream, and
    // encode() writes the bare stream. For the 300 x 400 band the size is 360000, or the bytes 00
    // 05 7E 40.
    QByteArray sized(4, '\0');
    qToBigEndian(quint32(samples), sized.data());
    const QByteArray inflated = qUncompress(sized + data);
    QCOMPARE(inflated.size(), samples);
    // The image uses the bytes of inflated without copying them, so that array must outlive it.
    // The row length is given because the samples are packed, whereas QImage would otherwise
    // assume rows padded to four bytes.
    const QImage decoded(reinterpret_cast<const uchar *>(inflated.constData()), band.width(),
                         band.height(), band.width() * 3, QImage::Format_RGB888);
    QCOMPARE(largestDifference(decoded, band), 0);
}

// Pixmaps and graphics scenes need a GUI application, which this main function creates.
QTEST_MAIN(tst_BandEncoding)
#include "tst_bandencoding.moc"
