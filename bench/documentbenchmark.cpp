/*
 * Times the main window's commands on one image and sets the outcome against a plain reference
 * worked out from the same image or file. A typical measurement puts the window into a known
 * state, lets bestMs run the command a few times, then reads the pages or the pixmap back from the
 * window's document and compares. The non-static methods share one window, so the settings and
 * pages that one leaves behind are what the next one meets. The page heights and bands therefore
 * describe whatever was loaded, snapped or exported last.
 */
#include "documentbenchmark.h"

#include "document/document.h"
#include "document/imageloader.h"
#include "document/pagegeometry.h"
#include "document/pageitem.h"
#include "mainwindow/mainwindow.h"
#include "measuring.h"
#include "support/literalrules.h"

#include <QColorSpace>
#include <QFile>
#include <QGraphicsScene>
#include <QImageReader>
#include <QPixmap>

#include <cstdio>
#include <functional>

DocumentBenchmark::DocumentBenchmark(const QImage &source, const QString &pngPath)
    : image(source)
    , path(pngPath)
    , window(std::make_unique<MainWindow>())
{
    image.save(path);
}

// Defined here because the header only forward-declares MainWindow, and unique_ptr needs the
// complete type to delete it.
DocumentBenchmark::~DocumentBenchmark() = default;

// The untimed preparation of the cut and trim runs: setting the source image again makes a run
// start from it and not from the last run's result. Automatic paging is switched off each time
// because the load and export methods leave it on.
void DocumentBenchmark::showImage()
{
    window->setAutoPage(false);
    window->document()->setImage(QPixmap::fromImage(image));
}

// Finds the first page by what lies at a point near the scene's top left corner, then follows the
// chain of segments. When no page is there, the cast gives null and the list is empty.
QList<double> DocumentBenchmark::pageHeights() const
{
    QList<double> heights;
    QGraphicsItem *first = window->document()->pageScene()->itemAt(QPointF(10, 10), QTransform());
    for (auto *page = qgraphicsitem_cast<PageItem *>(first); page; page = page->nextSegment())
        heights << page->bodyRect().height();
    return heights;
}

// Snapping as the pixel-by-pixel rule defines it: each break in turn, on a copy of its band.
QList<double> DocumentBenchmark::literalSnapHeights(const BandRule &rule) const
{
    const int pages = PageGeometry::pageCount(image.width(), image.height());
    QList<double> tops;
    QList<double> heights;
    for (int i = 0; i < pages; ++i) {
        tops << PageGeometry::band(i, image.width()).top();
        heights << PageGeometry::band(i, image.width()).height();
    }
    // Runs from top to bottom because each shift changes the top and height from which the next
    // break's band is computed. The last page has no break below it.
    for (int i = 0; i + 1 < pages; ++i) {
        // The band is 30 % of the page height, centred on the break. For a page of 1500 rows from
        // row 0 it is 450 rows, from 1275 to 1725; a rule that picks row 200 gives 200 - 225 =
        // -25, so the page ends at 1475 and the next one grows by 25.
        const double band = 0.3 * heights[i];
        const QRect search =
                QRectF(0, tops[i] + heights[i] - band / 2, image.width(), band).toAlignedRect()
                & image.rect();
        const double delta = rule(image.copy(search), band / 2) - band / 2;
        heights[i] += delta;
        tops[i + 1] += delta;
        heights[i + 1] -= delta;
    }
    return heights;
}

DocumentBenchmark::Timing DocumentBenchmark::snapping()
{
    Timing timing;
    timing.pagivoMs = bestMs(
            3, [this] { showImage(); }, [this] { window->onAutoCutClicked(); });
    const QList<double> snapped = pageHeights();
    QList<double> literal;
    timing.referenceMs = bestMs(
            1, [] {},
            [this, &literal] {
                literal = literalSnapHeights([](const QImage &band, double) {
                    return LiteralRules::findBlankRow(band);
                });
            });
    // The doubles are compared exactly, so a break that is one row off already counts as a
    // disagreement.
    timing.agrees = snapped == literal;
    return timing;
}

DocumentBenchmark::Timing DocumentBenchmark::smartSnapping()
{
    // One break fewer than pages; a single page has none, hence the std::max that keeps the
    // division from dividing by zero.
    const int breaks = PageGeometry::pageCount(image.width(), image.height()) - 1;
    const auto msPerBreak = [this, breaks](bool smart) {
        window->setSmartBreaks(smart);
        // More runs than elsewhere: a run takes only a few milliseconds.
        return bestMs(
                       7, [this] { showImage(); }, [this] { window->onAutoCutClicked(); })
                / std::max(breaks, 1);
    };
    Timing timing;
    timing.referenceMs = msPerBreak(false);
    // The smart runs must come last, because pageHeights below reads the layout that the latest
    // run left.
    timing.pagivoMs = msPerBreak(true);
    timing.agrees = pageHeights() == literalSnapHeights(LiteralRules::findSmartRow);
    // Put back so that a later snapping() is timed with the light-row rule.
    window->setSmartBreaks(false);
    return timing;
}

