/*
 * Forwards each band to BandEncoding::drawBand() with the printer and strip limit fixed at
 * construction; with a null printer no band is deferred.
 */
#include "output/encodedbanddrawer.h"

EncodedBandDrawer::EncodedBandDrawer(PdfBandPrinter *printer, qint64 stripLimit)
    : printer(printer)
    , stripLimit(stripLimit)
{
}

void EncodedBandDrawer::drawBand(QPainter *painter, const QRectF &target, const QImage &image,
                                 const QRect &source) const
{
    BandEncoding::drawBand(painter, target, image, source, printer, stripLimit);
}
