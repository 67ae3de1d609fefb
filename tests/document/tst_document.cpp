/*
 * Drives a Document through its public calls and checks the pages and sheets that it puts into its
 * scenes. Helpers collect the scene items in index order and reduce them to break rows or to one
 * line of text, so that states can be compared. The undo test builds on this: it records that text
 * after each operation and expects undo and redo to walk through the same texts. Tests that need
 * exact rows turn automatic snapping off before they set the image.
 */
#include "document/document.h"

#include "document/pageitem.h"
#include "document/previewitem.h"
#include "support/textimage.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>

namespace {

QPixmap whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before use.
    image.fill(Qt::white);
    return QPixmap::fromImage(image);
}

// Light glyph-like lines on black with 18-row gaps, as a dark theme shows text.
QImage darkThemeText(int width, int height)
{
    QImage image = makeTextImage(width, height);
    image.invertPixels();
    return image;
}

// Collects the items of one type and orders them by the getter passed as a member function
// pointer. Items of other types in the scene are skipped by the cast.
template<typename Item>
QList<Item *> itemsOf(QGraphicsScene *scene, int (Item::*index)() const)
{
    QList<Item *> result;
    const QList<QGraphicsItem *> items = scene->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (auto *found = qgraphicsitem_cast<Item *>(item))
            result.append(found);
    }
    // The scene lists items by stacking, which says nothing about their page or sheet number.
    std::sort(result.begin(), result.end(),
              [index](const Item *a, const Item *b) { return (a->*index)() < (b->*index)(); });
    return result;
}

QList<PageItem *> pages(const Document &document)
{
    return itemsOf(document.pageScene(), &PageItem::pageIndex);
}

// Takes the scene as an argument because a document has two sets of sheets, one per layout.
QList<PreviewItem *> sheets(QGraphicsScene *scene)
{
    return itemsOf(scene, &PreviewItem::sheetIndex);
}

} // namespace

// The document on its own, with no window: pagination, snapping and the sheet options.
class tst_Document : public QObject
{
    Q_OBJECT

private slots:
    void paginatesIntoBandsAndSheets();
    void sheetCountsPerLayout_data();
    void sheetCountsPerLayout();
    void refusedImageKeepsThePages();
    void layoutSwitchTellsListeners();
    void paperChangeCutsAgain();
    void documentsKeepTheirOwnDrawingValues();
    void snappingMovesBreaksOntoBlankRows();
    void smartBreaksUndoAndReapply();
    void undoAndRedo_data();
    void undoAndRedo();
    void newPaginationForgetsTheSteps();

private:
    static QList<double> breaks(const Document &document);
    /** What the user sees of \a document, read from its pages and sheets. */
    static QString look(const Document &document);
    static void apply(Document &document, const QString &operation);
};

// Joins the image size, break rows, snap offsets, the margins of both layouts, the layout and the
// page number switch into one line. Two states count as equal when these texts are equal, so a
// property missing here would go unchecked by the undo test. It needs at least one page, as it
// reads the first sheet of each layout.
QString tst_Document::look(const Document &document)
{
    QStringList breakRows;
    // Eight significant digits keep rounding noise in the doubles from making equal states look
    // different.
    for (const double row : breaks(document))
        breakRows << QString::number(row, 'g', 8);
    QStringList snaps;
    for (const PageItem *page : pages(document))
        snaps << QString::number(page->snapOffset, 'g', 8);
    const QList<PreviewItem *> single = sheets(document.singleScene());
    const QList<PreviewItem *> quad = sheets(document.quadScene());
    return QStringLiteral("image %1x%2 breaks %3 snaps %4 margins %5/%6 four-up %7 numbers %8")
            .arg(document.pixmap().width())
            .arg(document.pixmap().height())
            .arg(breakRows.join(QLatin1Char(',')), snaps.join(QLatin1Char(',')))
            .arg(single.first()->margin())
            .arg(quad.first()->margin())
            .arg(document.isFourUp())
            .arg(document.pageNumbersShown());
}

