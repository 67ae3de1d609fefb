#pragma once

#include <QByteArray>

class QIODevice;

/**
 * What an image file's own framing says, read without decoding a pixel: whether its data
 * reaches the end of the image, and the Exif orientation of formats whose Qt reader ignores
 * it. Qt's decoders fill what a cut-off BMP, GIF or JPEG lacks with black, white or grey and
 * call it a success, and a JPEG header may claim gigabytes of pixels in a few hundred bytes.
 */
class ImageFileScan
{
public:
    /**
     * Scans \a device, open for reading, from its start as the image format \a format (a
     * name as QImageReader::format() gives it); the device's position is left anywhere.
     * Formats this class does not know scan as complete and unrotated: their decoder has the
     * last word.
     */
    static ImageFileScan scan(QIODevice *device, const QByteArray &format);

    /**
     * False when the file ends before its image does, its framing is broken, or it is far
     * too short for the size its header claims; such a file must not be decoded.
     */
    bool complete() const { return intact; }
    /**
     * The Exif orientation (1 to 8) found in a PNG eXIf chunk or a WebP EXIF chunk, which
     * Qt's readers leave unapplied; 0 when there is none. Always 0 for JPEG and TIFF, whose
     * readers apply it themselves.
     */
    int exifOrientation() const { return orientation; }

private:
    ImageFileScan(bool intact, int orientation)
        : intact(intact)
        , orientation(orientation)
    {
    }

    bool intact;
    int orientation;
};
