#include "document/greylevels.h"

#include <QColorSpace>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

const size_t colourCount = size_t(1) << 24;
// Fewer rows than this per thread cost more to hand out than they take to count.
const int rowsPerThread = 256;
// Rows graded by Qt in one call: enough to spread the cost of a call, few enough to stay in
// the cache.
const int rowsPerGrading = 32;

// How many rows from row y on, up to row end, hold the very pixels of row y.
int equalRowsFrom(const QImage &image, int y, int end)
{
    const uchar *row = image.constScanLine(y);
    const size_t bytes = size_t(image.bytesPerLine());
    int rows = 1;
    while (y + rows < end && std::memcmp(image.constScanLine(y + rows), row, bytes) == 0)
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
    // Each thread counts a stretch of rows into counters of its own.
    const int threads =
            std::clamp(height() / rowsPerThread, 1, std::max(1, QThread::idealThreadCount()));
    std::vector<PartialCounts> partials(static_cast<size_t>(threads));
    std::vector<int> stretches(static_cast<size_t>(threads));
    std::iota(stretches.begin(), stretches.end(), 0);
    QtConcurrent::blockingMap(stretches, [this, threads, &partials](int i) {
        countRows(int(qint64(height()) * i / threads), int(qint64(height()) * (i + 1) / threads),
                  partials[size_t(i)]);
    });
    Counts counts {};
    for (const PartialCounts &partial : partials) {
        for (const auto &set : partial) {
            for (size_t level = 0; level < counts.size(); ++level)
                counts[level] += set[level + 1];
        }
    }
    return counts;
}

void GreyLevels::countRows(int from, int to, PartialCounts &partial) const
{
    for (int y = from; y < to;) {
        // Long screenshots repeat whole rows (the gaps between lines and bubbles): a row is
        // counted once, as many times as it occurs in a row. Rows that differ from the next
        // one are graded together, up to the first row that repeats.
        int rows = 0;
        int lastTimes = 1;
        while (y + rows < to && rows < rowsPerGrading) {
            lastTimes = equalRowsFrom(source, y + rows, to);
            ++rows;
            if (lastTimes > 1)
                break;
        }
        QImage grey;
        if (remembersColours) {
            // Qt grades these rows itself: the remembered colours serve the edge scans, which
            // read few pixels; a noisy image has too many colours for them to pay off here.
            QImage block(source.constScanLine(y), width(), rows, source.bytesPerLine(),
                         source.format());
            block.setColorSpace(source.colorSpace());
            grey = block.convertToFormat(QImage::Format_Grayscale8);
        } else {
            grey = QImage(source.constScanLine(y), width(), rows, source.bytesPerLine(),
                          source.format());
        }
        for (int i = 0; i < rows; ++i)
            countRow(grey.constScanLine(i), i + 1 == rows ? lastTimes : 1, partial);
        y += rows - 1 + lastTimes;
    }
}

void GreyLevels::countRow(const uchar *row, qint64 times, PartialCounts &partial) const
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
