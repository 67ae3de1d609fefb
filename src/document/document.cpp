/*
 * Cuts one tall pixmap into a chain of linked pages and lays the same pages out on two sets of
 * sheets, one page or four to a sheet. A new image, paper or break rule goes through paginate(),
 * which rebuilds all three scenes and clears the undo history. Undoable edits go through record(),
 * which takes the state before and after the change, and restore() puts such a state back. The
 * page aspect and the tallest column are shared by the whole document and start afresh with each
 * cut.
 */
#include "document/document.h"

#include "document/bordertrimmer.h"
#include "document/documentchange.h"
#include "document/documentstate.h"
#include "document/imageregion.h"
#include "document/pagegeometry.h"
#include "document/pageitem.h"
#include "document/previewitem.h"

#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QUndoStack>

#include <utility>

namespace {
// Sheet drawing starts its common page scale from this ratio, a little narrower than a page
// on A4; on another paper the ratio takes the paper's shape, as the pages do.
const double initialA4PageAspect = 0.70707071;
const int defaultMarginPercent = 10;
} // namespace

// shownScene is a plain pointer into one of the two owned sheet scenes, starting with one page per
// sheet.
Document::Document(QObject *parent)
    : QObject(parent)
    , pages(std::make_unique<PageScene>())
    , singles(std::make_unique<QGraphicsScene>())
    , quads(std::make_unique<QGraphicsScene>())
    , shownScene(singles.get())
    , narrowestAspect(initialA4PageAspect)
    , undo(new QUndoStack(this))
{
}

Document::~Document() = default;

// Read at the next cut; pages already there keep their breaks.
void Document::setAutoPage(bool on)
{
    autoPage = on;
}

// With autoPage off the rule is only stored, and the next snapBreaks() uses it.
void Document::setSmartBreaks(bool on)
{
    if (on == smartRule || frozen)
        return;
    smartRule = on;
    // Without snapping neither rule applies, and paginating again would only undo the drags.
    if (autoPage && !pages->items().isEmpty())
        paginate();
}

void Document::setMarginSource(MarginSource source)
{
    marginSource = std::move(source);
}

// An equal paper returns early, since paginating would discard moved breaks and the undo history.
void Document::setPaper(const Paper &paper)
{
    if (paper == sheetPaper || frozen)
        return;
    sheetPaper = paper;
    if (!pages->items().isEmpty())
        paginate();
}

bool Document::setImage(QPixmap newImage, const QString &title)
{
    if (frozen)
        return false;
    // A refused image still replaces the pixmap, but the shown document stays as it was.
    image = std::move(newImage);
    if (image.width() <= 10 || image.height() <= 10)
        return false;
    name = title;
    paginate();
    return true;
}

