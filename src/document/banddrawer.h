#pragma once

class QImage;
class QPainter;
class QRect;
class QRectF;

/**
 * How a page's band of image rows reaches a sheet. This one draws it as QPainter::drawImage()
 * does, for the screen; output draws it the way a band is stored on paper or in a PDF.
 */
class BandDrawer
{
public:
    virtual ~BandDrawer();

    /** Draws the part \a source of \a image into \a target. */
    virtual void drawBand(QPainter *painter, const QRectF &target, const QImage &image,
                          const QRect &source) const;
};
