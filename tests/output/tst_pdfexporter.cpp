#include "app/buildconfig.h"
#include "app/config.h"
#include "document/document.h"
#include "document/pagegeometry.h"
#include "document/paper.h"
#include "document/previewitem.h"
#include "mainwindow/mainwindow.h"
#include "output/pdfexporter.h"
#include "pdfpagelabelreader.h"
#include "popplerpdf.h"
#include "support/chatimage.h"
#include "support/comicimage.h"
#include "support/filecontents.h"
#include "support/smallfilesystem.h"
#include "support/testenvironment.h"
#include "support/textimage.h"
#include "widgets/aboutdialog.h"
#include "widgets/popup.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace {

// 700 px wide pages are 1000 rows tall: 8500 rows make eight full pages and a half one.
const QSize imageSize(700, 8500);
const QString successText = QStringLiteral("导出成功：");
const QString failureText = QStringLiteral("导出PDF失败: %1");

/** The darkest channel value within \a rect of \a image: 255 where it is plain white. */
int darkest(const QImage &image, const QRect &rect)
{
    int result = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            result = std::min({result, pixel.red(), pixel.green(), pixel.blue()});
        }
    }
    return result;
}

/**
 * A page of text lines 140 pixels wide (pages of 200 rows) and 500 rows tall, in five
 * colours: two light gaps in the snap bands, at rows 176 to 191 and 400 to 415, and
 * dashes everywhere else. Gaps and dashes keep to the 16-row blocks of a JPEG, which then
 * keeps the gaps light. With \a alpha, the second gap is transparent white and the
 * dashes' ends half transparent white, which survives premultiplying exactly.
 */
QImage formatFixture(bool alpha)
{
    QImage image(140, 500, QImage::Format_ARGB32);
    const QList<QRgb> inks {qRgb(40, 60, 90), qRgb(150, 30, 30), qRgb(20, 110, 40)};
    for (int y = 0; y < image.height(); ++y) {
        const bool gap = (y >= 176 && y < 192) || (y >= 400 && y < 416);
        for (int x = 0; x < image.width(); ++x) {
            QRgb colour = qRgb(236, 240, 244);
            if (!gap && (x / 8 + y / 16) % 2 == 0)
                colour = inks.at((y / 16) % 3);
            if (alpha && y >= 400 && y < 416)
                colour = qRgba(255, 255, 255, 0);
            else if (alpha && !gap && x % 8 == 7)
                colour = qRgba(255, 255, 255, 128);
            image.setPixel(x, y, colour);
        }
    }
    return alpha ? image : image.convertToFormat(QImage::Format_RGB32);
}

/** \a image with a palette of exactly its colours, alpha included. */
QImage withPalette(const QImage &image)
{
    QList<QRgb> palette;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!palette.contains(image.pixel(x, y)))
                palette.append(image.pixel(x, y));
        }
    }
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            indexed.setPixel(x, y, uint(palette.indexOf(image.pixel(x, y))));
    }
    return indexed;
}

/** The band images of a PDF joined top to bottom, with their alpha where it has any. */
QImage joinedPages(const PopplerPdf &pdf)
{
    const QList<QImage> pages = pdf.images();
    const QList<QImage> masks = pdf.images(QStringLiteral("smask"));
    int height = 0;
    for (const QImage &page : pages)
        height += page.height();
    QImage joined(pages.isEmpty() ? 0 : pages.first().width(), height, QImage::Format_ARGB32);
    int top = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const QImage page = pages.at(i).convertToFormat(QImage::Format_RGB32);
        const QImage mask = masks.size() == pages.size()
                ? masks.at(i).convertToFormat(QImage::Format_Grayscale8)
                : QImage();
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const int alpha = mask.isNull() ? 255 : mask.constScanLine(y)[x];
                joined.setPixel(x, top + y, (page.pixel(x, y) & 0xffffff) | uint(alpha) << 24);
            }
        }
        top += page.height();
    }
    return joined;
}

/** \a image as it looks on white paper: each colour weighed by its alpha against white. */
QImage onWhite(const QImage &image)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage paper(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = source.pixel(x, y);
            const int alpha = qAlpha(pixel);
            const auto blend = [alpha](int c) {
                return (c * alpha + 255 * (255 - alpha) + 127) / 255;
            };
            paper.setPixel(x, y,
                           qRgb(blend(qRed(pixel)), blend(qGreen(pixel)), blend(qBlue(pixel))));
        }
    }
    return paper;
}

/** The largest difference of any channel where a pixel is seen, and of the alpha. */
int largestVisibleDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return -1;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = e.pixel(x, y);
            largest = std::max(largest, std::abs(qAlpha(p) - qAlpha(q)));
            // The colour of a fully transparent pixel is never seen.
            if (qAlpha(q) > 0)
                largest =
                        std::max({largest, std::abs(qRed(p) - qRed(q)),
                                  std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

/**
 * Whether the page images of \a pdf, top to bottom, are the rows of \a image: exactly where
 * a page is stored losslessly, within JPEG's error where it is a JPEG, and every one stored
 * as \a encoding unless that is empty. Page numbers, the only narrower images, are passed
 * over.
 */
bool pagesShowTheImage(const PopplerPdf &pdf, const QImage &image, const QString &encoding)
{
    const QList<QImage> images = pdf.images();
    const QStringList encodings = pdf.imageEncodings();
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    int top = 0;
    for (int i = 0; i < images.size(); ++i) {
        if (images.at(i).width() != source.width())
            continue;
        const QImage page = images.at(i).convertToFormat(QImage::Format_RGB32);
        const int difference =
                largestVisibleDifference(page, source.copy(0, top, page.width(), page.height()));
        const int tolerance = encodings.value(i) == QLatin1String("jpeg") ? 64 : 0;
        if (difference < 0 || difference > tolerance
            || (!encoding.isEmpty() && encodings.value(i) != encoding)) {
            qWarning("page image %d, rows %d to %d, %s: differs by %d", i, top, top + page.height(),
                     qPrintable(encodings.value(i)), difference);
            return false;
        }
        top += page.height();
    }
    return top == source.height();
}

/** The colour of each side of a page's frame in framedPages. */
const QRgb leftFrame = qRgb(230, 0, 0);
const QRgb rightFrame = qRgb(0, 0, 230);
const QRgb topFrame = qRgb(0, 170, 0);
const QRgb bottomFrame = qRgb(230, 0, 230);

/**
 * \a pages white pages of \a width x \a pageHeight pixels, one below the other, each with a
 * frame one pixel wide in a colour of its own on every side: top and bottom across the whole
 * width, left and right in between.
 */
QImage framedPages(int width, int pageHeight, int pages)
{
    QImage image(width, pageHeight * pages, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int top = 0; top < image.height(); top += pageHeight) {
        painter.fillRect(0, top + 1, 1, pageHeight - 2, QColor(leftFrame));
        painter.fillRect(width - 1, top + 1, 1, pageHeight - 2, QColor(rightFrame));
        painter.fillRect(0, top, width, 1, QColor(topFrame));
        painter.fillRect(0, top + pageHeight - 1, width, 1, QColor(bottomFrame));
    }
    return image;
}

/** The frame colour that a rendered pixel shows clearly, or 0 for none. */
QRgb frameColourOf(QRgb pixel)
{
    const auto high = [](int channel) { return channel > 150; };
    const auto low = [](int channel) { return channel < 90; };
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    if (high(r) && low(g) && low(b))
        return leftFrame;
    if (low(r) && low(g) && high(b))
        return rightFrame;
    if (low(r) && g > 110 && low(b))
        return topFrame;
    if (high(r) && low(g) && high(b))
        return bottomFrame;
    return 0;
}

/**
 * Where a sheet of \a sheetSize lies on a page of \a paper rendered at \a dpi: as large as the
 * printer's paintable area allows, at its top left.
 */
QRectF sheetOnPage(const QPageSize &paper, const QSizeF &sheetSize, int dpi)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(paper);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QRectF paintable = printer.pageRect(QPrinter::Point);
    const double scale = std::min(paintable.width() / sheetSize.width(),
                                  paintable.height() / sheetSize.height());
    return QRectF(paintable.topLeft() * dpi / 72, sheetSize * scale * dpi / 72);
}

/**
 * What keeps the frames of framedPages from showing whole on \a rendered, all within \a sheet
 * (in device pixels); empty when they do. A line hidden under another page shows far fewer
 * pixels than the line across from it; a whole one differs only by where the device pixels
 * fall.
 */
QString framesNotWhole(const QImage &rendered, const QRectF &sheet)
{
    const QImage image = rendered.convertToFormat(QImage::Format_RGB32);
    const QRectF within = sheet.adjusted(-1, -1, 1, 1);
    QHash<QRgb, int> seen;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = frameColourOf(image.pixel(x, y));
            if (!colour)
                continue;
            ++seen[colour];
            outside += within.contains(x + 0.5, y + 0.5) ? 0 : 1;
        }
    }
    const auto balanced = [&seen](QRgb a, QRgb b) {
        return seen.value(a) > 0 && std::abs(seen.value(a) - seen.value(b)) * 4 < seen.value(a);
    };
    if (balanced(leftFrame, rightFrame) && balanced(topFrame, bottomFrame) && outside == 0)
        return QString();
    return QStringLiteral("left %1, right %2, top %3, bottom %4, %5 off the sheet")
            .arg(seen.value(leftFrame))
            .arg(seen.value(rightFrame))
            .arg(seen.value(topFrame))
            .arg(seen.value(bottomFrame))
            .arg(outside);
}

} // namespace

