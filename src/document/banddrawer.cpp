/*
 * Default band drawing for the screen, stateless and replaceable by overriding drawBand().
 */
#include "document/banddrawer.h"

#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRectF>

BandDrawer::~BandDrawer() = default;

void BandDrawer::drawBand(QPainter *painter, const QRectF &target, const QPixmap &image,
                          const QRect &source) const
{
    // The painter scales the source rows when target differs in size.
    painter->drawPixmap(target, image, source);
}
