#include "document/pageitem.h"

#include "document/blankrowfinder.h"
#include "document/document.h"
#include "document/imageregion.h"
#include "document/previewitem.h"
#include "document/smartbreakfinder.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {
// A break may be dragged only within this share of the two pages it separates.
const double lowestShare = 0.4;
const double highestShare = 0.6;
// Snapping searches this share of the page's height, centred on the break.
const double snapBandShare = 0.3;
// A stored snap smaller than this counts as no snap, so the break is searched afresh.
const double undoTolerance = 0.01;
// A dropped break moves onto a gap row this share of its page's height away, or this many
// rows on a short page.
const double landingShare = 0.01;
const double shortestLandingReach = 4;

QPen handlePen(const QColor &colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
}

// An upward and a downward chevron drawn over each other around \a c: each spans
// \a halfWidth to both sides, with its arms' ends \a armDepth from the centre line and its
// tip \a tipHeight from it.
void drawDoubleChevron(QPainter *painter, const QPointF &c, double halfWidth, double armDepth,
                       double tipHeight)
{
    const double cx = c.x();
    const double cy = c.y();
    painter->drawLine(QPointF(cx - halfWidth, cy + armDepth), QPointF(cx, cy - tipHeight));
    painter->drawLine(QPointF(cx, cy - tipHeight), QPointF(cx + halfWidth, cy + armDepth));
    painter->drawLine(QPointF(cx - halfWidth, cy - armDepth), QPointF(cx, cy + tipHeight));
    painter->drawLine(QPointF(cx, cy + tipHeight), QPointF(cx + halfWidth, cy - armDepth));
}
} // namespace

PageItem::PageItem(const QPixmap &image, const QRectF &band, Document *document)
    : owner(document)
    , sourcePixmap(image)
    , sourceImage(image.toImage())
    , sourceRect(band)
{
    handleRect = QRectF(0, band.height(), band.width(), handleHeight);
    setPos(band.topLeft());
    setAcceptHoverEvents(true);
    // Selected is chosen for the keyboard; only a click on the bar selects.
    setFlag(ItemIsSelectable);
}

void PageItem::setNextSegment(PageItem *nextItem)
{
    next = nextItem;
    next->prevSegment = this;
    next->setPos(x(), y() + boundingRect().height());
}

void PageItem::moveBreak(double delta)
{
    // An export may be drawing this page on another thread.
    if (owner->isFrozen())
        return;
    prepareGeometryChange();
    if (next)
        next->prepareGeometryChange();

    const double h = sourceRect.height() + delta;
    setBandHeight(h);
    owner->narrowPageAspect(sourceRect.width() / h);

    if (next) {
        const double h2 = next->sourceRect.height() - delta;
        next->sourceRect.moveTop(next->sourceRect.y() + delta);
        owner->narrowPageAspect(next->sourceRect.width() / h2);
        next->setBandHeight(h2);
        next->dragging = false;
        next->moveBy(0, delta);
    }

    for (PreviewItem *sheet : qAsConst(sheets))
        sheet->repaintSheet();
}

void PageItem::restoreBand(const QRectF &band, double snapDistance)
{
    prepareGeometryChange();
    sourceRect = band;
    setBandHeight(band.height());
    snapOffset = snapDistance;
    dragging = false;
    owner->narrowPageAspect(band.width() / band.height());
    if (prevSegment)
        setPos(prevSegment->x(), prevSegment->y() + prevSegment->boundingRect().height());
    for (PreviewItem *sheet : qAsConst(sheets))
        sheet->repaintSheet();
}

void PageItem::setBandHeight(double height)
{
    sourceRect.setHeight(height);
    handleRect = QRectF(0, height, handleRect.width(), handleRect.height());
    dragRect = handleRect;
}

void PageItem::addSheet(PreviewItem *sheet)
{
    sheets.append(sheet);
}

void PageItem::snapBreak(BreakRule rule)
{
    if (!next || owner->isFrozen())
        return;

    double delta;
    if (snapOffset > undoTolerance || snapOffset < -undoTolerance) {
        delta = -snapOffset;
    } else {
        const double band = snapBandShare * sourceRect.height();
        const QRect search =
                QRectF(sourceRect.x(), sourceRect.bottom() - band / 2, sourceRect.width(), band)
                        .toAlignedRect();
        // The rows are read where they lie in the image, in its own format.
        const QImage rows = ImageRegion::shared(sourcePixmap.toImage(), search);
        const int row = rule == SmartRow ? SmartBreakFinder::findBreakRow(rows, band / 2)
                                         : findBlankRow(rows);
        delta = qMin(row - band / 2, maximumHeight() - sourceRect.height());
    }
    snapOffset = delta;
    moveBreak(delta);
    update();
}

