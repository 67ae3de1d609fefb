/*
 * Tests PreviewItem, the sheet that shows one page or four pages of a document in miniature. Most
 * tests build a SegmentChain from an image and a list of page heights, put a sheet on one of its
 * segments and compare the sheet's geometry with numbers worked out by hand. Drawing is tested by
 * rendering the sheet into an image and finding the rectangle each page colour covers, so a wrong
 * scale or offset shows up as a wrong rectangle. The last tests place the sheet in a scene of its
 * own and send it mouse events, then check the effect on the segment view or the document.
 */
#include "document/previewitem.h"

#include "document/pageitem.h"
#include "document/segmentchain.h"
#include "support/testenvironment.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

/** An image 100 pixels wide whose bands of the given heights each have a colour of their own. */
QPixmap bandedImage(const QList<int> &heights, const QList<QRgb> &colours)
{
    // The heights add up to the image height, so the bands paint every pixel of an image that
    // starts out uninitialised. Each height needs a colour at the same index.
    int total = 0;
    for (const int height : heights)
        total += height;
    QImage image(100, total, QImage::Format_RGB32);
    QPainter painter(&image);
    int top = 0;
    for (int i = 0; i < heights.size(); ++i) {
        painter.fillRect(0, top, 100, heights.at(i), QColor(colours.at(i)));
        top += heights.at(i);
    }
    return QPixmap::fromImage(image);
}

/** The smallest rectangle holding every pixel of \a image for which \a match holds. */
template<typename Match>
QRect pixelsWhere(const QImage &image, Match match)
{
    // Starts as a null rectangle, which a union ignores: the first match becomes the result, and
    // without a match the result stays null.
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (match(image.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// Matches the exact colour only, so pixels blended at a scaled edge do not count.
QRect colourRect(const QImage &image, QRgb colour)
{
    return pixelsWhere(image, [colour](QRgb pixel) { return pixel == colour; });
}

// Counts every pixel darker than near-white, blended edges included. Where this equals the
// colourRect of a page, nothing else dark was drawn on the sheet.
QRect inkRect(const QImage &image)
{
    return pixelsWhere(image, [](QRgb pixel) { return qGray(pixel) < 250; });
}

// All five have a grey value of 100 or less, far below the 250 limit of inkRect, so each page
// colour also counts as ink.
const QRgb red = qRgb(200, 0, 0);
const QRgb green = qRgb(0, 200, 0);
const QRgb blue = qRgb(0, 0, 200);
const QRgb grey = qRgb(90, 90, 90);
const QRgb brown = qRgb(120, 60, 0);

} // namespace

// Qt Test runs each private slot as a test, once for every row its _data slot adds.
class tst_PreviewItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void geometry_data();
    void geometry();
    void sheetPosition_data();
    void sheetPosition();
    void marginSteps_data();
    void marginSteps();
    void marginsFollowFirstPage();
    void singleSheetsShareOneScale();
    void fourUpFitsColumnsAtHalfSize();
    void fourUpSheetsShareTallestColumn();
    void pageNumber_data();
    void pageNumber();
    void selectionFrame_data();
    void selectionFrame();
    void clickCentresSegmentView();
    void doubleClickTogglesPageNumbers();

private:
    // Declared outside the slots, so Qt Test does not take it for a test.
    static QImage render(PreviewItem &sheet);

    // Made in initTestCase, which runs before all tests, and kept until the test object is
    // destroyed.
    std::unique_ptr<TestEnvironment> environment;
};

void tst_PreviewItem::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

QImage tst_PreviewItem::render(PreviewItem &sheet)
{
    QImage canvas(sheet.boundingRect().size().toSize(), QImage::Format_RGB32);
    // Black counts as ink, so any part of the sheet that drawSheet leaves unpainted would enlarge
    // inkRect and fail the test.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    sheet.drawSheet(&painter);
    return canvas;
}

void tst_PreviewItem::geometry_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<QSizeF>("pageArea");

    // The first page is 100 x 140, 160 tall with its break handle.
    QTest::newRow("10 %") << 10 << QMarginsF(10, 16, 10, 16) << QSizeF(100, 140);
    // The sheet keeps its size of 120 x 172, and wider margins shrink the page area: 120 - 2 * 20
    // = 80 and 172 - 2 * 32 = 108.
    QTest::newRow("20 %") << 20 << QMarginsF(20, 32, 20, 32) << QSizeF(80, 108);
    QTest::newRow("30 %") << 30 << QMarginsF(30, 48, 30, 48) << QSizeF(60, 76);
    QTest::newRow("0 %") << 0 << QMarginsF() << QSizeF(120, 172);
}

