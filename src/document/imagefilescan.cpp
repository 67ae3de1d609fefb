#include "document/imagefilescan.h"

#include "document/bytecursor.h"
#include "document/exiforientation.h"

#include <QIODevice>
#include <QSize>

namespace {

using ByteOrder = ByteCursor::ByteOrder;

// Larger Exif blocks are not read: a photo's orientation sits near the start of a few KB.
const quint32 largestExifBlock = 1024 * 1024;

// The Exif orientation in the next \a size bytes, which the cursor passes over.
int exifOrientation(ByteCursor &cursor, quint32 size)
{
    if (size > largestExifBlock) {
        cursor.skip(size);
        return 0;
    }
    return ExifOrientation::read(cursor.bytes(size));
}

// PNG

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
// Chunk lengths above 2^31 - 1 are invalid; libpng refuses them too.
const quint32 largestPngChunk = 0x7fffffff;
// Walks the chunks up to IEND; a file that ends first lacks rows or at least its end.
bool pngComplete(QIODevice *device, int *orientation)
{
    ByteCursor cursor(device);
    if (cursor.bytes(pngSignature.size()) != pngSignature)
        return true;
    for (;;) {
        const quint32 length = cursor.u32();
        const QByteArray type = cursor.bytes(4);
        if (cursor.overrun() || length > largestPngChunk)
            return false;
        if (type == "eXIf" && *orientation == 0)
            *orientation = exifOrientation(cursor, length);
        else
            cursor.skip(length);
        cursor.skip(4); // the chunk's CRC, which the decoder checks
        if (cursor.overrun())
            return false;
        if (type == "IEND")
            return true;
    }
}

// JPEG

const quint16 startOfImage = 0xffd8;
const quint8 endOfImage = 0xd9;

bool isStandalone(quint8 marker)
{
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8);
}

// SOF0 to SOF15, without DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool isFrameHeader(quint8 marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool isHuffmanCoded(quint8 frameMarker)
{
    return frameMarker <= 0xc3;
}

// The next marker code after the position, passing over entropy-coded data, stuffed zero
// bytes and fill bytes, as libjpeg does; 0 at the end of the data.
quint8 nextMarker(ByteCursor &cursor)
{
    for (;;) {
        cursor.skipTo(char(0xff));
        quint8 code = 0xff;
        while (code == 0xff && !cursor.overrun())
            code = cursor.u8();
        if (cursor.overrun())
            return 0;
        if (code != 0x00)
            return code;
    }
}

// Every block of the component sampled at full resolution costs at least one bit of the
// scan that codes its DC value, as a Huffman code is never shorter than that. A file with
// fewer bits than blocks cannot hold the image its frame header claims, however the rest
// of it looks. Arithmetic coding has no such floor.
bool tooShortForFrame(qint64 fileSize, const QSize &frame, quint8 frameMarker)
{
    if (!isHuffmanCoded(frameMarker))
        return false;
    const quint64 blocks = ((quint64(frame.width()) + 7) / 8) * ((quint64(frame.height()) + 7) / 8);
    return quint64(fileSize) * 8 < blocks;
}

// Walks the segments and scans to the end-of-image marker that a cut-off file lacks.
bool jpegComplete(QIODevice *device)
{
    ByteCursor cursor(device);
    if (cursor.u16() != startOfImage)
        return true;
    QSize frame;
    quint8 frameMarker = 0;
    for (;;) {
        const quint8 marker = nextMarker(cursor);
        if (cursor.overrun())
            return false;
        if (marker == endOfImage)
            return !frame.isValid() || !tooShortForFrame(cursor.size(), frame, frameMarker);
        if (isStandalone(marker))
            continue;
        // The length counts its own two bytes.
        const qint64 start = cursor.position();
        const quint16 length = cursor.u16();
        if (cursor.overrun() || length < 2)
            return false;
        if (isFrameHeader(marker) && !frame.isValid()) {
            cursor.skip(1); // sample precision
            const int height = cursor.u16();
            frame = QSize(cursor.u16(), height);
            frameMarker = marker;
        }
        cursor.seek(start + length);
        if (cursor.overrun())
            return false;
    }
}

// GIF

const quint8 gifExtension = 0x21;
const quint8 gifImage = 0x2c;
const quint8 globalTableFlag = 0x80;

void skipColourTable(ByteCursor &cursor, quint8 flags)
{
    if (flags & globalTableFlag)
        cursor.skip(3 << ((flags & 0x07) + 1));
}

void skipSubBlocks(ByteCursor &cursor)
{
    for (quint8 size = cursor.u8(); size != 0 && !cursor.overrun(); size = cursor.u8())
        cursor.skip(size);
}