int PageItem::findBlankRow(const QImage &band)
{
    return BlankRowFinder::findBlankRow(band);
}

double PageItem::maximumHeight() const
{
    // The page below must keep at least its top row of the image; a break at or below the
    // image's bottom would leave it showing nothing of the image.
    return sourcePixmap.height() - 1 - sourceRect.top();
}

QRect PageItem::drawnRows() const
{
    // Rounding each edge on its own, rather than the top and the height, lets consecutive
    // pages meet exactly after a snap has left the break on a fractional row. The bottom
    // edge is the next page's top, so both round the very same value.
    const double bottom = next ? next->sourceRect.top() : sourceRect.bottom();
    const int left = qRound(sourceRect.left());
    const int top = qRound(sourceRect.top());
    return QRect(left, top, qRound(sourceRect.right()) - left, qRound(bottom) - top);
}

void PageItem::drawSegment(QPainter *painter, const QRectF &target, const BandDrawer &bands) const
{
    const QRect rows = drawnRows();
    // The last page reaches below the image; nothing is drawn there.
    const QRect inImage = rows & sourceImage.rect();
    if (inImage.isEmpty())
        return;
    // The rows fill the target as if the band were whole, so the part of it below the image
    // stays empty.
    const double scale = target.height() / rows.height();
    const QRectF drawn(target.x(), target.y() + (inImage.top() - rows.top()) * scale,
                       target.width(), inImage.height() * scale);
    // The band is drawn out of the image itself, never copied first.
    bands.drawBand(painter, drawn, sourceImage, inImage);
}

void PageItem::drawSegmentCentered(QPainter *painter, const QRectF &cell,
                                   const BandDrawer &bands) const
{
    const double w = owner->pageAspect() * cell.height();
    const double h = w * sourceRect.height() / sourceRect.width();
    drawSegment(painter,
                QRectF(cell.x() + (cell.width() - w) / 2, cell.y() + (cell.height() - h) / 2, w, h),
                bands);
}

QRectF PageItem::boundingRect() const
{
    return bodyRect().united(handleRect);
}

void PageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    drawSegment(painter, bodyRect());
    painter->setRenderHint(QPainter::Antialiasing);
    if (dragging)
        paintDraggingHandle(painter);
    else if (handleHovered || isSelected())
        paintHoveredHandle(painter);
    else
        paintRestingHandle(painter);
}

void PageItem::paintRestingHandle(QPainter *painter) const
{
    painter->save();
    QLinearGradient shade(handleRect.topLeft(), handleRect.bottomLeft());
    shade.setColorAt(0.0, QColor(0, 0, 0, 13));
    shade.setColorAt(0.5, QColor(0, 0, 0, 20));
    shade.setColorAt(1.0, QColor(0, 0, 0, 13));
    painter->fillRect(handleRect, shade);

    const QPointF c = handleRect.center();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(153, 153, 153));
    for (const double dx : {-10.0, -2.0, 6.0})
        painter->drawEllipse(QRectF(c.x() + dx, c.y() - 2, 4, 4));
    painter->restore();
}

void PageItem::paintHoveredHandle(QPainter *painter) const
{
    painter->save();
    painter->fillRect(handleRect, QColor(74, 144, 226, 230));

    const QPointF c = handleRect.center();
    const double cy = c.y();
    painter->setPen(handlePen(QColor(255, 255, 255, 240), 2.5));
    painter->setBrush(Qt::NoBrush);
    drawDoubleChevron(painter, c, 6, 3, 3);

    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 180));
    for (const double x : {28.0, handleRect.width() - 32}) {
        for (const double dy : {-6.0, -2.0, 2.0})
            painter->drawEllipse(QRectF(x, cy + dy, 4, 4));
    }
    painter->restore();
}

void PageItem::paintDraggingHandle(QPainter *painter) const
{
    painter->save();
    painter->fillRect(handleRect, QColor(0, 102, 204, 250));

    const QPointF c = handleRect.center();
    const double cy = c.y();
    painter->setPen(handlePen(Qt::white, 3.0));
    painter->setBrush(Qt::NoBrush);
    drawDoubleChevron(painter, c, 7, 2.5, 4.5);

    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 220));
    for (const double x : {22.5, handleRect.width() - 27.5}) {
        for (int i = -2; i <= 2; ++i)
            painter->drawEllipse(QRectF(x, cy - 2.5 + 5 * i, 5, 5));
    }

    // The marker shows where the break will land when the drag is released.
    painter->setPen(handlePen(QColor(255, 255, 255, 180), 3.0, Qt::DashLine));
    painter->drawLine(dragRect.topLeft(), dragRect.topRight());
    painter->restore();
}

void PageItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const bool wasHovered = handleHovered;
    handleHovered = handleRect.contains(event->pos());
    if (handleHovered) {
        dragRect = handleRect;
        setCursor(Qt::SplitVCursor);
    } else {
        unsetCursor();
    }
    if (handleHovered != wasHovered)
        update();
    // This segment lies directly under the handle above; once the pointer is here, a press
    // must not start a drag of that handle.
    if (prevSegment)
        prevSegment->unsetCursor();
}

void PageItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The split cursor is set exactly while the last hover position was on the handle.
    const bool onBar = hasCursor();
    if (onBar) {
        dragging = true;
        grabOffset = event->pos().y() - handleRect.y();
        update();
    }
    // A click on a break's bar chooses that break for the keyboard, a click elsewhere none.
    if (scene())
        scene()->clearSelection();
    if (onBar && next)
        setSelected(true);
    // Accepted either way, so that this segment receives the moves and the release.
    event->accept();
}

void PageItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!dragging || !next)
        return;

    const double y = event->pos().y();
    const double total = sourceRect.height() + next->sourceRect.height();
    const double t = y / total;
    if (t < lowestShare || t > highestShare || y - grabOffset > maximumHeight())
        return;
    const double height = y - grabOffset;
    emit owner->breakDragged(sourceRect.top() + height, height, total - height);

    dragRect = QRectF(0, y - grabOffset, handleRect.width(), handleRect.height());
    next->dragging = true;
    // Below the current break the marker lies on the next segment, which must draw it.
    if (y > handleRect.y())
        next->dragRect = QRectF(0, y - handleRect.bottom() - grabOffset, handleRect.width(),
                                handleRect.height());
    else
        next->dragRect = next->handleRect;
    next->update();
    update();
}

void PageItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!dragging)
        return;

    unsetCursor();
    dragging = false;
    if (!next) {
        update();
        return;
    }
    next->dragging = false;

    const double total = sourceRect.height() + next->sourceRect.height();
    const double target = qBound(lowestShare * total, event->pos().y(), highestShare * total);
    double height = qMin(target - grabOffset, maximumHeight());
    // Shift places the break exactly where it was dropped; a click that chose the break
    // without moving it leaves it where it is.
    if (!(event->modifiers() & Qt::ShiftModifier) && height != sourceRect.height())
        height = landingHeight(height);
    owner->moveBreak(this, height - handleRect.y(), Document::BreakGesture::Drag);
    emit owner->breakDropped();
    update();
}

void PageItem::stepBreak(int rows)
{
    if (!next || rows == 0)
        return;
    const double height = sourceRect.height();
    const double bottom = sourceRect.bottom();
    const double wanted =
            (rows > 0 ? std::floor(bottom + rows) : std::ceil(bottom + rows)) - sourceRect.top();
    // A break that a snap left outside the limits may still move back towards them.
    const double limited = rows > 0 ? qMin(wanted, qMax(height, highestDragHeight(0)))
                                    : qMax(wanted, qMin(height, lowestDragHeight(0)));
    if (limited != height)
        owner->moveBreak(this, limited - height, Document::BreakGesture::Keys);
}

double PageItem::lowestDragHeight(double grab) const
{
    return lowestShare * (sourceRect.height() + next->sourceRect.height()) - grab;
}

double PageItem::highestDragHeight(double grab) const
{
    return qMin(highestShare * (sourceRect.height() + next->sourceRect.height()) - grab,
                maximumHeight());
}

double PageItem::landingHeight(double height) const
{
    const double reach = qMax(shortestLandingReach, landingShare * sourceRect.height());
    const double top = sourceRect.top();
    const int first = int(std::ceil(top + qMax(lowestDragHeight(grabOffset), height - reach)));
    const int last = int(std::floor(top + qMin(highestDragHeight(grabOffset), height + reach)));
    if (first > last)
        return height;
    const QImage rows = ImageRegion::shared(
            sourcePixmap.toImage(),
            QRect(int(sourceRect.x()), first, int(sourceRect.width()), last - first + 1));
    const bool smart = owner->smartBreaks();
    const double dropped = top + height;
    int nearest = -1;
    for (int row = first; row <= last; ++row) {
        const bool gap = smart ? SmartBreakFinder::isBackgroundRow(rows, row - first)
                               : BlankRowFinder::isLightRow(rows, row - first);
        // Strictly nearer: of two gap rows as near, the upper one wins.
        if (gap && (nearest < 0 || qAbs(row - dropped) < qAbs(nearest - dropped)))
            nearest = row;
    }
    return nearest < 0 ? height : nearest - top;
}

void PageItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // Swallowed, so that a double click never starts a drag.
    Q_UNUSED(event);
}
