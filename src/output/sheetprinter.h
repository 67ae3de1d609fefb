#pragma once

class PreviewItem;
class QGraphicsScene;
class QPageRanges;
class QPainter;
class QPrinter;

/**
 * Puts the sheets of one layout on paper, one sheet per page, each as large as the page's
 * paintable area allows with its proportions kept. The PDF export and the print command
 * share it, so a PDF holds exactly what a printout would.
 */
class SheetPrinter
{
public:
    /** \a sheetScene holds the sheets of the layout shown; it is not owned. */
    explicit SheetPrinter(QGraphicsScene *sheetScene);

    /**
     * Draws every sheet in \a printer's page range with \a painter, which must already be
     * active on \a printer. Returns the number of sheets drawn.
     */
    int print(QPainter &painter, QPrinter &printer) const;

    /**
     * Whether the sheet numbered \a number (counted from 1) is in one of \a ranges, as the
     * print dialog fills them in ("2,5" is two sheets). No range chosen means every sheet.
     */
    static bool isInRange(int number, const QPageRanges &ranges);

private:
    PreviewItem *firstSheet() const;

    QGraphicsScene *scene;
};
