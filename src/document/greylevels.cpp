#include "document/greylevels.h"

#include <QColorSpace>

#include <cstring>

namespace {

bool isRememberedFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
            || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

GreyLevels::GreyLevels(const QImage &image)
    : source(image)
{
    if (source.format() == QImage::Format_Grayscale8 || source.isNull())
        return;
    if (!isRememberedFormat(source.format())) {
        source = source.convertToFormat(QImage::Format_Grayscale8);
        return;
    }
    remembersColours = true;
    buffer.resize(size_t(source.width()));
    missPositions.resize(size_t(source.width()));
    missPixels.resize(size_t(source.width()));
    // Every slot starts out holding the answer for pixel 0, so that no slot is ever empty.
    const QRgb zero = 0;
    const uchar zeroGrey = convertedByQt(&zero, 1).constScanLine(0)[0];
    cache.fill(CacheEntry {zero, zeroGrey});
}

const uchar *GreyLevels::levels(int y, int x, int count)
{
    const uchar *line = source.constScanLine(y);
    repeated = false;
    if (!remembersColours)
        return line + x;

    const QRgb *pixels = reinterpret_cast<const QRgb *>(line) + x;
    uchar *out = buffer.data();
    // Long screenshots repeat whole rows (the gaps between lines and bubbles): the same
    // pixels as last time have the same grey levels, which the buffer still holds.
    if (previousPixels && x == previousX && count == previousCount
        && std::memcmp(pixels, previousPixels, size_t(count) * sizeof(QRgb)) == 0) {
        repeated = true;
        return out;
    }
    previousPixels = pixels;
    previousX = x;
    previousCount = count;

    int *missPosition = missPositions.data();
    QRgb *missPixel = missPixels.data();
    int misses = 0;
    for (int i = 0; i < count; ++i) {
        const QRgb pixel = pixels[i];
        const CacheEntry entry = cache[cacheSlot(pixel)];
        out[i] = entry.grey;
        if (Q_UNLIKELY(entry.pixel != pixel)) {
            missPosition[misses] = i;
            missPixel[misses] = pixel;
            ++misses;
        }
    }
    if (misses > 0)
        convertMisses(out, misses);
    return out;
}

QImage GreyLevels::convertedByQt(const QRgb *pixels, int count) const
{
    QImage row(reinterpret_cast<const uchar *>(pixels), count, 1, count * int(sizeof(QRgb)),
               source.format());
    row.setColorSpace(source.colorSpace());
    return row.convertToFormat(QImage::Format_Grayscale8);
}

void GreyLevels::convertMisses(uchar *out, int misses)
{
    const QImage grey = convertedByQt(missPixels.data(), misses);
    const uchar *levels = grey.constScanLine(0);
    for (int i = 0; i < misses; ++i) {
        const int position = missPositions[size_t(i)];
        out[position] = levels[i];
        cache[cacheSlot(missPixels[size_t(i)])] = CacheEntry {missPixels[size_t(i)], levels[i]};
    }
}