// Runs one operation named in the undo test's data. Each name must change what look() reports and
// must leave exactly one step on the undo stack.
void tst_Document::apply(Document &document, const QString &operation)
{
    // Read anew for every operation, since an earlier one may have cut the image again. The drag
    // needs one page below the first, the keys one below the second.
    const QList<PageItem *> segments = pages(document);
    if (operation == QLatin1String("trim")) {
        QVERIFY(document.trimBorders());
    } else if (operation == QLatin1String("snap")) {
        document.snapBreaks();
    } else if (operation == QLatin1String("drag")) {
        document.moveBreak(segments.at(0), 25, Document::BreakGesture::Drag);
    } else if (operation == QLatin1String("keys")) {
        // Three key presses of two rows each, six rows in all, which have to merge into a single
        // undo step.
        for (int i = 0; i < 3; ++i)
            segments.at(1)->stepBreak(-2);
    } else if (operation == QLatin1String("narrower")) {
        document.decreaseMargins();
    } else if (operation == QLatin1String("wider")) {
        document.increaseMargins();
    } else if (operation == QLatin1String("layout")) {
        document.setFourUp(!document.isFourUp());
    } else if (operation == QLatin1String("numbers")) {
        document.setPageNumbers(!document.pageNumbersShown());
    } else {
        // An unknown name fails the test instead of passing as an operation without effect.
        QFAIL(qPrintable(operation));
    }
}

QList<double> tst_Document::breaks(const Document &document)
{
    QList<double> rows;
    const QList<PageItem *> segments = pages(document);
    // The bottom of the last page is the end of the document and not a break, so n pages give n -
    // 1 rows and a single page gives none.
    for (PageItem *segment : segments.mid(0, segments.size() - 1))
        rows << segment->sourceRect.bottom();
    return rows;
}

void tst_Document::paginatesIntoBandsAndSheets()
{
    Document document;
    // Keeps the breaks on the fixed rows that the test calculates with.
    document.setAutoPage(false);
    // The spy has to exist before the image is set, because the signal comes during that call.
    QSignalSpy paginated(&document, &Document::paginated);
    QVERIFY(document.setImage(whiteImage(100, 950)));
    QCOMPARE(paginated.count(), 1);

    // 142 rows a page: 7 pages, each starting where the one above ends.
    const QList<PageItem *> segments = pages(document);
    QCOMPARE(segments.size(), 7);
    for (int i = 0; i < segments.size(); ++i) {
        // The last page keeps its full height: it covers rows 852 to 994, although the image ends
        // at 950.
        QCOMPARE(segments.at(i)->sourceRect, QRectF(0, 142.0 * i, 100, 142));
        // Pages stand 20 apart in the scene, so each starts 142 + 20 = 162 below the one before.
        QCOMPARE(segments.at(i)->pos(), QPointF(0, 162.0 * i));
    }
    QCOMPARE(document.pageScene()->sceneRect(), QRectF(0, 0, 100, 7 * 162));
    QCOMPARE(document.singleScene()->sceneRect().width(), 120.0);
    // Seven pages at four to a sheet need two sheets, each followed by a gap of 32.
    QCOMPARE(document.quadScene()->sceneRect().height(),
             2 * (sheets(document.quadScene()).first()->boundingRect().height() + 32));
}

void tst_Document::sheetCountsPerLayout_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("quad");
    // 9 * 142 - 5 = 1273 rows fill eight pages and part of a ninth. Nine pages at four to a sheet
    // take three sheets.
    QTest::newRow("nine pages") << 9 * 142 - 5 << 9 << 3;
    QTest::newRow("exact multiple: no empty page") << 8 * 142 << 8 << 2;
    QTest::newRow("one page") << 50 << 1 << 1;
    QTest::newRow("smallest image") << 11 << 1 << 1;
}

