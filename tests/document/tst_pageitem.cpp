/*
 * Drives PageItem segments, built as a chain over one image by SegmentChain, and checks where the
 * page breaks between them end up. Most tests send hand-made hover and mouse events through the
 * scene; others call moveBreak(), snapBreak() or paint() directly. The test images carry the
 * answer in their pixels: light rows mark gaps a break may land in, and coded rows show which part
 * of the image each page draws. A press takes hold of a handle only after a hover over it, so
 * gestures start with a hover.
 */
#include "document/pageitem.h"

#include "document/segmentchain.h"
#include "support/testenvironment.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

// One event for one segment. The position is in that segment's own coordinates, so on a page of
// 1000 rows y 1010 lies in the handle. The modifiers come last and have a default, which lets the
// helpers below leave them out.
struct Gesture
{
    QEvent::Type type;
    int segment;
    QPointF pos;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Hands the event straight to the chosen item instead of letting the scene look up what lies under
// the pointer. A drag can therefore go on far outside the segment, and no enter or leave events
// arise on the way.
void send(SegmentChain &doc, const Gesture &gesture)
{
    PageItem *item = doc.at(gesture.segment);
    if (gesture.type == QEvent::GraphicsSceneHoverMove) {
        QGraphicsSceneHoverEvent event(gesture.type);
        event.setPos(gesture.pos);
        // Mapped at the moment of sending, because an earlier gesture may have moved the segment.
        event.setScenePos(item->mapToScene(gesture.pos));
        doc.scene.sendEvent(item, &event);
        return;
    }
    QGraphicsSceneMouseEvent event(gesture.type);
    event.setPos(gesture.pos);
    event.setScenePos(item->mapToScene(gesture.pos));
    event.setButton(Qt::LeftButton);
    // Qt lists here the buttons still held after the event, so a release of the only button leaves
    // none, while button() still names the left one.
    event.setButtons(gesture.type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton
                                                                       : Qt::LeftButton);
    event.setModifiers(gesture.modifiers);
    doc.scene.sendEvent(item, &event);
}

// Sends in list order; the segments keep their hover and drag state from one gesture to the next.
void send(SegmentChain &doc, const QList<Gesture> &gestures)
{
    for (const Gesture &gesture : gestures)
        send(doc, gesture);
}

Gesture hover(int segment, double x, double y)
{
    return {QEvent::GraphicsSceneHoverMove, segment, QPointF(x, y)};
}
Gesture press(int segment, double x, double y)
{
    return {QEvent::GraphicsSceneMousePress, segment, QPointF(x, y)};
}
Gesture move(int segment, double x, double y)
{
    return {QEvent::GraphicsSceneMouseMove, segment, QPointF(x, y)};
}
Gesture release(int segment, double x, double y)
{
    return {QEvent::GraphicsSceneMouseRelease, segment, QPointF(x, y)};
}
Gesture doubleClick(int segment, double x, double y)
{
    return {QEvent::GraphicsSceneMouseDoubleClick, segment, QPointF(x, y)};
}

// White unless told otherwise, so that each row counts as light and a snap finds a gap at the very
// start of its band.
QPixmap plainImage(int width, int height, QRgb colour = qRgb(255, 255, 255))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

/** A dark image 10 pixels wide with the given number of white pixels in some rows. */
QPixmap textImage(int height, const QList<QPair<int, int>> &lightRows)
{
    QImage image(10, height, QImage::Format_RGB32);
    image.fill(qRgb(40, 40, 40));
    // Each pair is a row and a count of pixels lit from the left: {105, 5} lights half of row 105.
    // A count above 10 would write outside the image.
    for (const auto &row : lightRows) {
        for (int x = 0; x < row.second; ++x)
            image.setPixel(x, row.first, qRgb(255, 255, 255));
    }
    return QPixmap::fromImage(image);
}

/**
 * A dark image 10 pixels wide whose rows carry their number in green and blue, so that a
 * drawing can be read back row by row; \a lightRows have a light red channel.
 */
QPixmap rowCodedImage(int height, const QList<int> &lightRows = {})
{
    QImage image(10, height, QImage::Format_RGB32);
    // Row 300 is stored as green 44 and blue 1, and drawnRows() reads it back as 44 + (1 << 8) =
    // 300. Red stays out of the code, so it is free to mark light rows.
    for (int y = 0; y < height; ++y) {
        const int red = lightRows.contains(y) ? 255 : 40;
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(red, y & 0xff, y >> 8));
    }
    return QPixmap::fromImage(image);
}

/**
 * The gap pattern of textImage(200, whiteRows(95, 99) + whiteRows(105, 108)) in \a format,
 * as the image loader keeps it; the upper gap is white but fully transparent.
 */