class tst_PdfExporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void layouts_data();
    void layouts();
    void everyFormatComesOutRight_data();
    void everyFormatComesOutRight();
    void pageNumbersFollowTheSwitch();
    void fourUpSheetsShareOneScale();
    void fourUpShowsEveryPageWhole_data();
    void fourUpShowsEveryPageWhole();
    void printDialogOffersThePaper_data();
    void printDialogOffersThePaper();
    void aboutTextStatesTheResolution();
    void sameImagesAsOneThreadExport_data();
    void sameImagesAsOneThreadExport();
    void pdfShowsTheImageColours_data();
    void pdfShowsTheImageColours();
    void transparentPagesMeetWithoutSeam_data();
    void transparentPagesMeetWithoutSeam();
    void pagesAreNumberedFromOne_data();
    void pagesAreNumberedFromOne();
    void successReplacesFileAndNamesIt();
    void pdfNamesImageAndProgram_data();
    void pdfNamesImageAndProgram();
    void printJobGoesByTheTitle();
    void failedExportKeepsWhatWasThere_data();
    void failedExportKeepsWhatWasThere();
    void failedJobKeepsExistingPdf();
    void stoppedJobWritesNothing_data();
    void stoppedJobWritesNothing();
    void cancelledExportKeepsWhatWasThere();
    void interruptedExportKeepsWhatWasThere_data();
    void interruptedExportKeepsWhatWasThere();
    void noDocumentWritesNothing_data();
    void noDocumentWritesNothing();
    void englishTexts_data();
    void englishTexts();
    void folderToRemember_data();
    void folderToRemember();
    void saveCommandRemembersFolder();
    void cancelledSaveChangesNothing();
    void saveDialogSuggestsTheImageName_data();
    void saveDialogSuggestsTheImageName();
    void printToFileReplacesWhenFinished();

private:
    /**
     * A window showing 60000 rows of coloured noise, 43 sheets of 1000 x 1428 px. In 24-bit
     * pixels its bands are encoded by Qt, on the drawing thread, as slowly as a far longer
     * screenshot takes on all cores.
     */
    static std::unique_ptr<MainWindow> openSlowDocument();
    /** A window showing the test image, cut into exact bands. */
    std::unique_ptr<MainWindow> openDocument();
    /** Writes the sheets shown with Qt's own image encoding, on the calling thread alone. */
    static void exportOnOneThread(MainWindow &window, const QString &path);
    static QString toastText(const MainWindow &window);
    static QStringList filesIn(const QString &folder);
    /**
     * Runs the print command of \a window, answering its dialog with a print to the PDF file
     * \a path after \a choose (if any) has seen and changed the printer, as a user would in
     * the dialog. The dialog's own choices are not taken: the printer goes as it is.
     */
    static void printToFile(MainWindow &window, const QString &path,
                            const std::function<void(QPrinter *)> &choose = {});
    /** Runs \a command while answering the save dialog it opens with \a answer. */
    static void answerSaveDialog(const std::function<void()> &command,
                                 const std::function<void(QFileDialog *)> &answer);

    std::unique_ptr<TestEnvironment> environment;
    QString imagePath;
    QString outputDir;
};

void tst_PdfExporter::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    // Text-like dark lines on white, as in a long chat screenshot.
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 40; y < imageSize.height() - 40; y += 30)
        painter.fillRect(40, y, 260 + (y * 7) % 320, 12, QColor(47, 79, 111));
    painter.end();
    imagePath = environment->dir() + QStringLiteral("/long.png");
    QVERIFY(image.save(imagePath));
}

void tst_PdfExporter::init()
{
    // One folder per test row, so that each row sees only the files it wrote.
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag());
    outputDir = environment->dir() + QStringLiteral("/out-")
            + name.replace(QLatin1Char(' '), QLatin1Char('-'));
    QDir(outputDir).removeRecursively();
    QVERIFY(QDir().mkpath(outputDir));
    QFile::remove(configFilePath());
}

std::unique_ptr<MainWindow> tst_PdfExporter::openDocument()
{
    auto window = std::make_unique<MainWindow>();
    window->setAutoPage(false);
    window->loadImage(imagePath);
    return window;
}

void tst_PdfExporter::exportOnOneThread(MainWindow &window, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(window.document()->paper().pageSize());
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The same information as the export's, so that the two files differ only in their pages.
    printer.setDocName(window.document()->title());
    printer.setCreator(QStringLiteral("澜栩长图阅读器 %1").arg(QLatin1String(appVersion)));
    QPainter painter(&printer);
    window.printSheets(painter, printer);
}

QString tst_PdfExporter::toastText(const MainWindow &window)
{
    const auto *label = window.findChild<PopUp *>()->findChild<QLabel *>();
    return label ? label->text() : QString();
}

QStringList tst_PdfExporter::filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                  | QDir::NoDotAndDotDot);
}

void tst_PdfExporter::layouts_data()
{
    QTest::addColumn<bool>("fourUp");
    QTest::addColumn<int>("pages");

    QTest::newRow("single layout") << false << 9;
    QTest::newRow("four-up layout") << true << 3;
}