void tst_Document::sheetCountsPerLayout()
{
    QFETCH(int, height);
    QFETCH(int, single);
    QFETCH(int, quad);
    Document document;
    document.setAutoPage(false);
    // The smallest case is 11 wide as well as 11 tall; images 10 wide are refused in other tests
    // here.
    QVERIFY(document.setImage(whiteImage(height == 11 ? 11 : 100, height)));
    const QList<PreviewItem *> singles = sheets(document.singleScene());
    const QList<PreviewItem *> quads = sheets(document.quadScene());
    QCOMPARE(singles.size(), single);
    QCOMPARE(quads.size(), quad);
    for (int i = 0; i < singles.size(); ++i)
        QCOMPARE(singles.at(i)->sheetIndex(), i);
    // The sheets form a chain in index order, and the last one ends it with null.
    QCOMPARE(quads.last()->nextSheet(), nullptr);
    if (quads.size() > 1)
        QCOMPARE(quads.first()->nextSheet(), quads.at(1));
    // The count follows the layout shown: single sheets first, four-up sheets after the switch.
    QCOMPARE(document.sheetCount(), single);
    document.setFourUp(true);
    QCOMPARE(document.sheetCount(), quad);
}

void tst_Document::refusedImageKeepsThePages()
{
    Document document;
    QVERIFY(document.setImage(whiteImage(100, 950)));
    const QList<PageItem *> before = pages(document);
    QSignalSpy paginated(&document, &Document::paginated);

    // Refused for its width of 10, however tall it is.
    QVERIFY(!document.setImage(whiteImage(10, 5000)));
    QVERIFY(!document.setImage(QPixmap()));
    QVERIFY(!document.trimBorders());
    QVERIFY(!document.paginate());

    QCOMPARE(paginated.count(), 0);
    // Compares pointers, so the page items themselves must still be in the scene and not merely
    // pages with equal contents. They stay there even though the document's pixmap is null by now.
    QCOMPARE(pages(document), before);
    QVERIFY(document.pixmap().isNull());
}

void tst_Document::layoutSwitchTellsListeners()
{
    Document document;
    QVERIFY(document.setImage(whiteImage(100, 950)));
    QSignalSpy switched(&document, &Document::layoutChanged);

    document.setFourUp(true);
    QCOMPARE(document.sheetScene(), document.quadScene());
    document.setFourUp(false);
    QCOMPARE(document.sheetScene(), document.singleScene());
    QCOMPARE(switched.count(), 2);
    // The signal carries the scene now shown, so a listener can display it without asking the
    // document.
    QCOMPARE(switched.at(0).at(0).value<QGraphicsScene *>(), document.quadScene());

    // A new image keeps the layout shown.
    document.setFourUp(true);
    QVERIFY(document.setImage(whiteImage(120, 950)));
    QCOMPARE(document.sheetScene(), document.quadScene());
}

void tst_Document::paperChangeCutsAgain()
{
    Document document;
    document.setAutoPage(false);
    QSignalSpy paginated(&document, &Document::paginated);
    // Chosen before any image: nothing to cut yet.
    document.setPaper(Paper(Paper::Id::Legal));
    QCOMPARE(paginated.count(), 0);
    QVERIFY(document.setImage(whiteImage(100, 950)));
    // A Legal page on a 100-wide image is 166 rows tall, and 950 / 166 is 5.7, hence six pages.
    QCOMPARE(pages(document).size(), 6);
    QCOMPARE(pages(document).first()->bodyRect().height(), 166);

    // The paper already chosen changes nothing, not even a break moved by hand.
    pages(document).first()->moveBreak(20);
    document.setPaper(Paper(Paper::Id::Legal));
    QCOMPARE(paginated.count(), 1);
    // 166 + 20 rows: the moved break is still there, which a new cut would have undone.
    QCOMPARE(pages(document).first()->bodyRect().height(), 186);

    // Another paper cuts the image again, for its shape.
    document.setPaper(Paper(Paper::Id::A5));
    QCOMPARE(paginated.count(), 2);
    // 950 rows at 143 a page make 6.6, so seven pages, which fit on two four-up sheets.
    QCOMPARE(pages(document).size(), 7);
    QCOMPARE(pages(document).first()->bodyRect().height(), 143);
    QCOMPARE(sheets(document.quadScene()).size(), 2);
}

