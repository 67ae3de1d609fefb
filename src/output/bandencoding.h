#pragma once

#include <QtGlobal>

class PdfBandPrinter;
class QIODevice;
class QImage;
class QPainter;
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
    /** How encode() stored a band as a PDF image stream. */
    enum class Stored { Failed, Lossless, Jpeg };

    /**
     * Whether \a band is made of flat colours, like a screenshot of text or a chat, judged
     * from a sample of its rows: most pixels repeat their left neighbour exactly.
     */
    static bool isFlatColoured(const QImage &band);

    /**
     * The most pixels one image of a printer or PDF page may hold. Qt's PDF writer counts
     * an image's bytes in 32 bits and crashes past about 715 million pixels; well below
     * that, a smaller image also keeps the writer's working copies small beside the image.
     */
    static constexpr qint64 stripPixels = qint64(1) << 24;

    /**
     * Draws the part \a source of \a image into \a target as QPainter::drawImage() does. On
     * a printer or PDF, a flat-coloured part is stored losslessly and others as JPEG, and a
     * part of more than \a stripLimit pixels as horizontal strips that meet exactly; a part
     * with alpha goes in opaque, as it looks on the sheet's white. \a printer, when given, is
     * the printer that \a painter is active on, and encodes them on worker threads. Other
     * painters draw exactly as drawImage() does. Safe on any thread for a painter on an image
     * or a printer.
     */
    static void drawBand(QPainter *painter, const QRectF &target, const QImage &image,
                         const QRect &source, PdfBandPrinter *printer = nullptr,
                         qint64 stripLimit = stripPixels);

    /**
     * Whether encode() stores \a band exactly as Qt's PDF writer would: a band with alpha as
     * Qt would store it drawn on white.
     */
    static bool canEncode(const QImage &band);
    /**
     * Writes \a band to \a output as Qt's PDF writer stores it with the lossless rendering
     * hint set to \a flat (the same JPEG, or the same samples with the same Flate
     * compression), except that a small photographic band is stored losslessly where that is
     * smaller; a band with alpha is stored as it looks on white. The stream goes out a piece
     * at a time, so that many bands can be encoded at once in little memory. Safe to call
     * from any thread.
     */
    static Stored encode(const QImage &band, bool flat, QIODevice *output);
};