void tst_PdfExporter::layouts()
{
    QFETCH(bool, fourUp);
    QFETCH(int, pages);

    const auto window = openDocument();
    if (fourUp)
        window->onTwoColsClicked();
    const QString path = outputDir + QStringLiteral("/long.pdf");
    QVERIFY(window->exportPdf(path));

    const PopplerPdf pdf(path);
    QCOMPARE(pdf.pageCount(), pages);
    for (const int page : {1, pages}) {
        const QSizeF size = pdf.pageSize(page);
        QVERIFY2(qAbs(size.width() - 595) < 1 && qAbs(size.height() - 842) < 1,
                 qPrintable(QStringLiteral("page %1 is %2 x %3 pt")
                                    .arg(page)
                                    .arg(size.width())
                                    .arg(size.height())));
    }
    // Every page goes into the PDF at its own pixels, whatever the layout: eight full bands
    // and the half band at the end.
    QList<QSize> expected(8, QSize(700, 1000));
    expected << QSize(700, 500);
    QCOMPARE(pdf.imageSizes(), expected);
}

void tst_PdfExporter::everyFormatComesOutRight_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QByteArray>("fileFormat");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<QStringList>("magick");

    const QImage opaque = formatFixture(false);
    const QImage alpha = formatFixture(true);
    const auto row = [](const char *name, const QImage &image, const char *format,
                        int tolerance = 0, bool progressive = false) {
        QTest::newRow(name) << image << QByteArray(format) << progressive << tolerance
                            << QStringList();
    };
    // Kinds of file Qt does not write, made from Qt's PNG by ImageMagick.
    const auto magickRow = [](const char *name, const QImage &image, const char *format,
                              const QStringList &options) {
        QTest::newRow(name) << image << QByteArray(format) << false << 0 << options;
    };
    row("palette", withPalette(opaque), "png");
    row("palette with transparent entries", withPalette(alpha), "png");
    row("grey", opaque.convertToFormat(QImage::Format_Grayscale8), "png");
    row("16-bit grey", opaque.convertToFormat(QImage::Format_Grayscale16), "png");
    row("1-bit", opaque.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), "png");
    row("16-bit RGB", opaque.convertToFormat(QImage::Format_RGBX64), "png");
    row("RGBA", alpha, "png");
    row("8-bit BMP", withPalette(opaque), "bmp");
    row("TIFF", opaque, "tiff");
    // Lossy files: the pages are compared with the decoded image, which they store as JPEG
    // again unless it is flat enough to store losslessly.
    row("JPEG", opaque, "jpeg", 64);
    row("progressive JPEG", opaque, "jpeg", 64, true);
    row("grey JPEG", opaque.convertToFormat(QImage::Format_Grayscale8), "jpeg", 64);
    row("WebP", opaque, "webp", 64);
    magickRow("interlaced PNG", opaque, "png",
              {QStringLiteral("-interlace"), QStringLiteral("PNG")});
    magickRow("grey with alpha", alpha, "png",
              {QStringLiteral("-colorspace"), QStringLiteral("Gray"), QStringLiteral("-define"),
               QStringLiteral("png:color-type=4")});
    magickRow("GIF", opaque, "gif", {});
}

void tst_PdfExporter::everyFormatComesOutRight()
{
    QFETCH(QImage, image);
    QFETCH(QByteArray, fileFormat);
    QFETCH(bool, progressive);
    QFETCH(int, tolerance);
    QFETCH(QStringList, magick);

    QVERIFY2(QImageReader::supportedImageFormats().contains(fileFormat),
             "Qt's image-format plugins are missing (Debian: qt6-image-formats-plugins)");
    const QString path = outputDir + QStringLiteral("/image.") + QString::fromLatin1(fileFormat);
    const bool byMagick = !magick.isEmpty() || fileFormat == "gif";
    const QString written = byMagick ? outputDir + QStringLiteral("/source.png") : path;
    QImageWriter writer(written, byMagick ? QByteArray("png") : fileFormat);
    writer.setProgressiveScanWrite(progressive);
    QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
    if (byMagick)
        QCOMPARE(QProcess::execute(QStringLiteral("convert"),
                                   QStringList {written} + magick + QStringList {path}),
                 0);

    MainWindow window;
    window.loadImage(path);
    const QString pdfPath = outputDir + QStringLiteral("/image.pdf");
    QVERIFY(window.exportPdf(pdfPath));

    // Snapping moves the two breaks into the gaps, the second to row 400.4. Transparent pixels
    // go in as they look on the sheet, on white.
    const PopplerPdf pdf(pdfPath);
    QCOMPARE(pdf.imageSizes(), (QList<QSize> {QSize(140, 176), QSize(140, 224), QSize(140, 100)}));
    QVERIFY(pdf.images(QStringLiteral("smask")).isEmpty());
    const int difference = largestVisibleDifference(joinedPages(pdf), onWhite(QImage(path)));
    QVERIFY2(difference >= 0 && difference <= tolerance, qPrintable(QString::number(difference)));
}

void tst_PdfExporter::pageNumbersFollowTheSwitch()
{
    const auto window = openDocument();
    const QGraphicsItem *sheet =
            window->document()->sheetScene()->itemAt(QPointF(1, 1), QTransform());
    QVERIFY(sheet);
    const QSizeF sheetSize = sheet->boundingRect().size();

    // Where the number box of the first sheet lands on paper, rendered at 144 dpi.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QRectF paintable = printer.pageRect(QPrinter::Point);
    const double scale = std::min(paintable.width() / sheetSize.width(),
                                  paintable.height() / sheetSize.height());
    const int boxWidth = int(sheetSize.width() / 5);
    const int boxHeight = int(sheetSize.width() / 15);
    const QRectF boxInPoints(paintable.x() + int(sheetSize.width() - boxWidth) * scale,
                             paintable.y() + int(sheetSize.height() - boxHeight) * scale,
                             boxWidth * scale, boxHeight * scale);
    const QRect box = QRectF(boxInPoints.topLeft() * 2, boxInPoints.size() * 2).toRect();

    const auto numberShade = [&](const QString &name) {
        const QString path = outputDir + QLatin1Char('/') + name;
        if (!window->exportPdf(path))
            return -1;
        return darkest(PopplerPdf(path).renderPage(1, 144), box);
    };

    QCOMPARE(numberShade(QStringLiteral("plain.pdf")), 255);
    window->onPageNumClicked();
    QVERIFY(numberShade(QStringLiteral("numbered.pdf")) < 200);
    window->onPageNumClicked();
    QCOMPARE(numberShade(QStringLiteral("plain-again.pdf")), 255);
}

void tst_PdfExporter::fourUpSheetsShareOneScale()
{
    // Snapped pages of a chat differ in height, and so do the columns of its four-up sheets.
    const QString png = outputDir + QStringLiteral("/chat.png");
    QVERIFY(makeChatImage(700, 12000).save(png));
    MainWindow window;
    window.loadImage(png);
    window.onTwoColsClicked();
    const QString path = outputDir + QStringLiteral("/chat.pdf");
    QVERIFY(window.exportPdf(path));

    // One scale for every page of every sheet, whichever sheet was drawn first; poppler's
    // rounding may differ by one.
    const QList<int> resolutions = PopplerPdf(path).imageResolutions();
    QCOMPARE(resolutions.size(), 12);
    const auto [lowest, highest] = std::minmax_element(resolutions.begin(), resolutions.end());
    QVERIFY2(*highest - *lowest <= 1,
             qPrintable(QStringLiteral("%1 to %2 ppi").arg(*lowest).arg(*highest)));
}