QPixmap transparentGapImage(QImage::Format format)
{
    // ARGB32 is not premultiplied, so a pixel with alpha 0 keeps its white colour. In a
    // premultiplied format the colour would be lost before the conversion below.
    QImage image(10, 200, QImage::Format_ARGB32);
    image.fill(qRgb(40, 40, 40));
    for (int y = 95; y <= 108; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (y <= 99)
                image.setPixel(x, y, qRgba(255, 255, 255, 0));
            else if (y >= 105)
                image.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    // The palette is written by hand so that it surely holds a transparent white entry next to an
    // opaque one; an automatic conversion would pick its own colours.
    if (format == QImage::Format_Indexed8) {
        QImage indexed(image.size(), QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(40, 40, 40), qRgba(255, 255, 255, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Alpha is tested first, since the transparent pixels have a red of 255 too and
                // would otherwise get the opaque entry 2.
                indexed.setPixel(x, y, qAlpha(pixel) == 0 ? 1 : qRed(pixel) == 255 ? 2 : 0);
            }
        }
        return QPixmap::fromImage(indexed, Qt::NoFormatConversion);
    }
    // Without the flag, fromImage() may change the pixels to a format that suits the platform, and
    // the case would no longer test the format it names.
    return QPixmap::fromImage(image.convertToFormat(format), Qt::NoFormatConversion);
}

/**
 * Columns of black and white, which no break rule takes for a gap, with rows of white (a gap
 * for both rules) and rows of one dark grey (a gap for the smart rule only).
 */
QPixmap stripedImage(int height, const QList<int> &white, const QList<int> &dark)
{
    QImage image(100, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb stripe = x % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            // A row named in both lists comes out white, as white is tested first.
            image.setPixel(x, y,
                           white.contains(y)          ? qRgb(255, 255, 255)
                                   : dark.contains(y) ? qRgb(30, 30, 30)
                                                      : stripe);
        }
    }
    return QPixmap::fromImage(image);
}

// Both ends are included: 95 to 99 gives five rows. The count of 10 is the full width of a
// textImage().
QList<QPair<int, int>> whiteRows(int first, int last)
{
    QList<QPair<int, int>> rows;
    for (int y = first; y <= last; ++y)
        rows.append({y, 10});
    return rows;
}

} // namespace

// Lets a test data column hold lists of Gesture. The macro has to stand at global scope, hence
// after the unnamed namespace.
Q_DECLARE_METATYPE(Gesture)

class tst_PageItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void dragBreak_data();
    void dragBreak();
    void gesturesThatMoveNothing_data();
    void gesturesThatMoveNothing();
    void hoverFromHandleIntoNextSegment();
    void dragOnLastSegment();
    void droppedBreakLandsInNearbyGap_data();
    void droppedBreakLandsInNearbyGap();
    void clickOnBarChoosesBreak();
    void moveBreakLowersPageAspect_data();
    void moveBreakLowersPageAspect();
    void handleLooks_data();
    void handleLooks();
    void snapBreak_data();
    void snapBreak();
    void repeatedSnapsAlternate();
    void snapOnSingleSegment();
    void pageJoinsDrawEveryRowOnce_data();
    void pageJoinsDrawEveryRowOnce();
    void noPageBelowTheImage_data();
    void noPageBelowTheImage();

private:
    static QList<double> tops(const SegmentChain &doc);
    static void snapAll(SegmentChain &doc);
    static QList<int> drawnRows(const PageItem &segment);

    // Set up once before the first test function and kept until the test object goes.
    std::unique_ptr<TestEnvironment> environment;
};

void tst_PageItem::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

// The first image row of each page in chain order, which gives the position of all breaks at once.
QList<double> tst_PageItem::tops(const SegmentChain &doc)
{
    QList<double> result;
    for (const PageItem *segment : doc.segments)
        result.append(segment->sourceRect.top());
    return result;
}

// Goes from top to bottom, and the order matters: a snap changes the height of the next page, and
// the next search band is measured from that height. The loop ends when the last segment returns
// no successor.
void tst_PageItem::snapAll(SegmentChain &doc)
{
    for (PageItem *segment = doc.at(0); segment; segment = segment->nextSegment())
        segment->snapBreak();
}

