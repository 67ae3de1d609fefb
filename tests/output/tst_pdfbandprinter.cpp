/*
 * Draws image bands onto a PdfBandPrinter, which leaves placeholders in its PDF, and has
 * substituteBands write a PDF with the encoded images in their place. Where that succeeds, the
 * image is read back and compared; where it cannot, the tests expect a particular failure and
 * reason. The remaining tests take the encoder alone against a device that accepts nothing, and a
 * whole export whose failure must leave the earlier file as it was.
 */
#include "output/pdfbandprinter.h"

#include "output/bandencoding.h"
#include "output/pdfexporter.h"
#include "popplerpdf.h"
#include "support/comicimage.h"
#include "support/textimage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so a match with
// non-empty contents also proves that the file is there.
QByteArray contentsOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** A band of noise wider than JPEG allows (65500 pixels): it cannot be stored. */
QImage tooWideForJpeg()
{
    QImage image(66000, 5, QImage::Format_RGB32);
    // The fixed seed repeats the same noise on every run. Noise matters because a flat-coloured
    // band is stored losslessly, where JPEG's width limit does not apply.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000 | random.generate();
    }
    return image;
}

/** A complete PDF of one blank page, without any placeholder. */
QByteArray blankPdf()
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The temporary painter ends with this statement, which completes the PDF in the buffer. A
    // named painter would still be active at the return.
    QPainter(&writer).fillRect(QRect(0, 0, 10, 10), Qt::black);
    return pdf;
}

} // namespace

// The encoded bands go into the PDF in place of their placeholders, or the PDF is refused.
class tst_PdfBandPrinter : public QObject
{
    Q_OBJECT

private slots:
    void substitution_data();
    void substitution();
    void failedEncodingFailsTheBand_data();
    void failedEncodingFailsTheBand();
    void failedBandKeepsTheEarlierPdf();
};

void tst_PdfBandPrinter::substitution_data()
{
    QTest::addColumn<QImage>("band");
    // The printer's own output, or a PDF in its place.
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("detail");

    const QImage text = makeTextImage(700, 1000);
    const auto none = int(ExportResult::Failure::None);
    const auto writeFailed = int(ExportResult::Failure::WriteFailed);
    QTest::newRow("into a buffer") << text << QByteArray() << QString() << none << QString();
    // /dev/full takes nothing and says why: the full disk of a device.
    QTest::newRow("into a device that takes nothing")
            << text << QByteArray() << "/dev/full" << int(ExportResult::Failure::DiskFull)
            << "No space left on device";
    // The printer holds a deferred band, but the PDF handed to substituteBands has no placeholder
    // for it.
    QTest::newRow("placeholder missing") << text << blankPdf() << QString() << writeFailed
                                         << "a page is missing from the printer's output";
    QTest::newRow("band that cannot be stored") << tooWideForJpeg() << QByteArray() << QString()
                                                << writeFailed << "a page could not be encoded";
}

void tst_PdfBandPrinter::substitution()
{
    QFETCH(QImage, band);
    QFETCH(QByteArray, pdf);
    QFETCH(QString, output);
    QFETCH(int, failure);
    QFETCH(QString, detail);

    const QTemporaryDir dir;
    PdfBandPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("placeholders.pdf")));
    {
        // The painter needs its own scope: the printer finishes its file only when painting ends,
        // and that file is read below.
        QPainter painter(&printer);
        BandEncoding::drawBand(&painter, QRectF(0, 0, 3000, 3000), band, band.rect(), &printer);
    }
    // Drawing only defers a band. Even the one too wide for JPEG gets this far, and fails in
    // substituteBands.
    QVERIFY(printer.hasDeferredBands());
    if (pdf.isEmpty())
        pdf = contentsOf(printer.outputFileName());

    QByteArray written;
    QBuffer buffer(&written);
    QFile device(output);
    QIODevice *target = &buffer;
    if (output.isEmpty()) {
        buffer.open(QIODevice::WriteOnly);
    } else {
        // Unbuffered, so that the device's refusal comes back from the write itself and not from a
        // later flush.
        QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        target = &device;
    }
    const ExportResult result = printer.substituteBands(pdf, target);

    QCOMPARE(int(result.failure()), failure);
    QCOMPARE(result.detail(), detail);
    if (result) {
        QFile file(dir.filePath(QStringLiteral("substituted.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(written) == written.size());
        // Closed first, so that all bytes are on disk when the PDF is read by its name.
        file.close();
        const QList<QImage> images = PopplerPdf(file.fileName()).images();
        QCOMPARE(images.size(), 1);
        // Images of different formats never compare equal, hence the conversion. The match is
        // exact because text is stored losslessly.
        QCOMPARE(images.first().convertToFormat(QImage::Format_RGB32), band);
    }
}

void tst_PdfBandPrinter::failedEncodingFailsTheBand_data()
{
    QTest::addColumn<QImage>("band");

    QTest::newRow("lossless") << makeTextImage(1080, 1542);
    QTest::newRow("JPEG") << makeComicImage(800, 1142);
    QTest::newRow("small band, the smaller of both") << makeComicImage(200, 285);
}

void tst_PdfBandPrinter::failedEncodingFailsTheBand()
{
    QFETCH(QImage, band);
    // A device that takes no byte fails every encoding, lossless or JPEG.
    QFile full(QStringLiteral("/dev/full"));
    // With buffering, a small encoding could sit whole in QFile's memory and count as written.
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(BandEncoding::encode(band, BandEncoding::isFlatColoured(band), &full),
             BandEncoding::Stored::Failed);
}

void tst_PdfBandPrinter::failedBandKeepsTheEarlierPdf()
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.pdf"));
    const QByteArray earlier = "%PDF-1.4 the user's earlier export\n%%EOF\n";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    file.close();
    const QImage band = tooWideForJpeg();
    // The job itself reports success, so the failure can only come from storing the band
    // afterwards. The band is captured by reference and must outlive the call to write.
    const PdfExporter exporter([&band](QPainter &painter, PdfBandPrinter &printer) {
        BandEncoding::drawBand(&painter, QRectF(0, 0, 3000, 3000), band, band.rect(), &printer);
        return true;
    });

    const ExportResult result = exporter.write(path);

    QCOMPARE(result.failure(), ExportResult::Failure::WriteFailed);
    QCOMPARE(contentsOf(path), earlier);
    // Hidden entries are listed too, so that a working file left behind would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {QStringLiteral("wide.pdf")});
}

QTEST_MAIN(tst_PdfBandPrinter)
#include "tst_pdfbandprinter.moc"