// Walks the blocks up to the end of the first image's data, the frame that is shown.
bool gifComplete(QIODevice *device)
{
    ByteCursor cursor(device, ByteOrder::LittleEndian);
    cursor.skip(10); // signature, version and screen size
    const quint8 screenFlags = cursor.u8();
    cursor.skip(2);
    skipColourTable(cursor, screenFlags);
    for (;;) {
        const quint8 block = cursor.u8();
        if (cursor.overrun())
            return false;
        if (block == gifExtension) {
            cursor.skip(1); // label
            skipSubBlocks(cursor);
        } else if (block == gifImage) {
            cursor.skip(8); // position and size
            skipColourTable(cursor, cursor.u8());
            cursor.skip(1); // LZW code size
            skipSubBlocks(cursor);
            return !cursor.overrun();
        } else {
            // The trailer before any image, or a block only the decoder can judge.
            return true;
        }
    }
}

// BMP

enum BmpCompression : quint32 {
    bmpRgb = 0,
    bmpRle8 = 1,
    bmpRle4 = 2,
    bmpBitFields = 3,
    bmpAlphaBitFields = 6,
};
const quint32 bmpCoreHeader = 12;
const quint32 bmpInfoHeader = 40;
const int largestBmpPixel = 64;

// Whether the uncompressed rows fit, each padded to whole 32-bit words: the decoder drops a
// row that lacks its padding.
bool holdsBmpRows(qint64 fileSize, quint32 offset, qint64 width, qint64 rows, int bitsPerPixel)
{
    const qint64 stride = (width * bitsPerPixel + 31) / 32 * 4;
    const qint64 available = fileSize - offset;
    // Divided rather than multiplied: the header's numbers may overflow any product.
    return available >= 0 && rows <= available / stride;
}

// Walks the run-length codes up to the end of the bitmap or of its last row.
bool holdsBmpRuns(ByteCursor &cursor, quint32 offset, qint64 rows, int bitsPerPixel)
{
    cursor.seek(offset);
    for (qint64 row = 0; row < rows;) {
        const quint8 count = cursor.u8();
        const quint8 code = cursor.u8();
        if (cursor.overrun())
            return false;
        if (count > 0)
            continue; // a run of one colour
        if (code == 0) {
            ++row;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            cursor.skip(1);
            row += cursor.u8();
        } else {
            const int bytes = bitsPerPixel == 8 ? code : (code + 1) / 2;
            cursor.skip(bytes + (bytes & 1));
        }
    }
    // A code cut short shows at the next read, inside the loop.
    return true;
}

bool bmpComplete(QIODevice *device)
{
    ByteCursor cursor(device, ByteOrder::LittleEndian);
    cursor.skip(10); // signature, file size and reserved words
    const quint32 offset = cursor.u32();
    const quint32 headerSize = cursor.u32();
    qint64 width = 0;
    qint64 height = 0;
    quint32 compression = bmpRgb;
    if (headerSize == bmpCoreHeader) {
        width = cursor.u16();
        height = cursor.u16();
    } else if (headerSize >= bmpInfoHeader) {
        width = qint32(cursor.u32());
        height = qint32(cursor.u32());
    } else {
        return true;
    }
    cursor.skip(2); // planes
    const int bitsPerPixel = cursor.u16();
    if (headerSize >= bmpInfoHeader)
        compression = cursor.u32();
    const qint64 rows = qAbs(height); // negative for rows stored top down
    if (cursor.overrun())
        return false;
    // The decoder refuses these itself.
    if (width <= 0 || rows == 0 || bitsPerPixel <= 0 || bitsPerPixel > largestBmpPixel)
        return true;
    switch (compression) {
    case bmpRgb:
    case bmpBitFields:
    case bmpAlphaBitFields:
        return holdsBmpRows(cursor.size(), offset, width, rows, bitsPerPixel);
    case bmpRle8:
    case bmpRle4:
        return holdsBmpRuns(cursor, offset, rows, compression == bmpRle8 ? 8 : 4);
    default:
        return true;
    }
}

// WebP

int webpOrientation(QIODevice *device)
{
    ByteCursor cursor(device, ByteOrder::LittleEndian);
    cursor.skip(12); // "RIFF", the size and "WEBP"
    while (!cursor.atEnd()) {
        const QByteArray type = cursor.bytes(4);
        const quint32 size = cursor.u32();
        if (cursor.overrun())
            return 0;
        if (type == "EXIF")
            return exifOrientation(cursor, size);
        cursor.skip(qint64(size) + (size & 1));
    }
    return 0;
}

} // namespace

ImageFileScan ImageFileScan::scan(QIODevice *device, const QByteArray &format)
{
    if (format == "png") {
        int orientation = 0;
        const bool complete = pngComplete(device, &orientation);
        return ImageFileScan(complete, orientation);
    }
    if (format == "jpeg" || format == "jpg")
        return ImageFileScan(jpegComplete(device), 0);
    if (format == "gif")
        return ImageFileScan(gifComplete(device), 0);
    if (format == "bmp" || format == "dib")
        return ImageFileScan(bmpComplete(device), 0);
    if (format == "webp")
        return ImageFileScan(true, webpOrientation(device));
    return ImageFileScan(true, 0);
}
