/*
 * Prints ten coloured sheets through SheetPrinter into PDF files, then reads the files back to see
 * which sheet landed on which page. A sheet's number is carried by its hue: colourOfSheet() turns
 * the number into a colour, and sheetOnPage() turns the colour found on a rendered page back into
 * the number. init() rebuilds the document and both scenes before each test, so a test may clear
 * the scene it prints. The range tests go through printToPdf(), while the progress and abandon
 * tests drive the painter themselves because they pass a callback.
 */
#include "document/document.h"
#include "document/pageitem.h"
#include "document/previewitem.h"
#include "output/sheetprinter.h"
#include "popplerpdf.h"
#include "support/testenvironment.h"

#include <QGraphicsScene>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QtTest>

#include <memory>

namespace {

const int sheetCount = 10;
const int pageWidth = 100;
const int pageHeight = 142;

// Sheet n (counted from 1) shows a band of its own colour, so a printed page tells which
// sheet it holds.
QColor colourOfSheet(int number)
{
    // Hues are 36 degrees apart: sheet 1 gets 0 and sheet 10 gets 324. An eleventh sheet would
    // reach 360, the same red as sheet 1, so raising sheetCount needs a smaller step.
    return QColor::fromHsv((number - 1) * 36, 255, 220);
}

} // namespace

class tst_SheetPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pageRange_data();
    void pageRange();
    void emptySceneDrawsNothing();
    void progressFollowsEachSheet_data();
    void progressFollowsEachSheet();
    void abandonedPrintToFileLeavesNoFile();

private:
    QString printToPdf(const QPageRanges &ranges, int *printed = nullptr);
    int sheetOnPage(const PopplerPdf &pdf, int page) const;
    static void printToFile(QPrinter &printer, const QString &fileName);

    // Members are destroyed in reverse order when the fixture goes: the sheets before the pages
    // they were made from, and the pages before the document they were given.
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<Document> document;
    std::unique_ptr<QGraphicsScene> pageScene;
    std::unique_ptr<QGraphicsScene> sheetScene;
};