void tst_PdfExporter::fourUpShowsEveryPageWhole_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("margin");

    // Below 10 % the margins count the break handle, so the page area is a little taller for
    // its width than two columns of pages: at the common scale the pages are wider than
    // their columns.
    QTest::newRow("A4, 10 %") << "a4" << 10;
    QTest::newRow("A4, 5 %") << "a4" << 5;
    QTest::newRow("A4, no margin") << "a4" << 0;
    QTest::newRow("A4, 30 %") << "a4" << 30;
    QTest::newRow("Letter, 5 %") << "letter" << 5;
    QTest::newRow("A5, no margin") << "a5" << 0;
}

void tst_PdfExporter::fourUpShowsEveryPageWhole()
{
    QFETCH(QString, paper);
    QFETCH(int, margin);

    // Seven framed pages 40 px wide: a full sheet and one with three pages, so that one of
    // its columns holds a single page.
    const Paper sheetsPaper = *Paper::fromName(paper);
    const int pageHeight = PageGeometry::pageHeight(40, sheetsPaper);
    const QString png = outputDir + QStringLiteral("/framed.png");
    QVERIFY(framedPages(40, pageHeight, 7).save(png));
    QVERIFY(writeConfigValue(configFilePath(), QStringLiteral("marginsc"),
                             QString::number(margin)));
    MainWindow window;
    window.setAutoPage(false);
    window.setPaper(sheetsPaper);
    window.loadImage(png);
    window.onTwoColsClicked();
    const QString path = outputDir + QStringLiteral("/framed.pdf");
    QVERIFY(window.exportPdf(path));

    // At least seven device pixels for each image pixel, at the smallest scale (30 %).
    const int dpi = 216;
    const QRectF sheet =
            sheetOnPage(sheetsPaper.pageSize(),
                        window.document()->shownSheets().first()->boundingRect().size(), dpi);
    const PopplerPdf pdf(path);
    QCOMPARE(pdf.pageCount(), 2);
    for (int number = 1; number <= 2; ++number) {
        const QString shortfall = framesNotWhole(pdf.renderPage(number, dpi), sheet);
        QVERIFY2(shortfall.isEmpty(),
                 qPrintable(QStringLiteral("sheet %1: ").arg(number) + shortfall));
    }
}

void tst_PdfExporter::printDialogOffersThePaper_data()
{
    QTest::addColumn<QString>("paper");
    // The paper the user picks in the print dialog; empty to keep the one offered.
    QTest::addColumn<QString>("picked");

    QTest::newRow("Letter, as offered") << "letter" << QString();
    QTest::newRow("Legal sheets on A4") << "legal"
                                        << "a4";
    QTest::newRow("A5 sheets on Letter") << "a5"
                                         << "letter";
    QTest::newRow("A4 sheets on A3") << "a4"
                                     << "a3";
}

