#include "document/greylevels.h"

#include <QColorSpace>

#include <cstring>

namespace {

const size_t colourCount = size_t(1) << 24;

// How many rows from row y on hold the very pixels of row y.
int equalRowsFrom(const QImage &image, int y)
{
    const uchar *row = image.constScanLine(y);
    const size_t bytes = size_t(image.bytesPerLine());
    int rows = 1;
    while (y + rows < image.height() && std::memcmp(image.constScanLine(y + rows), row, bytes) == 0)
        ++rows;
    return rows;
}

} // namespace

GreyLevels::GreyLevels(const QImage &image)
    : source(image)
{
    if (source.format() == QImage::Format_Grayscale8 || source.isNull())
        return;
    // Premultiplied pixels grade by their alpha too; those images are rare enough (a trimmed
    // image with transparency) to be converted whole.
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32) {
        source = source.convertToFormat(QImage::Format_Grayscale8);
        return;
    }
    remembered.reset(static_cast<quint16 *>(std::calloc(colourCount, sizeof(quint16))));
    if (!remembered) {
        source = source.convertToFormat(QImage::Format_Grayscale8);
        return;
    }
    remembersColours = true;
    buffer.resize(size_t(source.width()));
    missPositions.resize(size_t(source.width()));
    missPixels.resize(size_t(source.width()));
}

GreyLevels::Counts GreyLevels::countLevels()
{
    PartialCounts partial {};
    // Long screenshots repeat whole rows (the gaps between lines and bubbles): a row is
    // counted once, as many times as it occurs in a row.
    for (int y = 0; y < height();) {
        const int times = equalRowsFrom(source, y);
        if (remembersColours)
            countColourRow(reinterpret_cast<const QRgb *>(source.constScanLine(y)), times, partial);
        else
            countRow(source.constScanLine(y), times, partial);
        y += times;
    }
    Counts counts {};
    for (const auto &set : partial) {
        for (size_t level = 0; level < counts.size(); ++level)
            counts[level] += set[level + 1];
    }
    return counts;
}

void GreyLevels::countRow(const uchar *row, qint64 times, PartialCounts &partial)
{
    // Four interleaved counter sets keep a run of one level from queueing on one counter.
    const int w = width();
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        for (int i = 0; i < 4; ++i)
            partial[size_t(i)][row[x + i] + 1] += times;
    }
    for (; x < w; ++x)
        partial[0][row[x] + 1] += times;
}

void GreyLevels::countColourRow(const QRgb *row, qint64 times, PartialCounts &partial)
{
    const quint16 *levelPlusOne = remembered.get();
    const int w = width();
    int misses = 0;
    const auto count = [&](size_t set, QRgb pixel) {
        const quint16 slot = levelPlusOne[colourOf(pixel)];
        partial[set][slot] += times;
        if (Q_UNLIKELY(slot == 0))
            missPixels[size_t(misses++)] = pixel;
    };
    // Four interleaved counter sets keep a run of one colour from queueing on one counter.
    // Testing each pixel costs less than finding where runs of one colour end would.
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        for (int i = 0; i < 4; ++i)
            count(size_t(i), row[x + i]);
    }
    for (; x < w; ++x)
        count(0, row[x]);
    if (misses == 0)
        return;
    // The colours met for the first time were counted as not graded, which the total leaves
    // out; they are counted at their levels now that Qt has graded them.
    rememberMisses(misses);
    for (int i = 0; i < misses; ++i)
        partial[0][levelPlusOne[colourOf(missPixels[size_t(i)])]] += times;
}

const uchar *GreyLevels::levels(int y, int x, int count)
{
    const uchar *line = source.constScanLine(y);
    repeated = false;
    if (!remembersColours)
        return line + x;

    const QRgb *pixels = reinterpret_cast<const QRgb *>(line) + x;
    uchar *out = buffer.data();
    // Neighbouring rows are often equal: the same pixels as last time have the same grey
    // levels, which the buffer still holds.
    if (previousPixels && x == previousX && count == previousCount
        && std::memcmp(pixels, previousPixels, size_t(count) * sizeof(QRgb)) == 0) {
        repeated = true;
        return out;
    }
    previousPixels = pixels;
    previousX = x;
    previousCount = count;

    const quint16 *levelPlusOne = remembered.get();
    int misses = 0;
    for (int i = 0; i < count; ++i) {
        const quint16 slot = levelPlusOne[colourOf(pixels[i])];
        out[i] = uchar(slot - 1);
        if (Q_UNLIKELY(slot == 0)) {
            missPositions[size_t(misses)] = i;
            missPixels[size_t(misses)] = pixels[i];
            ++misses;
        }
    }
    if (misses > 0) {
        rememberMisses(misses);
        for (int i = 0; i < misses; ++i)
            out[missPositions[size_t(i)]] =
                    uchar(levelPlusOne[colourOf(missPixels[size_t(i)])] - 1);
    }
    return out;
}

void GreyLevels::rememberMisses(int misses)
{
    // Qt grades the colours not met before in one call, as a row of an image in the
    // source's format and colour space.
    QImage row(reinterpret_cast<const uchar *>(missPixels.data()), misses, 1,
               misses * int(sizeof(QRgb)), source.format());
    row.setColorSpace(source.colorSpace());
    const QImage grey = row.convertToFormat(QImage::Format_Grayscale8);
    const uchar *levels = grey.constScanLine(0);
    quint16 *levelPlusOne = remembered.get();
    for (int i = 0; i < misses; ++i)
        levelPlusOne[colourOf(missPixels[size_t(i)])] = quint16(levels[i] + 1);
}