void tst_Document::documentsKeepTheirOwnDrawingValues()
{
    Document tall;
    Document other;
    // Both documents get the same image and settings, so a later difference can only come from
    // what is done to the first one.
    for (Document *document : {&tall, &other}) {
        document->setAutoPage(false);
        QVERIFY(document->setImage(whiteImage(100, 950)));
    }
    tall.setPageNumbers(true);
    // Two pages of 142 rows stand above each other in a column of the four-up sheet.
    QCOMPARE(tall.tallestColumn(), 284.0);
    // The second page grows from 142 to 200 rows.
    pages(tall).at(1)->moveBreak(58);

    // A page 200 rows tall on a 100-wide image narrows only its own document's pages, and
    // the first four-up sheet's left column grows to 142 + 200 rows.
    QCOMPARE(tall.pageAspect(), 0.5);
    QCOMPARE(other.pageAspect(), 0.70707071);
    QVERIFY(tall.pageNumbersShown());
    QVERIFY(!other.pageNumbersShown());
    QCOMPARE(tall.tallestColumn(), 342.0);
    QCOMPARE(other.tallestColumn(), 284.0);

    // A new pagination starts the common page scale afresh and keeps the page numbers.
    QVERIFY(tall.paginate());
    // The cut undoes the moved break, so no page is 200 rows tall any more and the value of the
    // paper applies again.
    QCOMPARE(tall.pageAspect(), 0.70707071);
    QVERIFY(tall.pageNumbersShown());
}

