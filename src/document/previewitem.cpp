#include "document/previewitem.h"

#include "document/document.h"
#include "document/pageitem.h"

#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {
const int initialMarginPercent = 10;
const int marginStep = 5;
const int largestMarginPercent = 30;
// The page number is rendered at this size, then scaled with the sheet.
const QSize numberCanvas(180, 60);
} // namespace

PreviewItem::PreviewItem(PageItem *first, int layout)
    : document(first->document())
    , pages {first}
    , pagesPerSheet(layout)
{
    const QRectF bounds = first->boundingRect();
    const double v = initialMarginPercent * bounds.height() / 100;
    const double h = initialMarginPercent * bounds.width() / 100;
    sheetMargins = QMarginsF(h, v, h, v);
    pageRect = first->bodyRect();

    const QRectF sheet = boundingRect();
    const int row = pagesPerSheet > 0 ? first->pageIndex() / pagesPerSheet : 0;
    setPos(0, row * (sheet.height() + gap));

    first->addSheet(this);
    setFlag(ItemIsSelectable);
}

void PreviewItem::setMarginPercent(int percent)
{
    marginPercent = percent;
    recomputeMargins();
}

int PreviewItem::decreaseMargin()
{
    if (marginPercent == 0)
        return 0;
    // Clamped so that a hand-edited percentage off the 5-point grid cannot go negative and
    // push the pages past the sheet's edges.
    marginPercent = qMax(0, marginPercent - marginStep);
    recomputeMargins();
    update();
    return marginPercent;
}

int PreviewItem::increaseMargin()
{
    if (marginPercent >= largestMarginPercent)
        return marginPercent;
    marginPercent = qMin(largestMarginPercent, marginPercent + marginStep);
    recomputeMargins();
    update();
    return marginPercent;
}

void PreviewItem::recomputeMargins()
{
    // The outer size stays; the margins follow the first page's current size, so a page
    // made taller by a break move gets taller top and bottom margins.
    const QRectF sheet = boundingRect();
    const QRectF first = pages.first()->boundingRect();
    const double v = marginPercent * first.height() / 100;
    const double h = marginPercent * first.width() / 100;
    sheetMargins = QMarginsF(h, v, h, v);
    pageRect = QRectF(h, v, sheet.width() - 2 * h, sheet.height() - 2 * v);
}

void PreviewItem::addPage(PageItem *page)
{
    pages.append(page);
    page->addSheet(this);
}

void PreviewItem::repaintSheet()
{
    document->columnsMoved();
    prepareGeometryChange();
    update();
    if (next)
        next->update();
}

void PreviewItem::togglePageNumbers()
{
    document->setPageNumbers(!document->pageNumbersShown());
}

QRectF PreviewItem::boundingRect() const
{
    return QRectF(0, 0, pageRect.width() + sheetMargins.left() + sheetMargins.right(),
                  pageRect.height() + sheetMargins.top() + sheetMargins.bottom());
}

QRectF PreviewItem::pageArea() const
{
    return boundingRect() - sheetMargins;
}

void PreviewItem::drawSheet(QPainter *painter, const BandDrawer &bands)
{
    painter->fillRect(boundingRect(), Qt::white);
    if (pagesPerSheet == 1)
        pages.first()->drawSegmentCentered(painter, pageArea(), bands);
    else if (pagesPerSheet == 4)
        drawFourUp(painter, pageArea(), bands);
    if (document->pageNumbersShown())
        drawPageNumber(painter);
}

void PreviewItem::drawFourUp(QPainter *painter, const QRectF &area, const BandDrawer &bands)
{
    // All four-up sheets share one scale, set by the tallest pair of stacked pages; this
    // sheet's own columns take part before its scale is taken.
    document->raiseTallestColumn(tallestOwnColumn());
    double scale = area.height() / document->tallestColumn();
    // Columns that would fit at full size are drawn at half size rather than enlarged.
    if (scale >= 1.0)
        scale = 0.5;

    // A page wider than its half of the page area reaches into the margin on its outer side,
    // never into the other column; where even the margin is too narrow, all pages shrink to
    // fit, at a scale still common to every sheet, which are all as wide.
    const double middle = area.x() + area.width() / 2;
    const QRectF sheet = boundingRect();
    const double room = std::min(middle - sheet.left(), sheet.right() - middle);
    double width = pages.first()->bodyRect().width() * scale;
    if (width > room) {
        scale *= room / width;
        width = room;
    }
    const double xoff = (area.width() / 2 - width) / 2;
    const bool overflows = xoff < 0;
    const double columnX[] = {overflows ? middle - width : area.x() + xoff,
                              overflows ? middle : middle + xoff};
    double y = area.y();
    for (int k = 0; k < pages.size(); ++k) {
        if (k == 2)
            y = area.y();
        const double height = pages.at(k)->bodyRect().height() * scale;
        pages.at(k)->drawSegment(painter, QRectF(columnX[k / 2], y, width, height), bands);
        y += height;
    }
}

int PreviewItem::tallestOwnColumn() const
{
    int tallest = 0;
    int column = 0;
    for (int k = 0; k < pages.size(); ++k) {
        const int height = static_cast<int>(column + pages.at(k)->bodyRect().height());
        tallest = qMax(tallest, height);
        column = k == 1 ? 0 : height;
    }
    return tallest;
}

void PreviewItem::drawPageNumber(QPainter *painter) const
{
    // An image rather than a pixmap, so that an export may draw sheets off the GUI thread.
    QImage number(numberCanvas, QImage::Format_ARGB32_Premultiplied);
    number.fill(Qt::transparent);
    {
        QPainter canvas(&number);
        QFont font(QStringLiteral("Times New Roman"), 16, QFont::Thin, false);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
        canvas.setFont(font);
        canvas.setPen(Qt::gray);
        canvas.drawText(QRect(QPoint(0, 0), numberCanvas), Qt::AlignCenter,
                        QStringLiteral("%1").arg(index + 1));
    }

    // The box hugs the bottom right corner and scales with the sheet's width.
    const QRectF sheet = boundingRect();
    const int bw = static_cast<int>(sheet.width() / 5);
    const int bh = static_cast<int>(sheet.width() / 15);
    const QRectF box(static_cast<int>(sheet.width() - bw), static_cast<int>(sheet.height() - bh),
                     bw, bh);
    painter->drawImage(box, number, QRectF(QPointF(0, 0), numberCanvas));
}

void PreviewItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    drawSheet(painter);
    if (isSelected())
        drawSelectionFrame(painter);
}

void PreviewItem::drawSelectionFrame(QPainter *painter) const
{
    const QRectF sheet = boundingRect();
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(Qt::black), 2));
    painter->drawRect(sheet);
    painter->setPen(QPen(QBrush(Qt::lightGray), 2));
    painter->drawRect(sheet.adjusted(-2, -2, 2, 2));
    painter->restore();
}

void PreviewItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event);
    // Clicking a sheet scrolls the segment view to the page the sheet starts with.
    PageItem *first = pages.first();
    QGraphicsScene *segments = first->scene();
    if (segments && !segments->views().isEmpty())
        segments->views().first()->centerOn(first);
}

void PreviewItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event);
    togglePageNumbers();
    if (!scene())
        return;
    const QList<QGraphicsItem *> items = scene()->items();
    for (QGraphicsItem *item : items) {
        if (qgraphicsitem_cast<PreviewItem *>(item))
            item->update();
    }
}
