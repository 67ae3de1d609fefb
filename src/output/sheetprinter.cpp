/*
 * Collects a layout's sheets once, by following each sheet's link to the next, and later paints
 * them one per page. Printing works from that stored list of unowned pointers, so the sheets must
 * outlive this object. Counting and drawing apply the same range test, which keeps the progress
 * total equal to the pages drawn.
 */
#include "output/sheetprinter.h"

#include "document/previewitem.h"

#include <QFile>
#include <QGraphicsScene>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QTransform>

#include <algorithm>

SheetPrinter::SheetPrinter(QGraphicsScene *sheetScene)
{
    for (PreviewItem *sheet = firstSheet(sheetScene); sheet; sheet = sheet->nextSheet())
        sheets.append(sheet);
}

int SheetPrinter::print(QPainter &painter, QPrinter &printer, const Progress &progress,
                        const BandDrawer &bands) const
{
    const QRect viewport = painter.viewport();
    const int total = progress ? sheetsInRange(printer) : 0;
    int printed = 0;
    for (PreviewItem *sheet : sheets) {
        // Sheet indexes start at 0 but page ranges at 1, so a range of "2,5" draws indexes 1 and
        // 4.
        if (!isInRange(sheet->sheetIndex() + 1, printer.pageRanges()))
            continue;
        // The painter starts on an open page; breaking only between drawn sheets leaves no blank
        // page for skipped ones.
        if (printed > 0)
            printer.newPage();
        const QRectF bounds = sheet->boundingRect();
        // The smaller ratio fits both sides: a 1000 x 2000 sheet in a 4000 x 6000 viewport gets
        // min(4, 3) = 3.
        const double scale =
                std::min(viewport.width() / bounds.width(), viewport.height() / bounds.height());
        // Only the sheet itself goes on paper, never the selection frame that paint() adds.
        painter.save();
        painter.scale(scale, scale);
        sheet->drawSheet(&painter, bands);
        painter.restore();
        ++printed;
        if (progress && !progress(printed, total))
            break;
    }
    return printed;
}

void SheetPrinter::abandon(QPainter &painter, QPrinter &printer)
{
    // Aborting comes first, because ending the painter completes the job.
    const bool dropped = printer.abort();
    painter.end();
    // A PDF engine cannot abort: its file holds the sheets drawn so far.
    if (!dropped && printer.outputFormat() == QPrinter::PdfFormat
        && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
}

bool SheetPrinter::isInRange(int number, const QPageRanges &ranges)
{
    return ranges.isEmpty() || ranges.contains(number);
}

int SheetPrinter::sheetsInRange(const QPrinter &printer) const
{
    int count = 0;
    for (const PreviewItem *sheet : sheets)
        count += isInRange(sheet->sheetIndex() + 1, printer.pageRanges()) ? 1 : 0;
    return count;
}

PreviewItem *SheetPrinter::firstSheet(QGraphicsScene *scene)
{
    // Sheets stand in one column from the scene's origin, so the first one covers (1, 1).
    if (!scene)
        return nullptr;
    // The cast gives null when nothing or another item type lies there, leaving the list empty.
    return qgraphicsitem_cast<PreviewItem *>(scene->itemAt(QPointF(1, 1), QTransform()));
}
