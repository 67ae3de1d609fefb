#pragma once

#include "document/pageitem.h"

#include <QGraphicsItem>
#include <QList>
#include <QMarginsF>
#include <QRectF>

class Document;

/**
 * One sheet of the output: a white page with margins that holds one segment (the single
 * layout) or up to four (the four-up layout, two columns of two). Its outer size is fixed
 * by its first segment; the margins, given in percent of that segment's size, only move
 * the page area inside it. Sheets are owned by their scene and do not own their segments.
 */
class PreviewItem : public QGraphicsItem
{
public:
    enum { Type = UserType + 2 };

    /** A sheet of \a layout (1 or 4 pages per sheet) that starts with \a first. */
    PreviewItem(PageItem *first, int layout);

    int type() const override { return Type; }

    /** Sets the margins to \a percent of the first segment's current size. */
    void setMarginPercent(int percent);
    /** The margin in percent of the first segment's size. */
    int marginPercentage() const { return marginPercent; }
    /** Five points less margin, down to 0; returns the percentage now in force. */
    int decreaseMargin();
    /** Five points more margin, up to 30; returns the percentage now in force. */
    int increaseMargin();
    /** Appends \a page to the sheet and registers the sheet with it. */
    void addPage(PageItem *page);

    void setSheetIndex(int sheetIndex) { index = sheetIndex; }
    /** 0-based number of the sheet within its layout; the page number shown is one more. */
    int sheetIndex() const { return index; }
    void setNextSheet(PreviewItem *sheet) { next = sheet; }
    PreviewItem *nextSheet() const { return next; }
    /** Vertical distance between consecutive sheets in their scene. */
    double sheetGap() const { return gap; }

    /** Repaints this sheet and the next one, whose pages may have moved with a break. */
    void repaintSheet();
    /** The height of the taller of this sheet's columns of two stacked pages, in whole rows. */
    int tallestOwnColumn() const;
    /** Switches the page numbers of the document's sheets on or off. */
    void togglePageNumbers();

    /**
     * Draws the sheet without its selection frame, for the preview and for output, its pages'
     * bands through \a bands.
     */
    void drawSheet(QPainter *painter, const BandDrawer &bands = BandDrawer());

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    friend class tst_PreviewItem;

    void recomputeMargins();
    QRectF pageArea() const;
    void drawFourUp(QPainter *painter, const QRectF &area, const BandDrawer &bands);
    void drawPageNumber(QPainter *painter) const;
    void drawSelectionFrame(QPainter *painter) const;

    /** Holds the values that all sheets share: page scale, tallest column, page numbers. */
    Document *document;
    QRectF pageRect;
    QMarginsF sheetMargins;
    QList<PageItem *> pages;
    const double gap = 32.0;
    PreviewItem *next = nullptr;
    int marginPercent = 10;
    int index = 0;
    int pagesPerSheet = 1;
};
