#pragma once

#include <QByteArray>

class QImage;
class QPainter;
class QPixmap;
class QRect;
class QRectF;

/**
 * How a page's band of image rows is stored in printer and PDF output. Qt stores opaque
 * images as JPEG by default, which blurs text and its flat colours and is larger than a
 * lossless copy for them; photographs stay JPEG, which is far smaller for them. Both keep
 * the band's full resolution.
 */
class BandEncoding
{
public:
    /** A band as a PDF image stream: JPEG, or Flate-compressed RGB samples. */
    struct Stream
    {
        QByteArray data;
        bool jpeg = false;
    };

    /**
     * Whether \a band is made of flat colours, like a screenshot of text or a chat, judged
     * from a sample of its rows: most pixels repeat their left neighbour exactly.
     */
    static bool isFlatColoured(const QImage &band);

    /**
     * Draws the rows \a rows of \a image into \a target as drawing a copy of those rows with
     * QPainter::drawPixmap() does; a part of \a rows outside the image stays empty. On a
     * printer or PDF, flat-coloured bands are stored losslessly and others as JPEG; a
     * PdfBandPrinter encodes them on worker threads. Other painters draw exactly as before.
     */
    static void drawBand(QPainter *painter, const QRectF &target, const QPixmap &image,
                         const QRect &rows);

    /** Whether encode() stores \a band exactly as Qt's PDF writer would. */
    static bool canEncode(const QImage &band);
    /**
     * \a band stored as Qt's PDF writer stores it (the same JPEG, or the same samples with
     * the same Flate compression), except that a small photographic band is stored
     * losslessly where that is smaller. Safe to call from any thread.
     */
    static Stream encode(const QImage &band);
};
