#pragma once

#include <QList>
#include <QPixmap>
#include <QRectF>

/**
 * What the document's commands change, as one value: an undo step holds the state before
 * and after its command and gives either back.
 */
struct DocumentState
{
    /** The image the pages are cut from; implicitly shared, never copied. */
    QPixmap image;
    /** Every page's band of image rows, top to bottom. */
    QList<QRectF> bands;
    /** How far the last snap moved each page's break, so that a later snap takes it back. */
    QList<double> snapOffsets;
    bool fourUp = false;
    bool pageNumbers = false;
    int singleMargin = 0;
    int quadMargin = 0;

    bool operator==(const DocumentState &other) const;
    bool operator!=(const DocumentState &other) const { return !(*this == other); }
};
