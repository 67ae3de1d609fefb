#pragma once

#include "output/encodedbanddrawer.h"

#include <QList>

#include <functional>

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
    /**
     * Told after each sheet is drawn, with the number of sheets drawn so far and the number
     * the job draws in all. Returning false stops the job before the next sheet.
     */
    using Progress = std::function<bool(int drawn, int total)>;

    /**
     * \a sheetScene holds the sheets of the layout shown; it is not owned. The sheets are
     * found here, on the scene's thread: print() then touches no scene and may run on another
     * thread while the document is frozen.
     */
    explicit SheetPrinter(QGraphicsScene *sheetScene);

    /**
     * Draws every sheet in \a printer's page range with \a painter, which must already be
     * active on \a printer, telling \a progress (if any) after each one, every band through
     * \a bands. Returns the number of sheets drawn.
     */
    int print(QPainter &painter, QPrinter &printer, const Progress &progress = Progress(),
              const BandDrawer &bands = EncodedBandDrawer()) const;

    /**
     * Ends a job that was stopped part-way, so that nothing of it comes out where the printer
     * allows that: the printer drops the job, or, printing to a file, the partial file is
     * removed. Qt's CUPS printing cannot abort: it hands the sheets drawn so far to the print
     * system when the painter ends.
     */
    static void abandon(QPainter &painter, QPrinter &printer);

    /**
     * Whether the sheet numbered \a number (counted from 1) is in one of \a ranges, as the
     * print dialog fills them in ("2,5" is two sheets). No range chosen means every sheet.
     */
    static bool isInRange(int number, const QPageRanges &ranges);

    /** The number of sheets in \a printer's page range: the sheets print() draws. */
    int sheetsInRange(const QPrinter &printer) const;

private:
    static PreviewItem *firstSheet(QGraphicsScene *scene);

    /** The sheets from the first down, as each one names the next. */
    QList<PreviewItem *> sheets;
};
