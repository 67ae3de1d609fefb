#include "document/blankrowfinder.h"

#include <QColor>
#include <QImage>

#include <array>
#include <functional>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

// A pixel is light when QColor(QImage::pixel()) reports a red channel above this.
const int lightRedAbove = 191;

// The number of light pixels in row y of a band.
using RowCounter = std::function<int(const QImage &band, int y)>;

bool isLightRed(int red)
{
    return red > lightRedAbove;
}

// Counting in blocks of a fixed size lets the compiler test a whole block at once.
template<typename IsLightAt>
int countLight(int width, IsLightAt isLightAt)
{
    const int block = 16;
    int light = 0;
    int x = 0;
    for (; x + block <= width; x += block) {
        int inBlock = 0;
        for (int i = 0; i < block; ++i)
            inBlock += isLightAt(x + i);
        light += inBlock;
    }
    for (; x < width; ++x)
        light += isLightAt(x);
    return light;
}

// A red channel above 191 is one whose top two bits are both set.
const quint32 lightRedBits = 0x00c00000;

int countLightRgb32(const QImage &band, int y)
{
    const QRgb *pixels = reinterpret_cast<const QRgb *>(band.constScanLine(y));
    const int width = band.width();
    int light = 0;
    int x = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Four pixels at a time: every processor the program runs on has SSE2, and the compiler
    // does not vectorise this loop at the optimisation level of a release build.
    const __m128i mask = _mm_set1_epi32(int(lightRedBits));
    __m128i counts = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + x));
        // Each light pixel compares as -1.
        counts = _mm_sub_epi32(counts, _mm_cmpeq_epi32(_mm_and_si128(four, mask), mask));
    }
    alignas(16) qint32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), counts);
    light = lanes[0] + lanes[1] + lanes[2] + lanes[3];
#endif
    for (; x < width; ++x)
        light += (pixels[x] & lightRedBits) == lightRedBits;
    return light;
}

int countLightGrayscale8(const QImage &band, int y)
{
    const uchar *levels = band.constScanLine(y);
    return countLight(band.width(), [levels](int x) { return isLightRed(levels[x]); });
}

// Channel bytes at a fixed place in pixels of a fixed size, as in RGB888 or RGBA8888.
RowCounter byteChannelCounter(int bytesPerPixel, int redOffset)
{
    return [bytesPerPixel, redOffset](const QImage &band, int y) {
        const uchar *red = band.constScanLine(y) + redOffset;
        return countLight(band.width(), [red, bytesPerPixel](int x) {
            return isLightRed(red[x * bytesPerPixel]);
        });
    };
}

// Indexed pixels take their colour from the table; an index beyond it reads as black.
std::array<bool, 256> indexLightTable(const QImage &image)
{
    std::array<bool, 256> light {};
    const QList<QRgb> colours = image.colorTable();
    for (int i = 0; i < colours.size() && i < 256; ++i)
        light[size_t(i)] = isLightRed(qRed(colours.at(i)));
    return light;
}

RowCounter indexedCounter(const QImage &image)
{
    const std::array<bool, 256> light = indexLightTable(image);
    switch (image.format()) {
    case QImage::Format_Indexed8:
        return [light](const QImage &band, int y) {
            const uchar *line = band.constScanLine(y);
            return countLight(band.width(), [&](int x) { return light[line[x]]; });
        };
    case QImage::Format_Mono:
        return [light](const QImage &band, int y) {
            const uchar *line = band.constScanLine(y);
            return countLight(band.width(),
                              [&](int x) { return light[(line[x >> 3] >> (7 - (x & 7))) & 1]; });
        };
    default:
        return [light](const QImage &band, int y) {
            const uchar *line = band.constScanLine(y);
            return countLight(band.width(),
                              [&](int x) { return light[(line[x >> 3] >> (x & 7)) & 1]; });
        };
    }
}

// Formats without a counter of their own are read through QImage::pixel(), whose conversion
// defines what light means.
int countLightPixels(const QImage &band, int y)
{
    int light = 0;
    for (int x = 0; x < band.width(); ++x)
        light += isLightRed(QColor(band.pixel(x, y)).red());
    return light;
}

RowCounter rowCounter(const QImage &image)
{
    switch (image.format()) {
    // QImage::pixel() hands premultiplied 8-bit pixels back as they are stored, without
    // un-premultiplying them, so their stored red channel decides.
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return countLightRgb32;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return byteChannelCounter(4, 0);
    case QImage::Format_RGB888:
        return byteChannelCounter(3, 0);
    case QImage::Format_BGR888:
        return byteChannelCounter(3, 2);
    case QImage::Format_Grayscale8:
        return countLightGrayscale8;
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return indexedCounter(image);
    default:
        return countLightPixels;
    }
}

} // namespace

int BlankRowFinder::findBlankRow(const QImage &band)
{
    if (band.isNull())
        return 0;
    const RowCounter countLight = rowCounter(band);
    int bestCount = 0;
    int bestRow = 0;
    for (int y = 0; y < band.height(); ++y) {
        const int count = countLight(band, y);
        // Strictly more: ties go to the upper row, so a gap snaps to its first blank line.
        if (count > bestCount) {
            bestCount = count;
            bestRow = y;
            // No later row can have more than every pixel light, so the search ends at the
            // first such row: the band's rows below it are never read.
            if (count == band.width())
                break;
        }
    }
    return bestRow;
}

bool BlankRowFinder::isLightRow(const QImage &band, int y)
{
    if (y < 0 || y >= band.height())
        return false;
    return rowCounter(band)(band, y) == band.width();
}