void tst_PdfExporter::printDialogOffersThePaper()
{
    QFETCH(QString, paper);
    QFETCH(QString, picked);

    const Paper sheetsPaper = *Paper::fromName(paper);
    const QPageSize printedOn =
            picked.isEmpty() ? sheetsPaper.pageSize() : Paper::fromName(picked)->pageSize();
    const QString png = outputDir + QStringLiteral("/framed.png");
    QVERIFY(framedPages(100, PageGeometry::pageHeight(100, sheetsPaper), 2).save(png));
    MainWindow window;
    window.setAutoPage(false);
    window.setPaper(sheetsPaper);
    window.loadImage(png);
    const QString path = outputDir + QStringLiteral("/printed.pdf");
    std::optional<QPageSize> offered;
    printToFile(window, path, [&](QPrinter *printer) {
        offered = printer->pageLayout().pageSize();
        printer->setPageSize(printedOn);
    });

    QVERIFY(offered);
    QCOMPARE(offered->id(), sheetsPaper.pageSize().id());
    const PopplerPdf pdf(path);
    QCOMPARE(pdf.pageCount(), 2);
    const QSizeF size = pdf.pageSize(1);
    const QSizeF expected = printedOn.size(QPageSize::Point);
    QVERIFY2(qAbs(size.width() - expected.width()) < 1
                     && qAbs(size.height() - expected.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2 pt").arg(size.width()).arg(size.height())));
    // Every sheet as large as that paper allows, whole.
    const int dpi = 216;
    const QRectF sheet = sheetOnPage(
            printedOn, window.document()->shownSheets().first()->boundingRect().size(), dpi);
    for (int number = 1; number <= 2; ++number) {
        const QString shortfall = framesNotWhole(pdf.renderPage(number, dpi), sheet);
        QVERIFY2(shortfall.isEmpty(),
                 qPrintable(QStringLiteral("sheet %1: ").arg(number) + shortfall));
    }
}

void tst_PdfExporter::aboutTextStatesTheResolution()
{
    // A 1080 px screenshot on A4, as cut without snapping, in both layouts.
    const QString png = outputDir + QStringLiteral("/screenshot.png");
    QVERIFY(makeTextImage(1080, 6000).save(png));
    MainWindow window;
    window.setAutoPage(false);
    window.loadImage(png);
    const QString single = outputDir + QStringLiteral("/single.pdf");
    QVERIFY(window.exportPdf(single));
    window.onTwoColsClicked();
    const QString fourUp = outputDir + QStringLiteral("/four-up.pdf");
    QVERIFY(window.exportPdf(fourUp));

    const QRegularExpression claim(
            QStringLiteral("1080 像素宽的长图单栏约 (\\d+) DPI、双栏约 (\\d+) DPI"));
    const QRegularExpressionMatch match = claim.match(AboutDialog::featureText());
    QVERIFY(match.hasMatch());
    // Stated as a round figure: within 5 % of what the PDF holds.
    const auto near = [](int stated, const QString &path) {
        const int actual = PopplerPdf(path).imageResolutions().value(0);
        return qAbs(stated - actual) * 20 <= actual;
    };
    QVERIFY2(near(match.captured(1).toInt(), single),
             qPrintable(QString::number(PopplerPdf(single).imageResolutions().value(0))));
    QVERIFY2(near(match.captured(2).toInt(), fourUp),
             qPrintable(QString::number(PopplerPdf(fourUp).imageResolutions().value(0))));
}

void tst_PdfExporter::sameImagesAsOneThreadExport_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("snapped");
    // How every page is stored, where the image holds one kind of content.
    QTest::addColumn<QString>("encoding");

    // Text goes in losslessly, noisy panels as JPEG; the strip mixes both on one sheet.
    // 500 px wide pages are 714 rows tall: six pages, the last one reaching below the image.
    const QImage text = makeTextImage(500, 4000);
    const QImage comic = makeComicImage(500, 4000);
    QImage strip = text;
    QPainter(&strip).drawImage(QPoint(0, 1500), comic.copy(0, 0, 500, 1500));
    QImage translucent = text.convertToFormat(QImage::Format_ARGB32);
    QPainter(&translucent).fillRect(0, 1000, 500, 1000, QColor(200, 0, 0, 90));

    QTest::newRow("screenshot, snapped") << text << true << "image";
    QTest::newRow("comic strip, snapped") << comic << true << "jpeg";
    QTest::newRow("text and panels") << strip << true << QString();
    // Bands that Qt stores in its own way: grey levels, and a soft mask beside the colours.
    QTest::newRow("grey") << text.convertToFormat(QImage::Format_Grayscale8) << false << "image";
    QTest::newRow("translucent") << translucent << false << QString();
}

void tst_PdfExporter::sameImagesAsOneThreadExport()
{
    QFETCH(QImage, image);
    QFETCH(bool, snapped);
    QFETCH(QString, encoding);
    const QString png = outputDir + QStringLiteral("/input.png");
    QVERIFY(image.save(png));
    MainWindow window;
    window.setAutoPage(snapped);
    window.loadImage(png);
    window.onPageNumClicked();

    for (const bool fourUp : {false, true}) {
        if (fourUp)
            window.onTwoColsClicked();
        const QString layout = fourUp ? QStringLiteral("four-up") : QStringLiteral("single");
        const QString expectedPath = outputDir + QStringLiteral("/one-thread-%1.pdf").arg(layout);
        const QString path = outputDir + QStringLiteral("/%1.pdf").arg(layout);
        exportOnOneThread(window, expectedPath);
        QVERIFY(window.exportPdf(path));

        const PopplerPdf expected(expectedPath);
        const PopplerPdf pdf(path);
        QVERIFY(expected.pageCount() > 0);
        QCOMPARE(pdf.pageCount(), expected.pageCount());
        QCOMPARE(pdf.imageSizes(), expected.imageSizes());
        QCOMPARE(pdf.imageEncodings(), expected.imageEncodings());
        const QList<QImage> images = pdf.images();
        const QList<QImage> expectedImages = expected.images();
        QCOMPARE(images.size(), expectedImages.size());
        for (int i = 0; i < images.size(); ++i) {
            QVERIFY2(images[i].convertToFormat(QImage::Format_RGB32)
                             == expectedImages[i].convertToFormat(QImage::Format_RGB32),
                     qPrintable(QStringLiteral("%1 image %2").arg(layout).arg(i)));
        }
        // The same geometry and page numbers: every page looks the same on screen.
        for (int page = 1; page <= pdf.pageCount(); ++page) {
            QCOMPARE(pdf.pageSize(page), expected.pageSize(page));
            QVERIFY2(pdf.renderPage(page, 30) == expected.renderPage(page, 30),
                     qPrintable(QStringLiteral("%1 page %2").arg(layout).arg(page)));
        }
        QVERIFY(QFileInfo(path).size() <= QFileInfo(expectedPath).size());
        // Both exports may take the same wrong path: the pages must also be the image's own
        // rows, text stored losslessly and photographs as JPEG.
        if (!image.hasAlphaChannel())
            QVERIFY2(pagesShowTheImage(pdf, QImage(png), encoding), qPrintable(layout));
    }
}

void tst_PdfExporter::pdfShowsTheImageColours_data()
{
    QTest::addColumn<QColorSpace>("colourSpace");
    // What a viewer shows where the file holds 200/60/40.
    QTest::addColumn<QRgb>("red");

    QTest::newRow("Adobe RGB") << QColorSpace(QColorSpace::AdobeRgb) << qRgb(231, 57, 34);
    QTest::newRow("Display P3") << QColorSpace(QColorSpace::DisplayP3) << qRgb(217, 42, 23);
    QTest::newRow("sRGB") << QColorSpace(QColorSpace::SRgb) << qRgb(200, 60, 40);
    QTest::newRow("untagged") << QColorSpace() << qRgb(200, 60, 40);
}

void tst_PdfExporter::pdfShowsTheImageColours()
{
    QFETCH(QColorSpace, colourSpace);
    QFETCH(QRgb, red);

    // Two pages of text lines with a red block on the first.
    QImage image(QImage(imagePath).convertToFormat(QImage::Format_RGB32).copy(0, 0, 700, 2000));
    QPainter(&image).fillRect(100, 100, 500, 200, QColor(200, 60, 40));
    image.setColorSpace(colourSpace);
    const QString png = outputDir + QStringLiteral("/tagged.png");
    QVERIFY(image.save(png));
    MainWindow window;
    window.setAutoPage(false);
    window.loadImage(png);
    const QString path = outputDir + QStringLiteral("/tagged.pdf");
    QVERIFY(window.exportPdf(path));

    const PopplerPdf pdf(path);
    const QList<QImage> pages = pdf.images();
    QCOMPARE(pages.size(), 2);
    const QRgb shown = pages.first().pixel(300, 200);
    QVERIFY2(std::abs(qRed(shown) - qRed(red)) <= 1 && std::abs(qGreen(shown) - qGreen(red)) <= 1
                     && std::abs(qBlue(shown) - qBlue(red)) <= 1,
             qPrintable(QStringLiteral("%1/%2/%3")
                                .arg(qRed(shown))
                                .arg(qGreen(shown))
                                .arg(qBlue(shown))));
    // White paper stays white, and an sRGB or untagged image goes in exactly as it is.
    QCOMPARE(pages.first().pixel(5, 5), qRgb(255, 255, 255));
    if (red == qRgb(200, 60, 40))
        QVERIFY(pagesShowTheImage(pdf, QImage(png), QStringLiteral("image")));
}

void tst_PdfExporter::transparentPagesMeetWithoutSeam_data()
{
    QTest::addColumn<bool>("printed");

    QTest::newRow("exported") << false;
    // Drawn as the print command draws, with Qt's own encoding.
    QTest::newRow("printed") << true;
}

void tst_PdfExporter::transparentPagesMeetWithoutSeam()
{
    QFETCH(bool, printed);

    // Half-transparent blue throughout: the four-up sheets stack two pages in each column.
    QImage image(700, 4000, QImage::Format_ARGB32);
    image.fill(qRgba(40, 90, 200, 128));
    const QString png = outputDir + QStringLiteral("/translucent.png");
    QVERIFY(image.save(png));
    MainWindow window;
    window.setAutoPage(false);
    window.loadImage(png);
    window.onTwoColsClicked();
    const QString path = outputDir + QStringLiteral("/translucent.pdf");
    if (printed)
        exportOnOneThread(window, path);
    else
        QVERIFY(window.exportPdf(path));

    // Down the middle of the left column, the pages show one even colour from the top of the
    // first to the bottom of the second, the rows where they meet included: the blue on white,
    // whose green is (90 x 128 + 255 x 127) / 255 = 172.
    const QImage page = PopplerPdf(path).renderPage(1, 100);
    const int x = page.width() / 4;
    QList<int> column;
    for (int y = 0; y < page.height(); ++y) {
        if (page.pixel(x, y) != qRgb(255, 255, 255))
            column << qGreen(page.pixel(x, y));
    }
    // The rows at the pages' outer edges are only partly covered.
    QVERIFY(column.size() > 100);
    const QList<int> inside = column.mid(2, column.size() - 4);
    const auto [darkest, lightest] = std::minmax_element(inside.begin(), inside.end());
    QVERIFY2(*darkest >= 170 && *lightest <= 174,
             qPrintable(QStringLiteral("green from %1 to %2").arg(*darkest).arg(*lightest)));
}

void tst_PdfExporter::pagesAreNumberedFromOne_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("pages");

    QTest::newRow("single layout") << QStringLiteral("single") << 9;
    QTest::newRow("four-up layout") << QStringLiteral("four-up") << 3;
    // Nothing drawn as a band: Qt's file goes out with no band put in its place.
    QTest::newRow("pages Qt encodes itself") << QStringLiteral("direct") << 2;
}

