#pragma once

#include <QByteArray>
#include <QImage>

/**
 * The Exif orientation of a photo: how its stored rows must be turned to stand upright.
 * Values follow the Exif tag 274, 1 to 8; 0 means the data names none.
 */
class ExifOrientation
{
public:
    /**
     * The orientation that the Exif block \a exif (a TIFF structure, with or without the
     * "Exif\0\0" prefix of a JPEG segment) gives for its main image; 0 when it gives none,
     * names a value outside 1 to 8, or is damaged.
     */
    static int read(QByteArray exif);

    /** \a image turned upright as \a orientation says; 0 and 1 leave it as it is. */
    static QImage applied(QImage image, int orientation);
};