void tst_Document::snappingMovesBreaksOntoBlankRows()
{
    // Black text lines of 20 rows with 10-row gaps: fixed breaks cut through lines.
    QImage image(100, 950, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Rows 0 to 19 of every 30 are black. Of the fixed breaks, 284, 426 and 852 fall into a line,
    // as 284 % 30 is 14, 426 % 30 is 6 and 852 % 30 is 12; 142, 568 and 710 are in gaps already.
    for (int y = 0; y < 950; y += 30)
        painter.fillRect(0, y, 100, 20, Qt::black);
    painter.end();
    Document document;
    // Automatic snapping is left on here, so the breaks have moved by the time this call returns.
    QVERIFY(document.setImage(QPixmap::fromImage(image)));

    const QList<PageItem *> segments = pages(document);
    for (PageItem *segment : segments.mid(0, segments.size() - 1)) {
        const int breakRow = qFloor(segment->sourceRect.bottom());
        QCOMPARE(image.pixelColor(10, breakRow), QColor(Qt::white));
    }
    // The last page's end is no break and stays at 994, beyond the image's 950 rows.
    QCOMPARE(segments.last()->sourceRect.bottom(), 7 * 142.0);
}

void tst_Document::smartBreaksUndoAndReapply()
{
    Document document;
    document.setSmartBreaks(true);
    QVERIFY(document.setImage(QPixmap::fromImage(darkThemeText(150, 1100))));
    const QList<double> snapped = breaks(document);
    // 1100 rows at 214 a page make six pages and so five breaks, at the multiples of 214 when they
    // are not snapped.
    QCOMPARE(snapped.size(), 5);
    QVERIFY(snapped != QList<double>({214, 428, 642, 856, 1070}));

    // snapBreaks works as a switch: on snapped breaks it goes back to the fixed rows, and the next
    // call snaps them again to the same rows as before.
    document.snapBreaks();
    QCOMPARE(breaks(document), QList<double>({214, 428, 642, 856, 1070}));
    document.snapBreaks();
    QCOMPARE(breaks(document), snapped);

    // Back to the light-row rule: the pages are cut and snapped again.
    document.setSmartBreaks(false);
    QVERIFY(breaks(document) != snapped);
}

void tst_Document::undoAndRedo_data()
{
    QTest::addColumn<QStringList>("operations");

    QTest::newRow("trim") << QStringList {"trim"};
    QTest::newRow("snapping run") << QStringList {"snap"};
    QTest::newRow("drag") << QStringList {"drag"};
    QTest::newRow("keyboard moves, one step") << QStringList {"keys"};
    QTest::newRow("margins") << QStringList {"narrower", "wider", "wider"};
    QTest::newRow("layout") << QStringList {"layout"};
    QTest::newRow("page numbers") << QStringList {"numbers"};
    // One margin changes in the four-up layout and one in the single layout. look() reports both,
    // so an undo that restored the wrong layout's margin would be noticed.
    QTest::newRow("a margin of the four-up layout")
            << QStringList {"layout", "wider", "layout", "narrower"};
    // The trim changes the image between two moves of breaks, so undoing the drag only works once
    // the untrimmed image and its pages are back.
    QTest::newRow("moves before and after a trim")
            << QStringList {"drag", "numbers", "trim", "keys", "snap", "layout", "narrower"};
}

void tst_Document::undoAndRedo()
{
    QFETCH(QStringList, operations);

    // Text with a white border of 60 columns and 200 rows around it, snapped as it opens.
    QImage image(700, 5000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The text is 580 by 4600, so the border is equal on opposite sides: 60 + 580 + 60 = 700 and
    // 200 + 4600 + 200 = 5000. This gives the trim something to cut.
    painter.drawImage(60, 200, makeTextImage(580, 4600));
    painter.end();
    Document document;
    QVERIFY(document.setImage(QPixmap::fromImage(image)));
    QUndoStack *steps = document.undoStack();
    // The cut and the snapping done while an image opens are no steps of the user.
    QCOMPARE(steps->count(), 0);

    // Entry 0 is the look before any operation, and entry i the look after operation i, counted
    // from 1.
    QStringList looks {look(document)};
    for (const QString &operation : std::as_const(operations)) {
        apply(document, operation);
        looks << look(document);
        // An operation without visible effect would make the comparisons after undo and redo
        // meaningless.
        QVERIFY2(looks.last() != looks.at(looks.size() - 2), qPrintable(operation));
    }
    QCOMPARE(steps->count(), operations.size());

    // Undoing the last of three operations must give entry 2, then 1, then 0, the document as it
    // opened.
    for (int i = operations.size() - 1; i >= 0; --i) {
        steps->undo();
        QCOMPARE(look(document), looks.at(i));
    }
    QVERIFY(!steps->canUndo());
    for (int i = 1; i <= operations.size(); ++i) {
        steps->redo();
        QCOMPARE(look(document), looks.at(i));
    }
}

void tst_Document::newPaginationForgetsTheSteps()
{
    Document document;
    QVERIFY(document.setImage(whiteImage(100, 950)));
    document.setFourUp(true);
    document.decreaseMargins();
    QCOMPARE(document.undoStack()->count(), 2);

    // A refused image changes nothing, its steps included.
    QVERIFY(!document.setImage(whiteImage(10, 500)));
    QCOMPARE(document.undoStack()->count(), 2);
    // A change that changes nothing is no step: 0 % is the smallest margin.
    document.decreaseMargins();
    document.decreaseMargins();
    // Of the two calls only the first added a step, from 2 to 3; the second found the margin at
    // its minimum.
    QCOMPARE(document.undoStack()->count(), 3);

    QVERIFY(document.setImage(whiteImage(200, 950)));
    QCOMPARE(document.undoStack()->count(), 0);
    // The layout stays as the user chose it; only the steps are gone.
    QVERIFY(document.isFourUp());

    document.setPageNumbers(true);
    document.setSmartBreaks(true);
    // Showing page numbers is a step of its own, but changing the break rule cuts the pages again,
    // and that empties the stack.
    QCOMPARE(document.undoStack()->count(), 0);
}

// Pixmaps and graphics scenes need a GUI application, so the variant without one would not do
// here.
QTEST_MAIN(tst_Document)
#include "tst_document.moc"
