/*
 * Passes a band straight to QPainter::drawImage(), which scales the source part to fill the
 * target.
 */
#include "document/banddrawer.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>

BandDrawer::~BandDrawer() = default;

void BandDrawer::drawBand(QPainter *painter, const QRectF &target, const QImage &image,
                          const QRect &source) const
{
    painter->drawImage(target, image, source);
}
