#include "output/bandencoding.h"

#include "document/pageitem.h"
#include "document/previewitem.h"
#include "output/pdfexporter.h"
#include "output/sheetprinter.h"
#include "popplerpdf.h"
#include "support/chatimage.h"
#include "support/comicimage.h"
#include "support/testenvironment.h"
#include "support/textimage.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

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
    void screenDrawingIsUnchanged();

private:
    std::unique_ptr<TestEnvironment> environment;
};

namespace {

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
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
    QGraphicsScene sheets;
    QGraphicsScene pages;
    auto *page = new PageItem(QPixmap::fromImage(image), image.rect());
    pages.addItem(page);
    sheets.addItem(new PreviewItem(page, 1));

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("band.pdf"));
    const PdfExporter exporter([&sheets](QPainter &painter, QPrinter &printer) {
        SheetPrinter(&sheets).print(painter, printer);
        return true;
    });
    QVERIFY(exporter.write(path));

    const PopplerPdf pdf(path);
    QCOMPARE(pdf.imageEncodings(), QStringList {encoding});
    const QList<QImage> images = pdf.images();
    QCOMPARE(images.size(), 1);
    const int difference = largestDifference(images.first(), image);
    if (encoding == QLatin1String("image"))
        QCOMPARE(difference, 0);
    else
        QVERIFY2(difference >= 0 && difference < 64, qPrintable(QString::number(difference)));
}

void tst_BandEncoding::screenDrawingIsUnchanged()
{
    const QImage band = makeComicImage(300, 400);
    const QPixmap pixmap = QPixmap::fromImage(band);
    const QRectF target(3.5, 7.25, 150, 200);
    QImage expected(200, 250, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QImage drawn = expected;
    {
        QPainter painter(&expected);
        painter.drawPixmap(target, pixmap, pixmap.rect());
    }
    {
        QPainter painter(&drawn);
        BandEncoding::drawBand(&painter, target, pixmap, pixmap.rect());
        QVERIFY(!painter.testRenderHint(QPainter::LosslessImageRendering));
    }
    QCOMPARE(drawn, expected);
}

QTEST_MAIN(tst_BandEncoding)
#include "tst_bandencoding.moc"