void tst_PreviewItem::geometry()
{
    QFETCH(int, percent);
    QFETCH(QMarginsF, margins);
    QFETCH(QSizeF, pageArea);

    SegmentChain doc(bandedImage({140}, {red}), {140});
    PreviewItem sheet(doc.at(0), 1);
    sheet.setMarginPercent(percent);

    QCOMPARE(sheet.boundingRect(), QRectF(0, 0, 120, 172));
    QCOMPARE(sheet.sheetMargins, margins);
    QCOMPARE(sheet.pageRect.size(), pageArea);
    QVERIFY(sheet.flags() & QGraphicsItem::ItemIsSelectable);
    // Building the sheet is enough to enter it in its segment's list of sheets.
    QCOMPARE(doc.at(0)->sheets, QList<PreviewItem *> {&sheet});
}

void tst_PreviewItem::sheetPosition_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<double>("y");

    // Sheets are 172 tall and stand 32 apart.
    QTest::newRow("single, first page") << 1 << 0 << 0.0;
    QTest::newRow("single, sixth page") << 1 << 5 << 5 * 204.0;
    // Pages 0 to 3 share the first sheet at 0. Page 4 opens the second one, at 172 + 32 = 204.
    QTest::newRow("four-up, fourth page") << 4 << 3 << 0.0;
    QTest::newRow("four-up, fifth page") << 4 << 4 << 204.0;
}

void tst_PreviewItem::sheetPosition()
{
    QFETCH(int, layout);
    QFETCH(int, pageIndex);
    QFETCH(double, y);

    SegmentChain doc(bandedImage({140}, {red}), {140});
    // Set before the sheet is built, so that the sheet finds the index when it is constructed.
    doc.at(0)->setPageIndex(pageIndex);
    PreviewItem sheet(doc.at(0), layout);
    QCOMPARE(sheet.pos(), QPointF(0, y));
    QCOMPARE(sheet.sheetGap(), 32.0);
}

void tst_PreviewItem::marginSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("increase");
    QTest::addColumn<QList<int>>("percents");

    // The repeated last value checks that a further step at the limit changes nothing.
    QTest::newRow("decrease") << 10 << false << QList<int> {5, 0, 0};
    QTest::newRow("increase") << 10 << true << QList<int> {15, 20, 25, 30, 30};
    // A hand-edited margin off the 5-point grid still stays within 0 to 30.
    QTest::newRow("decrease from 3") << 3 << false << QList<int> {0, 0};
    QTest::newRow("increase from 28") << 28 << true << QList<int> {30, 30};
}

void tst_PreviewItem::marginSteps()
{
    QFETCH(int, start);
    QFETCH(bool, increase);
    QFETCH(QList<int>, percents);

    SegmentChain doc(bandedImage({140}, {red}), {140});
    PreviewItem sheet(doc.at(0), 1);
    sheet.setMarginPercent(start);
    for (const int expected : percents) {
        QCOMPARE(increase ? sheet.increaseMargin() : sheet.decreaseMargin(), expected);
        // The page is 100 wide, so the left margin in units equals the percentage.
        QCOMPARE(sheet.sheetMargins.left(), expected * 1.0);
        QCOMPARE(sheet.boundingRect(), QRectF(0, 0, 120, 172));
    }
}

void tst_PreviewItem::marginsFollowFirstPage()
{
    SegmentChain doc(bandedImage({280}, {red}), {140, 140});
    PreviewItem sheet(doc.at(0), 1);
    // The first page grows from 140 to 180, or 200 with its handle, so 10 % gives 20 above and
    // below. The sheet itself keeps the size it was built with.
    doc.at(0)->moveBreak(40);
    sheet.setMarginPercent(10);

    QCOMPARE(sheet.sheetMargins, QMarginsF(10, 20, 10, 20));
    QCOMPARE(sheet.boundingRect(), QRectF(0, 0, 120, 172));
}