void tst_PdfExporter::pagesAreNumberedFromOne()
{
    QFETCH(QString, way);
    QFETCH(int, pages);

    const QString path = outputDir + QStringLiteral("/numbered.pdf");
    if (way == QLatin1String("direct")) {
        QImage grey(300, 400, QImage::Format_Grayscale8);
        grey.fill(90);
        const PdfExporter exporter(
                [&grey, pages](QPainter &painter, PdfBandPrinter &printer) {
                    for (int page = 0; page < pages; ++page) {
                        if (page > 0)
                            printer.newPage();
                        painter.drawImage(QPoint(0, 0), grey);
                    }
                    return true;
                },
                QStringLiteral("direct"));
        QVERIFY(exporter.write(path));
        QCOMPARE(PopplerPdf(path).information(QStringLiteral("Title")), QStringLiteral("direct"));
        QCOMPARE(PopplerPdf(path).information(QStringLiteral("Creator")),
                 QStringLiteral("澜栩长图阅读器 %1").arg(QLatin1String(appVersion)));
    } else {
        const auto window = openDocument();
        if (way == QLatin1String("four-up"))
            window->onTwoColsClicked();
        QVERIFY(window->exportPdf(path));
    }

    QStringList numbers;
    for (int page = 1; page <= pages; ++page)
        numbers << QString::number(page);
    QCOMPARE(PdfPageLabelReader::labelsOf(path), numbers);
}

void tst_PdfExporter::successReplacesFileAndNamesIt()
{
    const auto window = openDocument();
    const QString path = outputDir + QStringLiteral("/long.pdf");
    QVERIFY(writeFile(path, "an older export"));

    QVERIFY(window->exportPdf(path));

    QCOMPARE(PopplerPdf(path).pageCount(), 9);
    QCOMPARE(toastText(*window), successText + path);
    // Nothing half-written is left beside the file.
    QCOMPARE(filesIn(outputDir), QStringList {QStringLiteral("long.pdf")});
}

void tst_PdfExporter::pdfNamesImageAndProgram_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QString>("title");

    // Transparent pages go in on white, through the same band substitution as opaque ones.
    QTest::newRow("Chinese name with a space")
            << QStringLiteral("长图 截屏.png") << false << QStringLiteral("长图 截屏");
    QTest::newRow("two dots") << QStringLiteral("a.b.png") << false << QStringLiteral("a.b");
    QTest::newRow("transparent pages")
            << QStringLiteral("半透明 a.b.png") << true << QStringLiteral("半透明 a.b");
}

void tst_PdfExporter::pdfNamesImageAndProgram()
{
    QFETCH(QString, image);
    QFETCH(bool, transparent);
    QFETCH(QString, title);

    QImage pixels(QImage(imagePath).convertToFormat(QImage::Format_ARGB32));
    if (transparent)
        pixels.setPixel(0, 0, qRgba(255, 255, 255, 128));
    const QString png = outputDir + QLatin1Char('/') + image;
    QVERIFY(pixels.save(png));
    MainWindow window;
    window.loadImage(png);
    const QString path = outputDir + QStringLiteral("/export.pdf");
    QVERIFY(window.exportPdf(path));

    const PopplerPdf pdf(path);
    QVERIFY(pdf.images(QStringLiteral("smask")).isEmpty());
    QCOMPARE(pdf.information(QStringLiteral("Title")), title);
    QCOMPARE(pdf.information(QStringLiteral("Creator")),
             QStringLiteral("澜栩长图阅读器 %1").arg(QLatin1String(appVersion)));
}

void tst_PdfExporter::printJobGoesByTheTitle()
{
    const QString png = outputDir + QStringLiteral("/长图 截屏.v2.png");
    QVERIFY(QFile::copy(imagePath, png));
    MainWindow window;
    window.loadImage(png);
    const QString path = outputDir + QStringLiteral("/printed.pdf");
    // A print to file keeps the job's name as its title.
    printToFile(window, path);

    QCOMPARE(PopplerPdf(path).information(QStringLiteral("Title")), QStringLiteral("长图 截屏.v2"));
}

void tst_PdfExporter::failedExportKeepsWhatWasThere_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("target");
    // The toast's second line: the reason the export met.
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder") << "none"
                                    << "missing/long.pdf"
                                    << "文件夹不存在";
    QTest::newRow("target is a folder") << "folder"
                                        << "long.pdf"
                                        << "已有同名文件夹";
    QTest::newRow("character device") << "device"
                                      << "nul"
                                      << "目标不是普通文件（设备、管道或套接字）";
    QTest::newRow("FIFO") << "fifo"
                          << "pipe"
                          << "目标不是普通文件（设备、管道或套接字）";
    QTest::newRow("dangling link") << "dangling link"
                                   << "long.pdf"
                                   << "目标是指向不存在文件的链接: %1/nowhere.pdf";
    QTest::newRow("read-only folder") << "read-only"
                                      << "ro/long.pdf"
                                      << "无法在该文件夹中创建文件: Read-only file system";
    QTest::newRow("full disk") << "full"
                               << "full/long.pdf"
                               << "磁盘已满";
}

