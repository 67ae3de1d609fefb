#pragma once

#include "document/banddrawer.h"
#include "output/bandencoding.h"

class PdfBandPrinter;

/**
 * Draws each band as BandEncoding stores it on paper and in a PDF: losslessly when its
 * colours are flat, in strips when it is large, and encoded on worker threads when the
 * painter draws on a PdfBandPrinter that this drawer was given.
 */
class EncodedBandDrawer : public BandDrawer
{
public:
    /**
     * \a printer, when given, is the printer that the painters of drawBand() are active on;
     * it is not owned. Bands of more than \a stripLimit pixels are drawn in strips.
     */
    explicit EncodedBandDrawer(PdfBandPrinter *printer = nullptr,
                               qint64 stripLimit = BandEncoding::stripPixels);

    void drawBand(QPainter *painter, const QRectF &target, const QImage &image,
                  const QRect &source) const override;

private:
    PdfBandPrinter *printer;
    qint64 stripLimit;
};