void tst_PreviewItem::singleSheetsShareOneScale()
{
    SegmentChain doc(bandedImage({200, 80}, {red, green}), {140, 140});
    PreviewItem first(doc.at(0), 1);
    PreviewItem second(doc.at(1), 1);
    // The first page becomes 200 tall on a 100-wide image: every page is drawn at the scale
    // that fits it into the 140-unit page area, 0.7.
    doc.at(0)->moveBreak(60);

    const QImage upper = render(first);
    // The page is 100 * 0.7 = 70 wide and centred on the 120-wide sheet: (120 - 70) / 2 = 25.
    QCOMPARE(colourRect(upper, red), QRect(25, 16, 70, 140));
    QCOMPARE(inkRect(upper), QRect(25, 16, 70, 140));

    const QImage lower = render(second);
    // The second page is 80 tall and would fit unscaled, but at the shared 0.7 it is 56 tall,
    // centred at (172 - 56) / 2 = 58.
    QCOMPARE(colourRect(lower, green), QRect(25, 58, 70, 56));
    QCOMPARE(inkRect(lower), QRect(25, 58, 70, 56));
}

void tst_PreviewItem::fourUpFitsColumnsAtHalfSize()
{
    SegmentChain doc(bandedImage({100}, {red}), {100});
    PreviewItem sheet(doc.at(0), 4);

    // One page that would fit at full size is drawn at half size in the left column.
    const QImage canvas = render(sheet);
    // The page is 120 tall with its handle, so the margins are 10 and 12 and the page area is 100
    // x 100. Two columns of 50 halve the 100-wide page.
    QCOMPARE(colourRect(canvas, red), QRect(10, 12, 50, 50));
    QCOMPARE(inkRect(canvas), QRect(10, 12, 50, 50));
}

void tst_PreviewItem::fourUpSheetsShareTallestColumn()
{
    SegmentChain doc(bandedImage({100, 400, 100, 400, 100}, {red, green, blue, grey, brown}),
                     {100, 400, 100, 400, 100});
    PreviewItem full(doc.at(0), 4);
    for (int i = 1; i < 4; ++i)
        full.addPage(doc.at(i));
    PreviewItem last(doc.at(4), 4);

    // Columns of 500 in a page area 100 tall: scale 0.2, pages 20 wide, centred in each half.
    const QImage fullCanvas = render(full);
    // Each column is 50 wide, so a page 20 wide stands 15 in: 10 + 15 = 25 on the left and 60 + 15
    // = 75 on the right.
    QCOMPARE(colourRect(fullCanvas, red), QRect(25, 12, 20, 20));
    QCOMPARE(colourRect(fullCanvas, green), QRect(25, 32, 20, 80));
    QCOMPARE(colourRect(fullCanvas, blue), QRect(75, 12, 20, 20));
    QCOMPARE(colourRect(fullCanvas, grey), QRect(75, 32, 20, 80));

    // The last sheet keeps that scale and draws only the top of its left column.
    const QImage lastCanvas = render(last);
    // On its own this page would fit at 0.5 and be 50 wide; 20 shows that the 500-tall columns of
    // the other sheet set the scale.
    QCOMPARE(colourRect(lastCanvas, brown), QRect(25, 12, 20, 20));
    QCOMPARE(inkRect(lastCanvas), QRect(25, 12, 20, 20));
}

void tst_PreviewItem::pageNumber_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("sheetIndex");
    QTest::addColumn<int>("digits");

    QTest::newRow("hidden") << false << 11 << 0;
    QTest::newRow("first sheet") << true << 0 << 1;
    // The index counts from 0 and the number from 1: index 8 prints 9, index 9 prints 10.
    QTest::newRow("ninth sheet") << true << 8 << 1;
    QTest::newRow("tenth sheet") << true << 9 << 2;
    QTest::newRow("twelfth sheet") << true << 11 << 2;
}

void tst_PreviewItem::pageNumber()
{
    QFETCH(bool, shown);
    QFETCH(int, sheetIndex);
    QFETCH(int, digits);

    // A white page 1000 x 1427.5 makes a sheet 1200 x 1717, so only the number leaves ink.
    QImage white(1000, 1428, QImage::Format_RGB32);
    white.fill(Qt::white);
    SegmentChain doc(QPixmap::fromImage(white), {1427.5});
    PreviewItem sheet(doc.at(0), 1);
    sheet.setSheetIndex(sheetIndex);
    doc.document.setPageNumbers(shown);

    const QImage canvas = render(sheet);
    // The margins are 10 % of 1000 and of 1427.5 + 20 for the handle, that is 100 and 144.75:
    // 1427.5 + 2 * 144.75 = 1717.
    QCOMPARE(canvas.size(), QSize(1200, 1717));
    const QRect ink = inkRect(canvas);
    if (!shown) {
        QVERIFY(ink.isNull());
        return;
    }
    // The bottom right corner of the sheet: its last 240 columns and last 80 rows.
    const QRect box(960, 1637, 240, 80);
    QVERIFY2(box.contains(ink),
             qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())));
    QVERIFY(qAbs(ink.center().x() - box.center().x()) <= 6);
    QVERIFY(qAbs(ink.center().y() - box.center().y()) <= 8);
    // A digit leaves ink about 12 units wide here, two with their spacing about 28.
    QCOMPARE(ink.width() > 22 ? 2 : 1, digits);
}

