#pragma once

class QImage;
class QPainter;
class QPixmap;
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
    /**
     * Whether \a band is made of flat colours, like a screenshot of text or a chat, judged
     * from a sample of its rows: most pixels repeat their left neighbour exactly.
     */
    static bool isFlatColoured(const QImage &band);

    /**
     * Draws \a band as QPainter::drawPixmap() does; on a printer or PDF, flat-coloured
     * bands are stored losslessly and others as JPEG. Other painters draw exactly as before.
     */
    static void drawBand(QPainter *painter, const QRectF &target, const QPixmap &band,
                         const QRectF &source);
};