void tst_PdfExporter::failedExportKeepsWhatWasThere()
{
    QFETCH(QString, fixture);
    QFETCH(QString, target);
    QFETCH(QString, reason);

    const auto window = openDocument();
    const QString path = outputDir + QLatin1Char('/') + target;
    const QByteArray encoded = QFile::encodeName(path);
    std::unique_ptr<SmallFileSystem> fileSystem;
    if (fixture == "folder") {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else if (fixture == "device") {
        QCOMPARE(::mknod(encoded.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    } else if (fixture == "fifo") {
        QCOMPARE(::mkfifo(encoded.constData(), 0666), 0);
    } else if (fixture == "dangling link") {
        QVERIFY(QFile::link(outputDir + QStringLiteral("/nowhere.pdf"), path));
        reason = reason.arg(outputDir);
    } else if (fixture == "read-only" || fixture == "full") {
        if (!SmallFileSystem::canMount())
            QSKIP("mounting a small file system needs root");
        fileSystem = std::make_unique<SmallFileSystem>(QFileInfo(path).path(),
                                                       fixture == "full" ? "40k" : "1m");
        QVERIFY(fileSystem->isMounted());
        QVERIFY(writeFile(path, "%PDF-1.4 the user's earlier export\n%%EOF\n"));
        QVERIFY(fixture == "full" || fileSystem->makeReadOnly());
    }
    const QString folder = QFileInfo(path).path();
    const QStringList before = filesIn(folder);
    // Opening a FIFO to read it would wait for a writer.
    const bool regular = QFileInfo(path).isFile();
    const QByteArray earlier = regular ? contentsOf(path) : QByteArray();

    QVERIFY(!window->exportPdf(path));

    QCOMPARE(toastText(*window), failureText.arg(path) + QLatin1Char('\n') + reason);
    QCOMPARE(filesIn(folder), before);
    if (regular)
        QCOMPARE(contentsOf(path), earlier);
    if (fixture == "folder")
        QCOMPARE(filesIn(path), QStringList {QStringLiteral("inside")});
    if (fixture == "device" || fixture == "fifo")
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
}

void tst_PdfExporter::failedJobKeepsExistingPdf()
{
    // The printer finishes without an error, but what reached the disk is cut short, as on
    // a full disk: the printer goes on writing to a file that is no longer the one named.
    const QString path = outputDir + QStringLiteral("/long.pdf");
    const QByteArray older = "%PDF-1.4 the user's earlier export\n%%EOF\n";
    QVERIFY(writeFile(path, older));
    const PdfExporter exporter([](QPainter &painter, QPrinter &printer) {
        painter.fillRect(QRect(0, 0, 100, 100), Qt::black);
        const QString partial = printer.outputFileName();
        QFile::remove(partial);
        writeFile(partial, "%PDF-1.4\n1 0 obj\n<< /Type /Catalog");
        return true;
    });

    QVERIFY(!exporter.write(path));

    QCOMPARE(contentsOf(path), older);
    QCOMPARE(filesIn(outputDir), QStringList {QStringLiteral("long.pdf")});
}

void tst_PdfExporter::stoppedJobWritesNothing_data()
{
    QTest::addColumn<bool>("earlierExport");

    QTest::newRow("new file") << false;
    QTest::newRow("over an earlier export") << true;
}

void tst_PdfExporter::stoppedJobWritesNothing()
{
    QFETCH(bool, earlierExport);

    const QString path = outputDir + QStringLiteral("/long.pdf");
    const QByteArray older = "%PDF-1.4 the user's earlier export\n%%EOF\n";
    if (earlierExport)
        QVERIFY(writeFile(path, older));
    const QStringList before = filesIn(outputDir);
    // A complete, valid page, and then the job is stopped.
    const PdfExporter exporter([](QPainter &painter, QPrinter &) {
        painter.fillRect(QRect(0, 0, 100, 100), Qt::black);
        return false;
    });

    QVERIFY(!exporter.write(path));

    QCOMPARE(filesIn(outputDir), before);
    if (earlierExport)
        QCOMPARE(contentsOf(path), older);
}

std::unique_ptr<MainWindow> tst_PdfExporter::openSlowDocument()
{
    // Pairs of random pixels: flat enough to be stored losslessly, and hard to compress.
    QImage image(1000, 60000, QImage::Format_RGB888);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        uchar *pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); x += 2, pixel += 6) {
            const quint32 colour = random.generate();
            for (int i = 0; i < 6; ++i)
                pixel[i] = uchar(colour >> (8 * (i % 3)));
        }
    }
    auto window = std::make_unique<MainWindow>();
    window->setAutoPage(false);
    window->document()->setImage(QPixmap::fromImage(std::move(image), Qt::NoFormatConversion));
    return window;
}

void tst_PdfExporter::cancelledExportKeepsWhatWasThere()
{
    // A document long enough that its export shows the progress dialog.
    const auto window = openSlowDocument();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QString path = outputDir + QStringLiteral("/long.pdf");
    const QByteArray older = "%PDF-1.4 the user's earlier export\n%%EOF\n";
    QVERIFY(writeFile(path, older));
    const QString toastBefore = toastText(*window);

    // Cancelled as soon as the dialog is up, as a user would; the dialog lets the timer run.
    int shownAt = -1;
    int sheets = 0;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = window->findChild<QProgressDialog *>();
        if (!dialog || !dialog->isVisible() || shownAt >= 0)
            return;
        shownAt = dialog->value();
        sheets = dialog->maximum();
        auto *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        cancel->click();
    });
    poll.start();

    QVERIFY(!window->exportPdf(path));

    QVERIFY2(shownAt > 0, "the progress dialog never showed");
    QVERIFY(shownAt < sheets);
    QCOMPARE(sheets, 43);
    QCOMPARE(contentsOf(path), older);
    QCOMPARE(filesIn(outputDir), QStringList {QStringLiteral("long.pdf")});
    // Cancelling is the user's choice, not a failure: no message.
    QCOMPARE(toastText(*window), toastBefore);
}

void tst_PdfExporter::interruptedExportKeepsWhatWasThere_data()
{
    QTest::addColumn<int>("signal");

    // Closing the session or shutting down ends a running program with these.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_PdfExporter::interruptedExportKeepsWhatWasThere()
{
    // This test runs itself again as a process of its own, which the signal then ends
    // while the window exports.
    const QByteArray childTarget = qgetenv("PAGIVO_EXPORT_TO_INTERRUPT");
    if (!childTarget.isEmpty()) {
        const auto window = openSlowDocument();
        window->show();
        window->exportPdf(QFile::decodeName(childTarget));
        return;
    }
    QFETCH(int, signal);
    const QString path = outputDir + QStringLiteral("/long.pdf");
    const QByteArray older = "%PDF-1.4 the user's earlier export\n%%EOF\n";
    QVERIFY(writeFile(path, older));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PAGIVO_EXPORT_TO_INTERRUPT"), path);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Without QtTest's crash handler the signal ends the child as it ends the program;
    // with it, the child would first wait for a debugger to print its stack.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-nocrashhandler"),
                 QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char(':')
                         + QString::fromLatin1(QTest::currentDataTag())});
    QVERIFY(child.waitForStarted());
    const auto writing = [this] {
        return !QDir(outputDir)
                        .entryList({QStringLiteral(".long.pdf.*.part")}, QDir::Files | QDir::Hidden)
                        .isEmpty();
    };
    QVERIFY2(QTest::qWaitFor(writing, 60000), "the export never began to write");
    QCOMPARE(::kill(pid_t(child.processId()), signal), 0);

    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(filesIn(outputDir), QStringList {QStringLiteral("long.pdf")});
    QCOMPARE(contentsOf(path), older);
}

void tst_PdfExporter::noDocumentWritesNothing_data()
{
    QTest::addColumn<QString>("refused");
    QTest::newRow("nothing loaded") << QString();
    QTest::newRow("only load refused") << QStringLiteral("tiny.png");
}

void tst_PdfExporter::noDocumentWritesNothing()
{
    QFETCH(QString, refused);
    MainWindow window;
    if (!refused.isEmpty()) {
        const QString tiny = outputDir + QLatin1Char('/') + refused;
        QVERIFY(QImage(10, 500, QImage::Format_RGB32).save(tiny));
        window.loadImage(tiny);
    }
    const QStringList before = filesIn(outputDir);
    const QString path = outputDir + QStringLiteral("/empty.pdf");

    QVERIFY(!window.exportPdf(path));

    QCOMPARE(filesIn(outputDir), before);
}

void tst_PdfExporter::englishTexts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english");

    QTest::newRow("success") << QStringLiteral("导出成功：%1") << QStringLiteral("Exported: %1");
    QTest::newRow("failed export") << failureText << QStringLiteral("Export to PDF failed: %1");
    QTest::newRow("not a regular file")
            << QStringLiteral("目标不是普通文件（设备、管道或套接字）")
            << QStringLiteral("The target is not a regular file (a device, FIFO or socket)");
    QTest::newRow("full disk") << QStringLiteral("磁盘已满") << QStringLiteral("The disk is full");
    QTest::newRow("failed print") << QStringLiteral("无法开始打印")
                                  << QStringLiteral("Printing could not be started");
    QTest::newRow("exporting") << QStringLiteral("正在导出PDF…")
                               << QStringLiteral("Exporting to PDF…");
    QTest::newRow("printing") << QStringLiteral("正在打印…") << QStringLiteral("Printing…");
    QTest::newRow("cancel") << QStringLiteral("取消") << QStringLiteral("Cancel");
}