/** The image rows a segment draws, read back from a row-coded image drawn 8 times taller. */
QList<int> tst_PageItem::drawnRows(const PageItem &segment)
{
    const double scale = 8;
    // Rounded up so that a page with a fractional height fits: 105.2 rows need 841.6 canvas rows
    // and get 842.
    QImage canvas(2, qCeil(segment.sourceRect.height() * scale), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    segment.drawSegment(&painter, QRectF(0, 0, 2, segment.sourceRect.height() * scale));
    painter.end();

    QList<int> rows;
    for (int y = 0; y < canvas.height(); ++y) {
        const QRgb pixel = canvas.pixel(0, y);
        const int row = qGreen(pixel) + (qBlue(pixel) << 8);
        // Pixels that are not fully opaque belong to no row. The run of canvas rows showing the
        // same image row counts once, so a repeat directly after itself within one page goes
        // unnoticed, but a row shared by two pages appears in both lists.
        if (qAlpha(pixel) == 255 && (rows.isEmpty() || rows.last() != row))
            rows.append(row);
    }
    return rows;
}

void tst_PageItem::construction()
{
    SegmentChain doc(plainImage(700, 3000), {1000, 1000, 1000});

    // The bounding rect is the body of 1000 rows plus the handle of 20 below it, which is why the
    // segments follow each other at steps of 1020 in the scene but 1000 in the image.
    QCOMPARE(doc.at(0)->boundingRect(), QRectF(0, 0, 700, 1020));
    QCOMPARE(doc.at(1)->bodyRect(), QRectF(0, 0, 700, 1000));
    QCOMPARE(doc.at(1)->handleRect, QRectF(0, 1000, 700, 20));
    QCOMPARE(doc.at(1)->dragRect, QRectF());
    QCOMPARE(doc.at(1)->prevSegment, doc.at(0));
    QCOMPARE(doc.at(0)->nextSegment(), doc.at(1));
    QCOMPARE(doc.at(2)->nextSegment(), nullptr);
    // Each segment sits directly under the handle above it.
    QCOMPARE(doc.at(1)->pos(), QPointF(0, 1020));
    QCOMPARE(doc.at(2)->pos(), QPointF(0, 2040));
    QCOMPARE(doc.at(0)->type(), int(PageItem::Type));
    QVERIFY(doc.at(0)->acceptHoverEvents());
}

void tst_PageItem::dragBreak_data()
{
    QTest::addColumn<double>("grab");
    QTest::addColumn<QList<double>>("moves");
    QTest::addColumn<double>("markerY");
    QTest::addColumn<double>("releaseY");
    QTest::addColumn<double>("height");

    // Two pages of 1000 rows: the break may go from 800 to 1200, less the grab offset.
    QTest::newRow("down inside the band")
            << 5.0 << QList<double> {1100} << 1095.0 << 1100.0 << 1095.0;
    QTest::newRow("up inside the band") << 10.0 << QList<double> {850} << 840.0 << 850.0 << 840.0;
    QTest::newRow("at the upper limit") << 12.0 << QList<double> {800} << 788.0 << 800.0 << 788.0;
    // Outside the band the marker stops following and stays at 900, yet the release still counts:
    // it is cut to the limit of 800. Marker and final height differ for that reason.
    QTest::newRow("released above the band")
            << 0.0 << QList<double> {900, 500} << 900.0 << 500.0 << 800.0;
    // The limit applies to the pointer, and the grab offset is taken off afterwards: 1500 is cut
    // to 1200, and 1200 - 20 = 1180.
    QTest::newRow("released below the band")
            << 20.0 << QList<double> {1150, 1500} << 1130.0 << 1500.0 << 1180.0;
}

void tst_PageItem::dragBreak()
{
    QFETCH(double, grab);
    QFETCH(QList<double>, moves);
    QFETCH(double, markerY);
    QFETCH(double, releaseY);
    QFETCH(double, height);

    SegmentChain doc(plainImage(700, 3000), {1000, 1000, 1000});
    PageItem *first = doc.at(0);
    PageItem *second = doc.at(1);
    PageItem *third = doc.at(2);
    // Kept from before the drag, because a break trades rows only between the two pages it
    // separates.
    const QPointF thirdPos = third->pos();
    const QRectF thirdSource = third->sourceRect;

    // The grab offset is the distance from the top of the handle to the pointer; without it the
    // break would jump by that much at the first move.
    send(doc, {hover(0, 300, 1000 + grab), press(0, 300, 1000 + grab)});
    QVERIFY(first->dragging);
    QCOMPARE(first->grabOffset, grab);
    for (const double y : moves)
        send(doc, move(0, 300, y));

    // The marker stays where the pointer last was inside the band, and the segment under
    // it draws the same line.
    QCOMPARE(first->dragRect.top(), markerY);
    QVERIFY(second->dragging);
    // The lower segment holds the marker in its own coordinates, so it is mapped to the scene,
    // where the first segment starts at 0. After an upward drag the line is not over the lower
    // segment, whose own marker rests on its handle. The last move to 1500 is checked by neither
    // branch.
    if (moves.last() > 1000 && moves.last() < 1200)
        QCOMPARE(second->mapToScene(second->dragRect.topLeft()).y(), markerY);
    else if (moves.last() < 1000)
        QCOMPARE(second->dragRect, second->handleRect);

    send(doc, release(0, 300, releaseY));
    QVERIFY(!first->dragging);
    QVERIFY(!second->dragging);
    QVERIFY(!first->hasCursor());

    // For a break at 1095 the second page keeps 905 rows, starts at image row 1095 and sits at
    // 1115 in the scene, 20 lower for the handle. The two heights add up to 2000 in each case.
    QCOMPARE(first->sourceRect.height(), height);
    QCOMPARE(first->sourceRect.height() + second->sourceRect.height(), 2000.0);
    QCOMPARE(second->sourceRect.top(), height);
    QCOMPARE(second->pos(), QPointF(0, height + 20));
    QCOMPARE(second->bodyRect(), QRectF(0, 0, 700, 2000 - height));
    QCOMPARE(second->handleRect, QRectF(0, 2000 - height, 700, 20));
    QCOMPARE(third->pos(), thirdPos);
    QCOMPARE(third->sourceRect, thirdSource);
}

void tst_PageItem::gesturesThatMoveNothing_data()
{
    QTest::addColumn<QList<Gesture>>("gestures");

    // The move passes y 1100, beyond the handle, but where the press lands decides whether a drag
    // begins.
    QTest::newRow("press on the body") << QList<Gesture> {
            hover(0, 300, 500), press(0, 300, 500), move(0, 300, 1100), release(0, 300, 1100)};
    QTest::newRow("press above after the pointer moved on into the next segment")
            << QList<Gesture> {hover(0, 300, 1010), hover(1, 300, 30), press(0, 300, 1010),
                               move(0, 300, 1100), release(0, 300, 1100)};
    // No press is sent, only the double click, so the move after it finds no drag to carry on.
    QTest::newRow("double click on the handle")
            << QList<Gesture> {hover(0, 300, 1010), doubleClick(0, 300, 1010), move(0, 300, 1100)};
}

void tst_PageItem::gesturesThatMoveNothing()
{
    QFETCH(QList<Gesture>, gestures);

    SegmentChain doc(plainImage(700, 2000), {1000, 1000});
    send(doc, gestures);

    QVERIFY(!doc.at(0)->dragging);
    QVERIFY(!doc.at(1)->dragging);
    QCOMPARE(doc.at(0)->sourceRect, QRectF(0, 0, 700, 1000));
    QCOMPARE(doc.at(1)->sourceRect, QRectF(0, 1000, 700, 1000));
}

void tst_PageItem::hoverFromHandleIntoNextSegment()
{
    SegmentChain doc(plainImage(700, 2000), {1000, 1000});
    PageItem *first = doc.at(0);

    // Row 1000 is the first row of the handle and belongs to it; 999, used below, is the last row
    // of the body.
    send(doc, hover(0, 300, 1000));
    QVERIFY(first->handleHovered);
    QVERIFY(first->hasCursor());
    QCOMPARE(first->cursor().shape(), Qt::SplitVCursor);

    // Only the second segment gets this event and the first gets no leave event, so it is the
    // neighbour's hover that has to take the split cursor away.
    send(doc, hover(1, 300, 10));
    QVERIFY(!first->hasCursor());

    send(doc, hover(0, 300, 999));
    QVERIFY(!first->handleHovered);
}

// The last page has a handle but no page below to trade rows with. A drag starts there as usual,
// but its marker stays on the handle and the release changes no page.
void tst_PageItem::dragOnLastSegment()
{
    SegmentChain doc(plainImage(700, 2000), {1000, 1000});
    PageItem *last = doc.at(1);

    send(doc, {hover(1, 300, 1010), press(1, 300, 1010)});
    QVERIFY(last->dragging);
    send(doc, move(1, 300, 900));
    QCOMPARE(last->dragRect, last->handleRect);

    send(doc, release(1, 300, 900));
    QVERIFY(!last->dragging);
    QVERIFY(!last->hasCursor());
    QCOMPARE(last->sourceRect, QRectF(0, 1000, 700, 1000));
    QCOMPARE(doc.at(0)->sourceRect, QRectF(0, 0, 700, 1000));
}

void tst_PageItem::moveBreakLowersPageAspect_data()
{
    QTest::addColumn<double>("pageHeight");
    QTest::addColumn<QList<double>>("deltas");
    QTest::addColumn<double>("aspect");

    // The image is 1000 wide, so a page of 1428 + 572 = 2000 rows has an aspect of 1000 / 2000 =
    // 0.5.
    QTest::newRow("upper page made taller") << 1428.0 << QList<double> {572} << 0.5;
    QTest::newRow("lower page made taller") << 1428.0 << QList<double> {-572} << 0.5;
    // The aspect is only ever lowered here: moving the break back restores the heights but not the
    // earlier value.
    QTest::newRow("moved back") << 1428.0 << QList<double> {572, -572} << 0.5;
    // The tallest page reaches 1100 rows, an aspect of about 0.909, which is above the starting
    // value and leaves it alone.
    QTest::newRow("no page narrower than the start")
            << 1000.0 << QList<double> {100, -200} << 0.70707071;
}

void tst_PageItem::moveBreakLowersPageAspect()
{
    QFETCH(double, pageHeight);
    QFETCH(QList<double>, deltas);
    QFETCH(double, aspect);

    SegmentChain doc(plainImage(1000, 3000), {pageHeight, pageHeight});
    for (const double delta : deltas)
        doc.at(0)->moveBreak(delta);

    QCOMPARE(doc.document.pageAspect(), aspect);
    QCOMPARE(doc.at(0)->sourceRect.height() + doc.at(1)->sourceRect.height(), 2 * pageHeight);
}

void tst_PageItem::handleLooks_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<QColor>("fill");

    QTest::newRow("resting") << false << false << QColor(0, 0, 0, 20);
    QTest::newRow("hovered") << true << false << QColor(74, 144, 226, 230);
    QTest::newRow("dragging") << false << true << QColor(0, 102, 204, 250);
    QTest::newRow("dragging wins over hovered") << true << true << QColor(0, 102, 204, 250);
}

