#pragma once

#include "document/banddrawer.h"

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRectF>

class Document;
class PreviewItem;

/**
 * One page of the document: a band of rows of the loaded image, shown at 1:1 with a
 * 20-unit break handle below it. Dragging the handle moves the break shared with the next
 * segment, so the two always change height together. Segments are owned by their scene;
 * the links to the neighbouring segments and to the sheets that draw them do not own.
 */
class PageItem : public QGraphicsItem
{
public:
    enum { Type = UserType + 1 };

    /**
     * A segment for \a band (in image pixels) of \a image, placed at the band's top left, in
     * \a document, which shares the page scale among its pages.
     */
    PageItem(const QPixmap &image, const QRectF &band, Document *document);

    int type() const override { return Type; }

    /** Links \a next below this segment and moves it directly under this handle. */
    void setNextSegment(PageItem *next);
    /**
     * Moves the break at the bottom of this segment by \a delta rows (positive = down).
     * The next segment's top follows, its bottom stays, so no segment further down moves.
     */
    void moveBreak(double delta);
    /** Registers a sheet that draws this segment; called by the sheet itself. */
    void addSheet(PreviewItem *sheet);

    /**
     * Moves the break at the bottom of this segment by whole \a rows (positive = down) as a
     * keyboard move does: onto whole rows, within the limits of a drag, undoably.
     */
    void stepBreak(int rows);

    /** The band of image rows this page shows, fractional after a snap. */
    QRectF band() const { return sourceRect; }
    /** How far the last snap moved the break; a further snap takes it back. */
    double snapDistance() const { return snapOffset; }
    /**
     * Gives this page \a band and \a snapDistance back, as undo does, and places it under
     * the page above: pages are given back from the top.
     */
    void restoreBand(const QRectF &band, double snapDistance);

    Document *document() const { return owner; }
    PageItem *nextSegment() const { return next; }
    PageItem *previousSegment() const { return prevSegment; }
    /** The bar under the band that stands for its bottom break, in item coordinates. */
    QRectF breakHandle() const { return handleRect; }
    int pageIndex() const { return index; }
    void setPageIndex(int pageIndex) { index = pageIndex; }
    /** The band in item coordinates: (0, 0, width, height). */
    QRectF bodyRect() const { return QRectF(0, 0, sourceRect.width(), sourceRect.height()); }

    /** How snapping chooses the row a break moves to. */
    enum BreakRule {
        /** The row with the most light pixels. */
        LightestRow,
        /** A quiet row of any colour, else a row like its neighbours, else the calmest row. */
        SmartRow,
    };

    /**
     * Moves the break to the row near it that \a rule chooses, or takes back the last such
     * move. Runs alternate: snap, undo, re-apply. Does nothing on the last segment.
     */
    void snapBreak(BreakRule rule = LightestRow);
    /** The row of \a band with the most light pixels; ties go to the upper row. */
    static int findBlankRow(const QImage &band);

    /** Draws the band stretched into \a target, through \a bands. */
    void drawSegment(QPainter *painter, const QRectF &target,
                     const BandDrawer &bands = BandDrawer()) const;
    /** Draws the band at the scale common to all pages, centred in \a cell. */
    void drawSegmentCentered(QPainter *painter, const QRectF &cell,
                             const BandDrawer &bands = BandDrawer()) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    friend class tst_Document;
    friend class tst_PageItem;
    friend class tst_PreviewItem;
    friend class tst_DocumentCommands;

    void setBandHeight(double height);
    /** The tallest this page may become by moving its bottom break, in rows. */
    double maximumHeight() const;
    /** The heights this page may take by a drag grabbed \a grab below the bar's top. */
    double lowestDragHeight(double grab) const;
    double highestDragHeight(double grab) const;
    /** The height that puts the break on the gap row nearest \a height, if one is near. */
    double landingHeight(double height) const;
    /** The image rows drawn for this page: [top, bottom) with the edges rounded. */
    QRect drawnRows() const;
    void paintRestingHandle(QPainter *painter) const;
    void paintHoveredHandle(QPainter *painter) const;
    void paintDraggingHandle(QPainter *painter) const;

    /** Holds the page scale that this page shares with the others; not owned. */
    Document *owner;
    QPixmap sourcePixmap;
    /** The pixels of sourcePixmap, shared: what output draws, also off the GUI thread. */
    QImage sourceImage;
    QRectF sourceRect;
    QRectF handleRect;
    QRectF dragRect;
    int index = 0;
    int handleHeight = 20;
    PageItem *prevSegment = nullptr;
    PageItem *next = nullptr;
    bool dragging = false;
    bool handleHovered = false;
    double snapOffset = 0.0;
    double grabOffset = 0.0;
    QList<PreviewItem *> sheets;
};