void tst_SheetPrinter::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_SheetPrinter::init()
{
    // Ten single-layout sheets, linked in order as pagination links them.
    QImage image(pageWidth, sheetCount * pageHeight, QImage::Format_RGB32);
    for (int number = 1; number <= sheetCount; ++number) {
        // The painter is a temporary that ends with this statement, so none is active on the image
        // when it becomes a pixmap.
        QPainter(&image).fillRect(0, (number - 1) * pageHeight, pageWidth, pageHeight,
                                  colourOfSheet(number));
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    document = std::make_unique<Document>();
    pageScene = std::make_unique<QGraphicsScene>();
    sheetScene = std::make_unique<QGraphicsScene>();
    PageItem *previousPage = nullptr;
    PreviewItem *previousSheet = nullptr;
    for (int i = 0; i < sheetCount; ++i) {
        auto *page = new PageItem(pixmap, QRectF(0, i * pageHeight, pageWidth, pageHeight),
                                  document.get());
        page->setPageIndex(i);
        if (previousPage)
            previousPage->setNextSegment(page);
        // The scene takes ownership of the item, so nothing here deletes it; the same goes for the
        // sheet added to sheetScene.
        pageScene->addItem(page);
        auto *sheet = new PreviewItem(page, 1);
        // Indexes count from 0, but page ranges and colours count from 1: index 2 is sheet 3.
        sheet->setSheetIndex(i);
        if (previousSheet)
            previousSheet->setNextSheet(sheet);
        sheetScene->addItem(sheet);
        previousPage = page;
        previousSheet = sheet;
    }
}

// Returns an empty name, with *printed left as it was, if the painter can't start on the file.
QString tst_SheetPrinter::printToPdf(const QPageRanges &ranges, int *printed)
{
    const QString fileName = environment->dir() + QStringLiteral("/printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageRanges(ranges);
    QPainter painter;
    if (!painter.begin(&printer))
        return QString();
    const int count = SheetPrinter(sheetScene.get()).print(painter, printer);
    if (printed)
        *printed = count;
    // Ending the painter completes the PDF, so it has to happen before the caller opens the file.
    painter.end();
    return fileName;
}

// Pages count from 1. The result is 0 when the centre matches no sheet, as on a blank white page.
int tst_SheetPrinter::sheetOnPage(const PopplerPdf &pdf, int page) const
{
    const QImage image = pdf.renderPage(page, 20);
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    for (int number = 1; number <= sheetCount; ++number) {
        const QColor expected = colourOfSheet(number);
        // The nearest colours, such as sheet 4 at about (44, 220, 0) and sheet 5 at (0, 220, 88),
        // differ by some 88 in one channel, so a tolerance under 24 leaves room for rendering but
        // can't match two sheets.
        if (qAbs(centre.red() - expected.red()) < 24 && qAbs(centre.green() - expected.green()) < 24
            && qAbs(centre.blue() - expected.blue()) < 24)
            return number;
    }
    return 0;
}

void tst_SheetPrinter::pageRange_data()
{
    QTest::addColumn<QPageRanges>("ranges");
    QTest::addColumn<QList<int>>("sheets");

    const auto ranges = [](const QList<QPair<int, int>> &spans) {
        QPageRanges result;
        for (const auto &span : spans)
            result.addRange(span.first, span.second);
        return result;
    };
    // An empty QPageRanges stands for the whole document.
    QTest::newRow("no range chosen") << QPageRanges() << QList<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("3 to 5") << ranges({{3, 5}}) << QList<int> {3, 4, 5};
    QTest::newRow("last sheet alone") << ranges({{10, 10}}) << QList<int> {10};
    // Sheets 11 to 15 don't exist and must not turn into blank pages.
    QTest::newRow("range past the end") << ranges({{9, 15}}) << QList<int> {9, 10};
    // What the print dialog makes of "2,5" and of "1-2,7-8".
    QTest::newRow("2,5") << ranges({{2, 2}, {5, 5}}) << QList<int> {2, 5};
    // Skipped sheets leave no gap in the file: its third page shows sheet 7.
    QTest::newRow("1-2,7-8") << ranges({{1, 2}, {7, 8}}) << QList<int> {1, 2, 7, 8};
}

void tst_SheetPrinter::pageRange()
{
    QFETCH(QPageRanges, ranges);
    QFETCH(QList<int>, sheets);

    int printed = 0;
    const PopplerPdf pdf(printToPdf(ranges, &printed));
    QCOMPARE(printed, sheets.size());
    // A failed comparison leaves the test here, so the loop below doesn't ask for pages the file
    // lacks.
    QCOMPARE(pdf.pageCount(), sheets.size());
    QList<int> found;
    for (int page = 1; page <= sheets.size(); ++page)
        found << sheetOnPage(pdf, page);
    QCOMPARE(found, sheets);
}

void tst_SheetPrinter::emptySceneDrawsNothing()
{
    sheetScene->clear();
    // Starting at -1 shows that the 0 expected below came from print() and not from a painter that
    // failed to start.
    int printed = -1;
    const PopplerPdf pdf(printToPdf(QPageRanges(), &printed));
    QCOMPARE(printed, 0);
    // Beginning a print job opens its first page, so the file has one page although no sheet was
    // drawn.
    QCOMPARE(pdf.pageCount(), 1);
}

// Call it before the painter begins, as the job takes its format and file name from these
// settings.
void tst_SheetPrinter::printToFile(QPrinter &printer, const QString &fileName)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
}

void tst_SheetPrinter::progressFollowsEachSheet_data()
{
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<QList<QPoint>>("calls");
    QTest::addColumn<int>("pages");

    QTest::newRow("every sheet") << 0 << 0 << 0
                                 << QList<QPoint> {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10},
                                                   {6, 10}, {7, 10}, {8, 10}, {9, 10}, {10, 10}}
                                 << 10;
    // The total counts the sheets chosen, not those in the scene, and drawn starts at 1 whatever
    // the first page is.
    QTest::newRow("3 to 5") << 3 << 5 << 0 << QList<QPoint> {{1, 3}, {2, 3}, {3, 3}} << 3;
    QTest::newRow("stopped after the second")
            << 0 << 0 << 2 << QList<QPoint> {{1, 10}, {2, 10}} << 2;
    QTest::newRow("stopped after the first of a range")
            << 4 << 8 << 1 << QList<QPoint> {{1, 5}} << 1;
}

void tst_SheetPrinter::progressFollowsEachSheet()
{
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(int, stopAfter);
    QFETCH(QList<QPoint>, calls);
    QFETCH(int, pages);

    const QString fileName = environment->dir() + QStringLiteral("/progress.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printToFile(printer, fileName);
    printer.setFromTo(fromPage, toPage);
    QPainter painter;
    QVERIFY(painter.begin(&printer));
    // Each call as (sheets drawn, sheets in the job).
    QList<QPoint> told;
    const int printed =
            SheetPrinter(sheetScene.get()).print(painter, printer, [&](int drawn, int total) {
                told << QPoint(drawn, total);
                // Returning false stops the job after the sheet just drawn, which stays in the
                // file. As drawn starts at 1, a stopAfter of 0 never stops it.
                return drawn != stopAfter;
            });
    painter.end();

    QCOMPARE(told, calls);
    QCOMPARE(printed, pages);
    QCOMPARE(PopplerPdf(fileName).pageCount(), pages);
}

void tst_SheetPrinter::abandonedPrintToFileLeavesNoFile()
{
    // Printing to a file, as the print dialog offers: the file holds the sheets drawn so far
    // until the abandoned job takes it away.
    const QString fileName = environment->dir() + QStringLiteral("/abandoned.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printToFile(printer, fileName);
    QPainter painter;
    QVERIFY(painter.begin(&printer));
    // Stops after two sheets and leaves the painter active, the state in which abandon() is
    // called.
    SheetPrinter(sheetScene.get()).print(painter, printer, [](int drawn, int) {
        return drawn < 2;
    });
    // Without this check, the last one would also pass if no file had ever been written.
    QVERIFY(QFile::exists(fileName));

    SheetPrinter::abandon(painter, printer);

    QVERIFY(!painter.isActive());
    QVERIFY(!QFile::exists(fileName));
}

// Creates the application object that pixmaps and graphics items need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_SheetPrinter)
#include "tst_sheetprinter.moc"
