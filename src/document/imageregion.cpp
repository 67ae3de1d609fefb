/*
 * Cuts a rectangle out of an image as a second QImage that points into the same pixel rows,
 * falling back to a real copy where that cannot work.
 */
#include "document/imageregion.h"

#include <QColorSpace>
#include <QRect>

namespace {

// Qt calls this when the last copy of the region lets go of the pixels.
void releaseImage(void *image)
{
    delete static_cast<QImage *>(image);
}

bool isAligned(const void *pointer)
{
    return reinterpret_cast<quintptr>(pointer) % 4 == 0;
}

} // namespace

QImage ImageRegion::shared(const QImage &image, const QRect &rect)
{
    const QRect part = rect & image.rect();
    if (part.isEmpty())
        return QImage();
    // At 1 bit per pixel a part can start inside a byte, where no pointer can aim.
    if (image.depth() % 8 != 0)
        return image.copy(part);
    const uchar *first = image.constScanLine(part.y()) + part.x() * (image.depth() / 8);
    // At 3 bytes per pixel, x = 1 starts 3 bytes in and is copied; x = 4 starts 12 bytes in and
    // can be shared.
    if (!isAligned(first) || image.bytesPerLine() % 4 != 0)
        return image.copy(part);

    // The part owns a reference to the image, so the pixels outlive the caller's image.
    QImage region(first, part.width(), part.height(), image.bytesPerLine(), image.format(),
                  releaseImage, new QImage(image));
    // The constructor above takes only size, stride and format; without its table an indexed part
    // would lose its colours.
    region.setColorTable(image.colorTable());
    region.setColorSpace(image.colorSpace());
    region.setDevicePixelRatio(image.devicePixelRatio());
    region.setDotsPerMeterX(image.dotsPerMeterX());
    region.setDotsPerMeterY(image.dotsPerMeterY());
    const QStringList keys = image.textKeys();
    for (const QString &key : keys)
        region.setText(key, image.text(key));
    return region;
}