DocumentBenchmark::Timing DocumentBenchmark::trimming()
{
    Timing timing;
    timing.pagivoMs = bestMs(
            3, [this] { showImage(); }, [this] { window->onAutoTrimClicked(); });
    const QImage trimmed = window->document()->pixmap().toImage();
    QImage literal;
    // What the command did with the pixel-by-pixel rule: find the content, then copy it.
    timing.referenceMs = bestMs(
            1, [] {}, [this, &literal] { literal = image.copy(LiteralRules::contentRect(image)); });
    timing.agrees = trimmed == literal;
    return timing;
}

DocumentBenchmark::Timing DocumentBenchmark::loading()
{
    Timing timing;
    // Zero lifts Qt's limit on the memory of a decoded image, for the whole process; a tall image
    // could otherwise be refused.
    QImageReader::setAllocationLimit(0);
    timing.referenceMs = bestMs(
            2, [] {}, [this] { QImageReader(path).read(); });
    window->setAutoPage(true);
    timing.pagivoMs = bestMs(
            2, [] {}, [this] { window->loadImage(path); });
    timing.agrees = window->document()->pixmap().toImage() == image;
    return timing;
}

DocumentBenchmark::Timing DocumentBenchmark::colourConversion(const QString &taggedPngPath)
{
    Timing timing;
    QImageReader::setAllocationLimit(0);
    timing.referenceMs = bestMs(
            3, [] {}, [&taggedPngPath] { QImageReader(taggedPngPath).read(); });
    QImage image;
    // Decoding is the preparation, so just the conversion is timed, and each run gets an
    // unconverted image.
    timing.pagivoMs = bestMs(
            3, [&image, &taggedPngPath] { image = QImageReader(taggedPngPath).read(); },
            [&image] { image = ImageLoader::inSrgb(std::move(image)); });
    timing.agrees = image.colorSpace() == QColorSpace(QColorSpace::SRgb);
    return timing;
}

DocumentBenchmark::Timing DocumentBenchmark::wholeJob(bool fourUp, const QString &pdfPath)
{
    Timing timing;
    QImageReader::setAllocationLimit(0);
    timing.referenceMs = bestMs(
            2, [] {}, [this] { QImageReader(path).read(); });
    window->setAutoPage(true);
    window->loadImage(path);
    // The layout shown stays when a file is opened.
    if (fourUp != (window->document()->sheetScene() == window->document()->quadScene()))
        window->onTwoColsClicked();
    timing.pagivoMs = bestMs(
            2, [] {},
            [this, &pdfPath, &timing] {
                window->loadImage(path);
                // The export stands left of the &&, so it runs even after an earlier failure; in
                // the other order a failed run would make the next one look fast.
                timing.agrees = window->exportPdf(pdfPath) && timing.agrees;
            });
    return timing;
}

double DocumentBenchmark::exportPdf(const QString &pdfPath)
{
    window->setAutoPage(true);
    window->loadImage(path);
    if (window->document()->sheetScene() != window->document()->singleScene())
        window->onTwoColsClicked();
    return bestMs(
            1, [] {}, [this, &pdfPath] { window->exportPdf(pdfPath); });
}

QList<QRect> DocumentBenchmark::pageBands() const
{
    // Pages meet at rounded breaks, and the last one is cut at the image's bottom.
    QList<QRect> bands;
    double top = 0;
    for (const double height : pageHeights()) {
        // The running top stays unrounded, so rounding errors don't add up: three pages of 100.4
        // rows give the breaks 100, 201 and 301.
        const int from = qRound(top);
        const int to = qRound(top + height);
        bands << (QRect(0, from, image.width(), to - from) & image.rect());
        top += height;
    }
    return bands;
}

int DocumentBenchmark::measureMemory(const QString &pngPath, const QString &pdfPath)
{
    MainWindow window;
    // Taken once the window exists, so its cost is in the first figure. The peak never falls, so
    // earlier work in the same process would hide that of this job.
    const qint64 before = peakResidentBytes();
    window.setAutoPage(true);
    window.loadImage(pngPath);
    window.onAutoTrimClicked();
    if (!window.exportPdf(pdfPath))
        return 1;
    std::printf("%lld %lld\n", before, peakResidentBytes());
    return 0;
}
