#include "document/document.h"

#include "document/bordertrimmer.h"
#include "document/imageregion.h"
#include "document/pagegeometry.h"
#include "document/pageitem.h"
#include "document/previewitem.h"

#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>

#include <utility>

namespace {
// Sheet drawing starts its common page scale from this ratio, a little narrower than a page.
const double initialPageAspect = 0.70707071;
const int defaultMarginPercent = 10;
} // namespace

Document::Document(QObject *parent)
    : QObject(parent)
    , pages(std::make_unique<QGraphicsScene>())
    , singles(std::make_unique<QGraphicsScene>())
    , quads(std::make_unique<QGraphicsScene>())
    , shownScene(singles.get())
    , narrowestAspect(initialPageAspect)
{
}

Document::~Document() = default;

void Document::setAutoPage(bool on)
{
    autoPage = on;
}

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
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

bool Document::trimBorders()
{
    if (image.isNull() || frozen)
        return false;
    QImage whole = image.toImage();
    const QRect content = BorderTrimmer::contentRect(whole);
    if (content.isNull())
        return false;
    // The trimmed image reads the untrimmed one's pixels: a copy would hold both images at
    // once, and the local image lets go before pagination.
    image = QPixmap::fromImage(ImageRegion::shared(std::exchange(whole, QImage()), content));
    paginate();
    return true;
}

bool Document::paginate()
{
    if (image.width() <= 10 || image.height() <= 10 || frozen)
        return false;
    narrowestAspect = initialPageAspect;
    tallest = 0.0;
    columnsMeasured = false;
    pages->clear();
    singles->clear();
    quads->clear();
    buildPagesAndSheets(marginSource ? marginSource() : defaultMarginPercent);
    if (autoPage)
        snapBreaks();
    emit paginated();
    return true;
}

void Document::buildPagesAndSheets(int margin)
{
    const int w = image.width();
    const int pageCount = PageGeometry::pageCount(w, image.height());
    PageItem *previousPage = nullptr;
    PreviewItem *previousSingle = nullptr;
    PreviewItem *currentQuad = nullptr;
    qreal pageTotal = 0;
    qreal singleTotal = 0;
    qreal quadTotal = 0;
    qreal sheetWidth = 0;
    for (int i = 0; i < pageCount; ++i) {
        auto *page = new PageItem(image, PageGeometry::band(i, w), this);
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
    QGraphicsItem *first = pages->itemAt(QPointF(10, 10), QTransform());
    for (auto *page = qgraphicsitem_cast<PageItem *>(first); page; page = page->nextSegment())
        page->snapBreak(smartRule ? PageItem::SmartRow : PageItem::LightestRow);
    return true;
}

bool Document::setFourUp(bool on)
{
    if (frozen)
        return false;
    shownScene = on ? quads.get() : singles.get();
    emit layoutChanged(shownScene);
    return true;
}

bool Document::isFourUp() const
{
    return shownScene == quads.get();
}

bool Document::setPageNumbers(bool on)
{
    if (frozen)
        return false;
    showPageNumbers = on;
    for (PreviewItem *sheet : shownSheets())
        sheet->update();
    return true;
}

int Document::decreaseMargins()
{
    int percent = 0;
    for (PreviewItem *sheet : shownSheets())
        percent = frozen ? sheet->marginPercentage() : sheet->decreaseMargin();
    return percent;
}

int Document::increaseMargins()
{
    int percent = 0;
    for (PreviewItem *sheet : shownSheets())
        percent = frozen ? sheet->marginPercentage() : sheet->increaseMargin();
    return percent;
}

QList<PreviewItem *> Document::shownSheets() const
{
    QList<PreviewItem *> sheets;
    const QList<QGraphicsItem *> items = shownScene->items(Qt::DescendingOrder);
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

void Document::columnsMoved()
{
    columnsMeasured = false;
}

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