void tst_PreviewItem::selectionFrame_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("throughPaint");
    QTest::addColumn<bool>("framed");

    QTest::newRow("selected, painted") << true << true << true;
    QTest::newRow("not selected, painted") << false << true << false;
    QTest::newRow("selected, sheet drawn for output") << true << false << false;
}

void tst_PreviewItem::selectionFrame()
{
    QFETCH(bool, selected);
    QFETCH(bool, throughPaint);
    QFETCH(bool, framed);

    SegmentChain doc(bandedImage({140}, {red}), {140});
    // Owns the sheet added to it. Declared after doc, it is destroyed first, so the sheet goes
    // while its segment still exists.
    QGraphicsScene sheets;
    auto *sheet = new PreviewItem(doc.at(0), 1);
    sheets.addItem(sheet);
    sheet->setSelected(selected);

    // Drawn 4 units in from the canvas edge, so that the outer frame shows too.
    const QColor background(Qt::blue);
    // The 120 x 172 sheet plus 4 units on every side.
    QImage canvas(128, 180, QImage::Format_RGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    painter.translate(4, 4);
    if (throughPaint)
        sheet->paint(&painter, nullptr, nullptr);
    else
        sheet->drawSheet(&painter);
    painter.end();

    // Half of the sheet's 172 rows, moved down by the 4 units of the translation.
    const int middle = 4 + 86;
    // The sheet's outermost columns, 0 and 119, turn black when framed; the pixels 2 units outside
    // turn light grey. Otherwise paper and background show there.
    QCOMPARE(canvas.pixelColor(4, middle), framed ? QColor(Qt::black) : QColor(Qt::white));
    QCOMPARE(canvas.pixelColor(4 + 119, middle), framed ? QColor(Qt::black) : QColor(Qt::white));
    QCOMPARE(canvas.pixelColor(2, middle), framed ? QColor(Qt::lightGray) : background);
    QCOMPARE(canvas.pixelColor(4 + 60, 4 - 2), framed ? QColor(Qt::lightGray) : background);
    // The page in the middle is drawn in every case, framed or not.
    QCOMPARE(canvas.pixelColor(4 + 60, 4 + 86), QColor(red));
}

void tst_PreviewItem::clickCentresSegmentView()
{
    QImage image(100, 1400, QImage::Format_RGB32);
    image.fill(Qt::white);
    SegmentChain doc(QPixmap::fromImage(image), {140, 140, 140, 140, 140});
    QGraphicsView segmentView(&doc.scene);
    // Much smaller than the scene, so the view has to scroll. The third of five pages leaves room
    // to scroll both ways, where a page at either end might not reach the centre.
    segmentView.resize(200, 200);

    QGraphicsScene sheets;
    auto *third = new PreviewItem(doc.at(2), 1);
    sheets.addItem(third);

    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::LeftButton);
    // Sent straight to the item, so no position is needed; the release alone, without a press,
    // must do the work.
    sheets.sendEvent(third, &release);

    const QPointF centre = segmentView.mapToScene(segmentView.viewport()->rect().center());
    // One unit of slack, as the view scrolls in whole pixels.
    QVERIFY2(qAbs(centre.y() - doc.at(2)->sceneBoundingRect().center().y()) <= 1,
             qPrintable(QString::number(centre.y())));
}

void tst_PreviewItem::doubleClickTogglesPageNumbers()
{
    SegmentChain doc(bandedImage({140}, {red}), {140});
    QGraphicsScene sheets;
    auto *sheet = new PreviewItem(doc.at(0), 1);
    sheets.addItem(sheet);

    QGraphicsSceneMouseEvent doubleClick(QEvent::GraphicsSceneMouseDoubleClick);
    doubleClick.setButton(Qt::LeftButton);
    sheets.sendEvent(sheet, &doubleClick);
    QVERIFY(doc.document.pageNumbersShown());
    // The same event again must turn the numbers back off, which tells a toggle from a plain
    // switch-on.
    sheets.sendEvent(sheet, &doubleClick);
    QVERIFY(!doc.document.pageNumbersShown());
}

// Supplies main with the application object that pixmaps and the view need.
QTEST_MAIN(tst_PreviewItem)
#include "tst_previewitem.moc"