void tst_PageItem::handleLooks()
{
    QFETCH(bool, hovered);
    QFETCH(bool, dragging);
    QFETCH(QColor, fill);

    SegmentChain doc(plainImage(200, 100, qRgb(0, 0, 0)), {100});
    PageItem *segment = doc.at(0);
    // The state is set by hand, without events, so that hovered and dragging can be combined
    // freely. A new segment has an empty dragRect, so it is given the handle's place as well.
    segment->handleHovered = hovered;
    segment->dragging = dragging;
    segment->dragRect = segment->handleRect;

    QImage canvas(200, 120, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    segment->paint(&painter, nullptr, nullptr);
    painter.end();

    // Away from the grip, the middle of the handle shows its fill over the white canvas.
    const QColor seen = canvas.pixelColor(5, 110);
    // The fills are translucent, so the expected colour is the fill mixed with the white below:
    // black at alpha 20 gives 255 * (1 - 20 / 255) = 235 per channel. The tolerance of 2 takes up
    // rounding while painting.
    const auto blend = [&](int channel) {
        return qRound(channel * fill.alphaF() + 255 * (1 - fill.alphaF()));
    };
    QVERIFY2(qAbs(seen.red() - blend(fill.red())) <= 2, qPrintable(seen.name()));
    QVERIFY2(qAbs(seen.green() - blend(fill.green())) <= 2, qPrintable(seen.name()));
    QVERIFY2(qAbs(seen.blue() - blend(fill.blue())) <= 2, qPrintable(seen.name()));
    // Row 50 lies in the image part, which must keep its own black whatever the handle looks like.
    QCOMPARE(canvas.pixelColor(5, 50), QColor(Qt::black));
}

void tst_PageItem::snapBreak_data()
{
    QTest::addColumn<QPixmap>("image");
    QTest::addColumn<double>("pageHeight");
    QTest::addColumn<double>("snappedHeight");

    // A 100-row page searches the 30 rows from 85 to 114.
    QTest::newRow("first white row of the upper gap")
            << textImage(200, whiteRows(95, 99) + whiteRows(105, 108)) << 100.0 << 95.0;
    // A band of 30 rows begins 15 rows, or 0.15 of the height, above the break. Its first row is
    // already white, so the result is 85.
    QTest::newRow("band starting in white") << plainImage(10, 200) << 100.0 << 85.0;
    QTest::newRow("no light pixel: up by 0.15 h") << textImage(400, {}) << 200.0 << 170.0;
    // A 105-row page searches from row 89.25, copied from row 89: the break lands a
    // quarter row inside the white row.
    QTest::newRow("fractional band top") << textImage(210, whiteRows(100, 100)) << 105.0 << 100.25;
    // Rows 110 to 114 lie below the image and are not searched.
    QTest::newRow("band cut at the image bottom") << textImage(110, {{105, 5}}) << 100.0 << 105.0;
    // The light rows are found in the image's own format; a transparent white row counts
    // as light, as its colour is light.
    QTest::newRow("ARGB32") << transparentGapImage(QImage::Format_ARGB32) << 100.0 << 95.0;
    QTest::newRow("palette with a transparent entry")
            << transparentGapImage(QImage::Format_Indexed8) << 100.0 << 95.0;
    QTest::newRow("Grayscale16, alpha dropped")
            << transparentGapImage(QImage::Format_Grayscale16) << 100.0 << 95.0;
}

void tst_PageItem::snapBreak()
{
    QFETCH(QPixmap, image);
    QFETCH(double, pageHeight);
    QFETCH(double, snappedHeight);

    SegmentChain doc(image, {pageHeight, pageHeight});
    doc.at(0)->snapBreak();

    QCOMPARE(doc.at(0)->sourceRect.height(), snappedHeight);
    // The offset is signed: a snap from 100 up to 95 leaves -5.
    QCOMPARE(doc.at(0)->snapOffset, snappedHeight - pageHeight);
    QCOMPARE(doc.at(1)->sourceRect.top(), snappedHeight);
    // The lower page takes up the difference and keeps its end, even where that lies below the
    // image, as at 200 with an image of 110 rows.
    QCOMPARE(doc.at(1)->sourceRect.bottom(), 2 * pageHeight);
}

void tst_PageItem::repeatedSnapsAlternate()
{
    // The second break is searched from the second page's height after the first snap.
    SegmentChain doc(textImage(300, whiteRows(95, 95) + whiteRows(210, 210)), {100, 100, 100});
    const QList<double> original {0, 100, 200};
    // After the first snap the second page spans 95 to 200, a height of 105. Its band starts at
    // 200 - 15.75 = 184.25 and is copied from row 184; row 210 is 26 rows further, so the break
    // lands at 184.25 + 26 = 210.25.
    const QList<double> snapped {0, 95, 210.25};

    snapAll(doc);
    QCOMPARE(tops(doc), snapped);
    // Snapping a page that is already snapped takes its break back, so a second pass restores the
    // start and a third repeats the first.
    snapAll(doc);
    QCOMPARE(tops(doc), original);
    snapAll(doc);
    QCOMPARE(tops(doc), snapped);
    QCOMPARE(doc.at(2)->sourceRect.bottom(), 300.0);
}

// With no page below there is no break to move. The image has no light pixel, so a page with a
// successor would have gone up to 85 here.
void tst_PageItem::snapOnSingleSegment()
{
    SegmentChain doc(textImage(100, {}), {100});
    doc.at(0)->snapBreak();
    QCOMPARE(doc.at(0)->sourceRect, QRectF(0, 0, 10, 100));
    QCOMPARE(doc.at(0)->snapOffset, 0.0);
}

void tst_PageItem::pageJoinsDrawEveryRowOnce_data()
{
    QTest::addColumn<QList<double>>("deltas");
    QTest::addColumn<bool>("snap");

    // Rounding the top and the height apart would lose row 210 in the first case and draw it
    // twice in the second.
    QTest::newRow("break at .4 then .6") << QList<double> {0.4, 0.6} << false;
    // The breaks lie at 105.6 and 210.3. A top rounded to 106 plus a height of 104.7 rounded to
    // 105 would include row 210, where the third page, rounded to 210, begins as well.
    QTest::newRow("break at .6 then .3") << QList<double> {0.6, 0.3} << false;
    // Both breaks, 105.5 and 209.5, fall exactly between two rows, so the page above and the page
    // below have to round the same way.
    QTest::newRow("breaks on half rows") << QList<double> {0.5, -0.5} << false;
    QTest::newRow("breaks snapped") << QList<double> {} << true;
}

void tst_PageItem::pageJoinsDrawEveryRowOnce()
{
    QFETCH(QList<double>, deltas);
    QFETCH(bool, snap);

    const QPixmap image = rowCodedImage(315);
    SegmentChain doc(image, {105, 105, 105});
    // Delta i moves the break below page i. With 0.4 and 0.6 the breaks lie at 105.4 and 210.6 and
    // the middle page is 105.2 rows high, since it loses 0.4 and gains 0.6.
    for (int i = 0; i < deltas.size(); ++i)
        doc.at(i)->moveBreak(deltas.at(i));
    if (snap)
        snapAll(doc);

    QList<int> rows;
    // The lists are joined in page order, so a lost row, a row drawn by two pages or a wrong order
    // all differ from the plain count below.
    for (const PageItem *segment : doc.segments)
        rows += drawnRows(*segment);
    QList<int> everyRow;
    for (int y = 0; y < image.height(); ++y)
        everyRow.append(y);
    QCOMPARE(rows, everyRow);
}

void tst_PageItem::noPageBelowTheImage_data()
{
    QTest::addColumn<QPixmap>("image");
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<double>("releaseY");
    QTest::addColumn<double>("lastTop");

    // Pages of 110 rows search 33 rows from row 93.5; the only light row, the image's last,
    // would put the break at 102.5, and the last page would start at row 103, below it.
    QTest::newRow("snapped onto the last row")
            << rowCodedImage(103, {102}) << QList<double> {110, 110} << -1.0 << 102.0;
    // The last page holds row 300 only; the 60 % limit of the pair would put the break at
    // row 310, below the image, so it stays where it is.
    QTest::newRow("dragged to the limit over a one-row page")
            << rowCodedImage(301) << QList<double> {100, 100, 100, 100} << 130.0 << 300.0;
    // The same drag over a last page of 51 rows stays inside the image and keeps the limit.
    QTest::newRow("dragged to the limit inside the image")
            << rowCodedImage(351) << QList<double> {100, 100, 100, 100} << 130.0 << 310.0;
}

void tst_PageItem::noPageBelowTheImage()
{
    QFETCH(QPixmap, image);
    QFETCH(QList<double>, heights);
    QFETCH(double, releaseY);
    QFETCH(double, lastTop);

    SegmentChain doc(image, heights);
    // The break under test is the last one, below the last page but one. In the drags its pair
    // spans rows 200 to 400: 60 % is row 320, and less the 10 rows of the grab the break would go
    // to 310.
    const int above = doc.segments.size() - 2;
    // A negative releaseY marks the case that snaps all breaks instead of dragging one.
    if (releaseY < 0) {
        snapAll(doc);
    } else {
        // Grabbed 10 rows into the handle, released below the pair's 60 % limit.
        send(doc, {hover(above, 5, 110), press(above, 5, 110), release(above, 5, releaseY)});
    }
    QCOMPARE(doc.segments.last()->sourceRect.top(), lastTop);

    // Every page shows rows of the image, and every row is on exactly one page.
    QList<int> rows;
    for (const PageItem *segment : doc.segments) {
        const QList<int> drawn = drawnRows(*segment);
        // Checked page by page so that a page without any image row is reported with its index; in
        // the joined list it would leave no trace.
        QVERIFY2(!drawn.isEmpty(), qPrintable(QString::number(segment->pageIndex())));
        rows += drawn;
    }
    QList<int> everyRow;
    for (int y = 0; y < image.height(); ++y)
        everyRow.append(y);
    QCOMPARE(rows, everyRow);
}

void tst_PageItem::droppedBreakLandsInNearbyGap_data()
{
    QTest::addColumn<double>("pageHeight");
    QTest::addColumn<bool>("smart");
    QTest::addColumn<QList<int>>("white");
    QTest::addColumn<QList<int>>("dark");
    QTest::addColumn<double>("dropAt");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<double>("height");

    const QList<int> none;
    // Pages of 1000 rows reach 10 rows (1 %) for a gap; pages of 200 rows reach 4.
    QTest::newRow("gap 6 rows below")
            << 1000.0 << false << QList<int> {1056} << none << 1050.0 << false << 1056.0;
    QTest::newRow("gap 10 rows above")
            << 1000.0 << false << QList<int> {1040} << none << 1050.0 << false << 1040.0;
    QTest::newRow("gap 11 rows away")
            << 1000.0 << false << QList<int> {1061} << none << 1050.0 << false << 1050.0;
    // Row 1044 is 6 rows from the drop and row 1053 only 3, so the lower one is taken.
    QTest::newRow("the nearer of two gaps")
            << 1000.0 << false << QList<int> {1044, 1053} << none << 1050.0 << false << 1053.0;
    QTest::newRow("two as near: the upper")
            << 1000.0 << false << QList<int> {1046, 1054} << none << 1050.0 << false << 1046.0;
    QTest::newRow("a dark row is no gap of light rows")
            << 1000.0 << false << none << QList<int> {1052} << 1050.0 << false << 1050.0;
    QTest::newRow("a dark row is a gap of the smart rule")
            << 1000.0 << true << none << QList<int> {1052} << 1050.0 << false << 1052.0;
    QTest::newRow("Shift drops it exactly")
            << 1000.0 << false << QList<int> {1052} << none << 1050.0 << true << 1050.0;
    // Row 1003 is well within reach, but a pointer that has not travelled must not shift the
    // break.
    QTest::newRow("a click without a move")
            << 1000.0 << false << QList<int> {1003} << none << 1000.0 << false << 1000.0;
    // The drop at 1300 is first cut to 1200. Row 1203 is within 10 rows of that but outside the
    // band, so the break stays on the limit.
    QTest::newRow("no gap past 60 %")
            << 1000.0 << false << QList<int> {1203} << none << 1300.0 << false << 1200.0;
    // The limit itself is allowed: from 1195 the gap at 1200 is 5 rows away and still inside the
    // band.
    QTest::newRow("a gap at 60 %")
            << 1000.0 << false << QList<int> {1200} << none << 1195.0 << false << 1200.0;
    // One percent of 200 rows would be 2, but the reach does not fall below 4 here: 201 + 4 = 205
    // is found, and 206 in the next case is not.
    QTest::newRow("short pages reach 4 rows")
            << 200.0 << false << QList<int> {205} << none << 201.0 << false << 205.0;
    QTest::newRow("short pages reach no further")
            << 200.0 << false << QList<int> {206} << none << 201.0 << false << 201.0;
}

void tst_PageItem::droppedBreakLandsInNearbyGap()
{
    QFETCH(double, pageHeight);
    QFETCH(bool, smart);
    QFETCH(QList<int>, white);
    QFETCH(QList<int>, dark);
    QFETCH(double, dropAt);
    QFETCH(bool, shift);
    QFETCH(double, height);

    SegmentChain doc(stripedImage(int(3 * pageHeight), white, dark),
                     {pageHeight, pageHeight, pageHeight});
    doc.document.setSmartBreaks(smart);
    // Both spies have to exist before the first gesture. For a move to 1050 the drag signal is
    // expected to carry 1050, 1050 and 950, the last being the rows left for the lower page.
    QSignalSpy dragged(&doc.document, &Document::breakDragged);
    QSignalSpy dropped(&doc.document, &Document::breakDropped);

    // Pressed exactly on the top edge of the handle, which makes the grab offset 0, so dropAt is
    // the break's own position.
    send(doc, {hover(0, 50, pageHeight), press(0, 50, pageHeight), move(0, 50, dropAt)});
    // The status bar is told where the break would go: outside the band it is not moved.
    if (dropAt <= 1.2 * pageHeight)
        QCOMPARE(dragged.last(), QVariantList({dropAt, dropAt, 2 * pageHeight - dropAt}));
    // Moving only announces the break; the drop is reported once, at the release, whether or not a
    // gap was found.
    QCOMPARE(dropped.count(), 0);
    // Shift is held at the release alone, so it is the release that decides between the exact
    // position and a nearby gap.
    send(doc,
         Gesture {QEvent::GraphicsSceneMouseRelease, 0, QPointF(50, dropAt),
                  shift ? Qt::ShiftModifier : Qt::NoModifier});

    QCOMPARE(doc.at(0)->sourceRect.height(), height);
    QCOMPARE(doc.at(1)->sourceRect.top(), height);
    QCOMPARE(dropped.count(), 1);
}

void tst_PageItem::clickOnBarChoosesBreak()
{
    // Pages of 200 rows have their bar from 200 to 220, so 205 is on it and 100 on the body.
    SegmentChain doc(plainImage(100, 600), {200, 200, 200});
    // A click on a break's bar chooses it, and it shows the hover look without the pointer.
    send(doc, {hover(1, 50, 205), press(1, 50, 205), release(1, 50, 205), hover(1, 50, 100)});
    QVERIFY(doc.at(1)->isSelected());
    QImage canvas(100, 220, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    doc.at(1)->paint(&painter, nullptr, nullptr);
    painter.end();
    // The last hover was on the body, so the blue comes from the selection. The canvas is
    // transparent and the fill can be compared directly, without the blending handleLooks() needs.
    QCOMPARE(canvas.pixelColor(5, 210), QColor(74, 144, 226, 230));

    // A click on another page's body lets it go; the last page's bar is no break.
    send(doc, {hover(0, 50, 100), press(0, 50, 100), release(0, 50, 100)});
    QVERIFY(!doc.at(1)->isSelected());
    // Chosen again first, so that the click on the last page's bar has a selection to clear and
    // the empty list below proves something.
    send(doc, {hover(1, 50, 205), press(1, 50, 205), release(1, 50, 205)});
    QVERIFY(doc.at(1)->isSelected());
    send(doc, {hover(2, 50, 205), press(2, 50, 205), release(2, 50, 205)});
    QVERIFY(doc.scene.selectedItems().isEmpty());
}

// Pixmaps, cursors and the graphics scene need a full QApplication, which this macro creates.
QTEST_MAIN(tst_PageItem)
#include "tst_pageitem.moc"