QString Document::titleOf(const QString &path)
{
    // "scan.2024.png" is the document "scan.2024": only the file type is dropped.
    const QString fileName = QFileInfo(path).fileName();
    // A leading dot is no file type: ".png" has its last dot at 0 and stays whole, as does "scan",
    // where the search gives -1.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

bool Document::trimBorders()
{
    if (frozen)
        return false;
    bool trimmed = false;
    record([&] { trimmed = cutBorders(); });
    return trimmed;
}

bool Document::cutBorders()
{
    if (image.isNull())
        return false;
    QImage whole = image.toImage();
    const QRect content = BorderTrimmer::contentRect(whole);
    if (content.isNull())
        return false;
    // The trimmed image reads the untrimmed one's pixels: a copy would hold both images at
    // once, and the local image lets go before pagination.
    image = QPixmap::fromImage(ImageRegion::shared(std::exchange(whole, QImage()), content));
    // Not paginate(): that would clear the undo stack, while record() is about to push this trim
    // as a step.
    cutPages(autoPage);
    return true;
}

bool Document::paginate()
{
    if (frozen || !cutPages(autoPage))
        return false;
    // The steps recorded so far name pages that are gone.
    undo->clear();
    return true;
}

// Shared by paginate() and the paths that must keep the undo history, trimming and restore(). A
// side of 10 pixels or less is refused before anything is cleared, so the scenes then stay as they
// were.
bool Document::cutPages(bool snap)
{
    if (image.width() <= 10 || image.height() <= 10)
        return false;
    // narrowPageAspect() can only lower this value, so a new cut has to set it back to the paper's
    // own shape.
    narrowestAspect = initialA4PageAspect * sheetPaper.shapeAgainstA4();
    tallest = 0.0;
    columnsMeasured = false;
    pages->clear();
    singles->clear();
    quads->clear();
    buildPagesAndSheets(marginSource ? marginSource() : defaultMarginPercent);
    if (snap)
        snapAll();
    // Sent after snapping, so receivers see the snapped breaks. During restore() it goes out
    // before the saved bands and margins are back.
    emit paginated();
    return true;
}

void Document::buildPagesAndSheets(int margin)
{
    const int w = image.width();
    const int pageCount = PageGeometry::pageCount(w, image.height(), sheetPaper);
    PageItem *previousPage = nullptr;
    PreviewItem *previousSingle = nullptr;
    PreviewItem *currentQuad = nullptr;
    qreal pageTotal = 0;
    qreal singleTotal = 0;
    qreal quadTotal = 0;
    qreal sheetWidth = 0;
    for (int i = 0; i < pageCount; ++i) {
        auto *page = new PageItem(image, PageGeometry::band(i, w, sheetPaper), this);
        page->setPageIndex(i);
        if (previousPage)
            previousPage->setNextSegment(page);
        pages->addItem(page);

        auto *single = new PreviewItem(page, 1);
        single->setMarginPercent(margin);
        single->setSheetIndex(i);
        if (previousSingle)
            previousSingle->setNextSheet(single);
        singles->addItem(single);

        // Every fourth page opens a sheet and the next three join it: six pages give one sheet
        // with pages 0 to 3 and one with 4 and 5. Page 0 always opens one, so currentQuad is set
        // before addPage() is reached.
        if (i % 4 == 0) {
            auto *quad = new PreviewItem(page, 4);
            quad->setMarginPercent(margin);
            quad->setSheetIndex(i / 4);
            quads->addItem(quad);
            if (currentQuad)
                currentQuad->setNextSheet(quad);
            currentQuad = quad;
            quadTotal += quad->boundingRect().height() + quad->sheetGap();
        } else {
            currentQuad->addPage(page);
        }

        pageTotal += page->boundingRect().height();
        singleTotal += single->boundingRect().height() + single->sheetGap();
        sheetWidth = single->boundingRect().width();
        previousPage = page;
        previousSingle = single;
    }
    pages->setSceneRect(0, 0, w, pageTotal);
    singles->setSceneRect(0, 0, sheetWidth, singleTotal);
    quads->setSceneRect(0, 0, sheetWidth, quadTotal);
}

bool Document::snapBreaks()
{
    if (frozen)
        return false;
    record([this] { snapAll(); });
    return true;
}

void Document::snapAll()
{
    for (PageItem *page = firstPage(); page; page = page->nextSegment())
        page->snapBreak(smartRule ? PageItem::SmartRow : PageItem::LightestRow);
}

// Finds the page by position, so the first page must cover the point (10, 10); cutPages() refuses
// images too small to contain it. An empty scene gives null, which ends the loops over pages at
// once.
PageItem *Document::firstPage() const
{
    return qgraphicsitem_cast<PageItem *>(pages->itemAt(QPointF(10, 10), QTransform()));
}

void Document::moveBreak(PageItem *page, double delta, BreakGesture gesture)
{
    record([page, delta] { page->moveBreak(delta); },
           gesture == BreakGesture::Keys ? page->pageIndex() : -1);
}

// The change runs here, between the two snapshots. If they are equal nothing is pushed, as when
// four-up is chosen while already shown. QUndoStack::push() takes ownership of the command and
// calls its redo() at once, when the change is already in place.
void Document::record(const std::function<void()> &change, int steppedBreak)
{
    DocumentState before = state();
    change();
    DocumentState after = state();
    if (after != before)
        undo->push(new DocumentChange(this, std::move(before), std::move(after), steppedBreak));
}

// The pixmap is implicitly shared, so a snapshot does not copy its pixels. The two lists run in
// parallel, one entry per page from the top.
DocumentState Document::state() const
{
    DocumentState now;
    now.image = image;
    for (const PageItem *page = firstPage(); page; page = page->nextSegment()) {
        now.bands.append(page->band());
        now.snapOffsets.append(page->snapDistance());
    }
    now.fourUp = isFourUp();
    now.pageNumbers = showPageNumbers;
    now.singleMargin = marginOf(singles.get());
    now.quadMargin = marginOf(quads.get());
    return now;
}

void Document::restore(const DocumentState &state)
{
    // Copies of a pixmap share its cache key, so the pages are rebuilt only when the step changed
    // the image. This comes first, because a rebuild replaces the items that the bands and margins
    // below are set on.
    if (state.image.cacheKey() != image.cacheKey()) {
        image = state.image;
        // The breaks are given back below: snapping would only search them afresh.
        cutPages(false);
    }
    const int pageCount = int(state.bands.size());
    int i = 0;
    for (PageItem *page = firstPage(); page && i < pageCount; page = page->nextSegment(), ++i)
        page->restoreBand(state.bands.at(i), state.snapOffsets.at(i));

    // Taken before the margins are set, to tell whether the visible one changes. A layout switch
    // emits layoutChanged instead of marginRestored.
    const int shownMargin = marginOf(shownScene);
    setMargin(singles.get(), state.singleMargin);
    setMargin(quads.get(), state.quadMargin);
    if (state.fourUp != isFourUp())
        showLayout(state.fourUp);
    else if (marginOf(shownScene) != shownMargin)
        emit marginRestored(marginOf(shownScene));
    if (state.pageNumbers != showPageNumbers)
        showNumbers(state.pageNumbers);
}

// The first sheet speaks for its whole scene; 0 when there are no sheets.
int Document::marginOf(QGraphicsScene *scene)
{
    const QList<PreviewItem *> sheets = sheetsOf(scene);
    return sheets.isEmpty() ? 0 : sheets.first()->margin();
}

void Document::setMargin(QGraphicsScene *scene, int percent)
{
    const QList<PreviewItem *> sheets = sheetsOf(scene);
    for (PreviewItem *sheet : sheets) {
        if (sheet->margin() != percent) {
            sheet->setMarginPercent(percent);
            sheet->update();
        }
    }
}

bool Document::setFourUp(bool on)
{
    if (frozen)
        return false;
    record([this, on] { showLayout(on); });
    return true;
}

void Document::showLayout(bool fourUp)
{
    shownScene = fourUp ? quads.get() : singles.get();
    emit layoutChanged(shownScene);
}

bool Document::isFourUp() const
{
    return shownScene == quads.get();
}

bool Document::setPageNumbers(bool on)
{
    if (frozen)
        return false;
    record([this, on] { showNumbers(on); });
    return true;
}

void Document::showNumbers(bool shown)
{
    showPageNumbers = shown;
    for (PreviewItem *sheet : shownSheets())
        sheet->update();
    emit pageNumbersChanged(shown);
}

// Changes only the shown layout, so the two layouts can have different margins. Returns what the
// last sheet visited reports, 0 without sheets, or the unchanged margin while frozen.
int Document::decreaseMargins()
{
    int percent = 0;
    if (frozen)
        return marginOf(shownScene);
    record([&] {
        for (PreviewItem *sheet : shownSheets())
            percent = sheet->decreaseMargin();
    });
    return percent;
}

int Document::increaseMargins()
{
    int percent = 0;
    if (frozen)
        return marginOf(shownScene);
    record([&] {
        for (PreviewItem *sheet : shownSheets())
            percent = sheet->increaseMargin();
    });
    return percent;
}

QList<PreviewItem *> Document::shownSheets() const
{
    return sheetsOf(shownScene);
}

// The list follows stacking order, topmost first, which need not be page order.
QList<PreviewItem *> Document::sheetsOf(QGraphicsScene *scene)
{
    QList<PreviewItem *> sheets;
    const QList<QGraphicsItem *> items = scene->items(Qt::DescendingOrder);
    for (QGraphicsItem *item : items) {
        if (auto *sheet = qgraphicsitem_cast<PreviewItem *>(item))
            sheets.append(sheet);
    }
    return sheets;
}

int Document::sheetCount() const
{
    return int(shownSheets().size());
}

// Keeps the minimum: after 0.65, a later 0.70 changes nothing until the next cut.
void Document::narrowPageAspect(double aspect)
{
    narrowestAspect = qMin(narrowestAspect, aspect);
}

double Document::tallestColumn()
{
    if (!columnsMeasured)
        measureColumns();
    return tallest;
}

void Document::raiseTallestColumn(double height)
{
    if (height > tallest)
        tallest = height;
}

// Only asks for a new measurement. The old height stays as a floor, so shorter columns do not
// lower it before the next cut.
void Document::columnsMoved()
{
    columnsMeasured = false;
}

// Looks at the four-up sheets whichever layout is shown. The flag is set before the loop, so a
// call to tallestColumn() made meanwhile returns the height so far instead of measuring again.
void Document::measureColumns()
{
    // Only ever raised between paginations, as when each sheet raised it while being drawn;
    // measuring all sheets first keeps a sheet drawn early from getting a larger scale.
    columnsMeasured = true;
    const QList<QGraphicsItem *> items = quads->items();
    for (QGraphicsItem *item : items) {
        if (auto *sheet = qgraphicsitem_cast<PreviewItem *>(item))
            raiseTallestColumn(sheet->tallestOwnColumn());
    }
}
