/*
 * Finds the orientation entry in a block of Exif data and applies such a value to an image.
 * Reading picks the byte order from the first two bytes, follows the offset to the first directory
 * and walks its entries; whatever does not fit yields 0, which leaves an image unchanged when
 * applied.
 */
#include "document/exiforientation.h"

#include "document/bytecursor.h"

#include <QBuffer>
#include <QTransform>

#include <utility>

namespace {

const quint16 tiffMagic = 42;
const quint16 orientationTag = 274;
const quint16 shortType = 3;
const int entrySize = 12;

QImage rotatedClockwise(const QImage &image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

} // namespace

int ExifOrientation::read(QByteArray exif)
{
    const QByteArray jpegPrefix("Exif\0\0", 6);
    // Offsets in the block count from the byte-order mark, so the prefix must go before any seek.
    if (exif.startsWith(jpegPrefix))
        exif.remove(0, jpegPrefix.size());

    QBuffer buffer(&exif);
    buffer.open(QIODevice::ReadOnly);
    ByteCursor cursor(&buffer);
    const QByteArray byteOrder = cursor.bytes(2);
    if (byteOrder == "II")
        cursor.setByteOrder(ByteCursor::ByteOrder::LittleEndian);
    else if (byteOrder != "MM")
        return 0;
    if (cursor.u16() != tiffMagic)
        return 0;
    cursor.seek(cursor.u32());
    const quint16 entries = cursor.u16();
    // The entry count comes from the data and may be far too high; the overrun check ends the walk
    // where the data ends.
    for (quint16 i = 0; i < entries && !cursor.overrun(); ++i) {
        const qint64 entry = cursor.position();
        const quint16 tag = cursor.u16();
        const quint16 type = cursor.u16();
        const quint32 count = cursor.u32();
        if (tag == orientationTag) {
            // A single SHORT sits in the first two bytes of the entry's value field.
            const quint16 value = cursor.u16();
            const bool valid = type == shortType && count == 1 && !cursor.overrun();
            return valid && value >= 1 && value <= 8 ? value : 0;
        }
        // Seeks from the entry's start because only 8 of its 12 bytes have been read here.
        cursor.seek(entry + entrySize);
    }
    return 0;
}

QImage ExifOrientation::applied(QImage image, int orientation)
{
    switch (orientation) {
    case 2:
        return std::move(image).mirrored(true, false);
    case 3:
        return std::move(image).mirrored(true, true);
    case 4:
        return std::move(image).mirrored(false, true);
    case 5: // mirrored along the main diagonal
        // In an image 3 wide and 2 high, the pixel at (2, 0) turns to (1, 2) and is then mirrored
        // to (0, 2): column and row are swapped.
        return rotatedClockwise(image, 90).mirrored(true, false);
    case 6:
        return rotatedClockwise(image, 90);
    case 7: // mirrored along the other diagonal
        return rotatedClockwise(image, 90).mirrored(false, true);
    case 8:
        return rotatedClockwise(image, 270);
    default:
        return image;
    }
}