void tst_PdfExporter::englishTexts()
{
    QFETCH(QString, source);
    QFETCH(QString, english);

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("norvane_en.qm"), QStringLiteral(":/i18n")));
    QCOMPARE(translator.translate("MainWindow", source.toUtf8().constData()), english);
}

void tst_PdfExporter::folderToRemember_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");

    QTest::newRow("drive path") << QStringLiteral("C:/docs/long.pdf") << QStringLiteral("C:/docs");
    QTest::newRow("absolute path")
            << QStringLiteral("/home/a/out/a.pdf") << QStringLiteral("/home/a/out");
    QTest::newRow("relative folder") << QStringLiteral("out/a.pdf") << QStringLiteral("out");
    QTest::newRow("bare name") << QStringLiteral("a.pdf") << QString();
    QTest::newRow("file in the root") << QStringLiteral("/a.pdf") << QString();
}

void tst_PdfExporter::folderToRemember()
{
    QFETCH(QString, fileName);
    QFETCH(QString, folder);

    QCOMPARE(PdfExporter::folderToRemember(fileName), folder);
}

void tst_PdfExporter::printToFile(MainWindow &window, const QString &path,
                                  const std::function<void(QPrinter *)> &choose)
{
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        if (choose)
            choose(dialog->printer());
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path);
        dialog->done(QDialog::Accepted);
    });
    poll.start();
    window.onPrintClicked();
}

void tst_PdfExporter::answerSaveDialog(const std::function<void()> &command,
                                       const std::function<void(QFileDialog *)> &answer)
{
    bool answered = false;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (dialog && !answered) {
            answered = true;
            // Queued, so that a message box the answer might raise cannot block this timer.
            QMetaObject::invokeMethod(
                    dialog, [dialog, &answer] { answer(dialog); }, Qt::QueuedConnection);
            return;
        }
        // A dialog still open after its answer, or any other one, would wait forever.
        modal->reject();
    });
    poll.start();
    command();
    QVERIFY(answered);
}

void tst_PdfExporter::saveCommandRemembersFolder()
{
    const auto window = openDocument();
    const QString first = outputDir + QStringLiteral("/first/long.pdf");
    const QString second = outputDir + QStringLiteral("/second/other.pdf");
    QVERIFY(QDir().mkpath(outputDir + QStringLiteral("/first")));
    QVERIFY(QDir().mkpath(outputDir + QStringLiteral("/second")));

    // With nothing remembered the dialog starts in the program's folder.
    QString startFolder;
    const auto exportTo = [&](const QString &path) {
        answerSaveDialog([&] { window->onSaveClicked(); },
                         [&](QFileDialog *dialog) {
                             startFolder = dialog->directory().absolutePath();
                             // Typed into the name field as a user would: selectFile() leaves a
                             // focused field unchanged.
                             auto *nameField =
                                     dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                             QVERIFY(nameField);
                             nameField->setText(path);
                             // QFileDialog keeps its accept() protected; through QDialog it
                             // runs all the same.
                             static_cast<QDialog *>(dialog)->accept();
                         });
    };
    exportTo(first);
    QCOMPARE(startFolder, QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QCOMPARE(PopplerPdf(first).pageCount(), 9);
    QCOMPARE(toastText(*window), successText + first);
    QString remembered;
    readConfigValue(configFilePath(), QStringLiteral("savepath"), remembered);
    QCOMPARE(remembered, outputDir + QStringLiteral("/first"));

    exportTo(second);
    QCOMPARE(startFolder, outputDir + QStringLiteral("/first"));
    readConfigValue(configFilePath(), QStringLiteral("savepath"), remembered);
    QCOMPARE(remembered, outputDir + QStringLiteral("/second"));
}

void tst_PdfExporter::cancelledSaveChangesNothing()
{
    const auto window = openDocument();
    QVERIFY(writeConfigValue(configFilePath(), QStringLiteral("savepath"), outputDir));
    const QString toastBefore = toastText(*window);

    answerSaveDialog([&] { window->onSaveClicked(); },
                     [](QFileDialog *dialog) { dialog->reject(); });

    QString remembered;
    readConfigValue(configFilePath(), QStringLiteral("savepath"), remembered);
    QCOMPARE(remembered, outputDir);
    QCOMPARE(filesIn(outputDir), QStringList());
    QCOMPARE(toastText(*window), toastBefore);
}

void tst_PdfExporter::saveDialogSuggestsTheImageName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("the suggestion") << QString() << "long.pdf";
    QTest::newRow("a name without a file type") << "chat"
                                                << "chat.pdf";
    QTest::newRow("a name with .pdf") << "chat.pdf"
                                      << "chat.pdf";
    QTest::newRow("another file type kept") << "chat.v2"
                                            << "chat.v2";
    QTest::newRow("a folder that does not exist") << "missing/chat" << QString();
}

void tst_PdfExporter::saveDialogSuggestsTheImageName()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    const auto window = openDocument();
    const QString folder =
            outputDir + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeConfigValue(configFilePath(), QStringLiteral("savepath"), folder));

    QString suggested;
    answerSaveDialog([&] { window->onSaveClicked(); },
                     [&](QFileDialog *dialog) {
                         suggested = dialog->selectedFiles().value(0);
                         if (!typed.isEmpty())
                             dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                                     ->setText(folder + QLatin1Char('/') + typed);
                         static_cast<QDialog *>(dialog)->accept();
                     });

    QCOMPARE(suggested, folder + QStringLiteral("/long.pdf"));
    QCOMPARE(filesIn(folder), written.isEmpty() ? QStringList() : QStringList {written});
    if (!written.isEmpty())
        QCOMPARE(toastText(*window), successText + folder + QLatin1Char('/') + written);
    // Only a folder that took the PDF is remembered; a failed export keeps the last one.
    QVERIFY(writeConfigValue(configFilePath(), QStringLiteral("savepath"), outputDir));
    answerSaveDialog([&] { window->onSaveClicked(); },
                     [&](QFileDialog *dialog) {
                         dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                                 ->setText(folder + QStringLiteral("/gone/x.pdf"));
                         static_cast<QDialog *>(dialog)->accept();
                     });
    QString remembered;
    readConfigValue(configFilePath(), QStringLiteral("savepath"), remembered);
    QCOMPARE(remembered, outputDir);
}

void tst_PdfExporter::printToFileReplacesWhenFinished()
{
    const auto window = openDocument();
    const QString folder = outputDir + QStringLiteral("/printed");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/printed.pdf");
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier PDF");
    earlier.close();

    bool answered = false;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || answered)
            return;
        answered = true;
        // The dialog's own field for the file of its "print to file" printer.
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(field);
        field->setText(target);
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });
    poll.start();
    window->onPrintClicked();

    QVERIFY(answered);
    QCOMPARE(PopplerPdf(target).pageCount(), 9);
    // The job went by way of a hidden file beside the target, which is gone.
    QCOMPARE(filesIn(folder), QStringList {QStringLiteral("printed.pdf")});
}

QTEST_MAIN(tst_PdfExporter)
#include "tst_pdfexporter.moc"
