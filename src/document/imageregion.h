#pragma once

#include <QImage>

class QRect;

/** Parts of an image that share its pixels instead of copying them. */
class ImageRegion
{
public:
    /**
     * The part \a rect of \a image, cut at the image's edges, with the image's format, colour
     * table, colour space and resolution. Where the format allows it (whole bytes per pixel
     * and 32-bit aligned rows) the part reads the image's own pixels and keeps the whole
     * image alive until the part and its copies are gone; otherwise it is a copy. Writing
     * to the part detaches it into a copy of its own, as with any shared QImage.
     */
    static QImage shared(const QImage &image, const QRect &rect);
};
