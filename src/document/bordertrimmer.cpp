#include "document/bordertrimmer.h"

#include "document/greylevels.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace {

// Threshold kept when the histogram has no split, e.g. an image of one grey level.
const int defaultThreshold = 200;

// Columns are scanned in blocks this wide, a row of the block at a time, so that the scan
// walks memory in order instead of jumping a whole row per pixel.
const int columnBlock = 64;

bool isContentRow(GreyLevels &grey, int y, int threshold, int needed)
{
    const uchar *line = grey.levels(y, 0, grey.width());
    int dark = 0;
    for (int x = 0; x < grey.width(); ++x) {
        if (line[x] <= threshold && ++dark >= needed)
            return true;
    }
    return false;
}

// The first content column of [from, to), or -1.
int firstContentColumn(GreyLevels &grey, int from, int to, int threshold, int needed)
{
    std::vector<int> dark(columnBlock);
    for (int start = from; start < to; start += columnBlock) {
        const int end = std::min(start + columnBlock, to);
        std::fill(dark.begin(), dark.end(), 0);
        // Columns right of one already found no longer matter.
        int found = end;
        for (int y = 0; y < grey.height() && found > start; ++y) {
            const uchar *line = grey.levels(y, start, found - start);
            for (int i = 0; i < found - start; ++i) {
                if (line[i] <= threshold && ++dark[size_t(i)] >= needed) {
                    found = start + i;
                    break;
                }
            }
        }
        if (found < end)
            return found;
    }
    return -1;
}

// The last content column of [from, to), or -1.
int lastContentColumn(GreyLevels &grey, int from, int to, int threshold, int needed)
{
    std::vector<int> dark(columnBlock);
    for (int end = to; end > from; end -= columnBlock) {
        const int start = std::max(end - columnBlock, from);
        std::fill(dark.begin(), dark.end(), 0);
        // Columns left of one already found no longer matter.
        int found = start - 1;
        for (int y = 0; y < grey.height() && found < end - 1; ++y) {
            const int first = found + 1;
            const uchar *line = grey.levels(y, first, end - first);
            for (int i = end - first - 1; i >= 0; --i) {
                if (line[i] <= threshold && ++dark[size_t(first - start + i)] >= needed) {
                    found = first + i;
                    break;
                }
            }
        }
        if (found >= start)
            return found;
    }
    return -1;
}

} // namespace

int BorderTrimmer::otsuThreshold(const Histogram &histogram)
{
    qint64 total = 0;
    qint64 sumAll = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        sumAll += qint64(i) * histogram[i];
    }

    double best = -1.0;
    int threshold = defaultThreshold;
    qint64 weightBack = 0;
    qint64 sumBack = 0;
    for (int i = 0; i < 256; ++i) {
        weightBack += histogram[i];
        if (weightBack == 0)
            continue;
        const qint64 weightFore = total - weightBack;
        if (weightFore == 0)
            break;
        sumBack += qint64(i) * histogram[i];
        const double meanBack = double(sumBack) / double(weightBack);
        const double meanFore = double(sumAll - sumBack) / double(weightFore);
        const double between = double(weightBack) * double(weightFore) * (meanBack - meanFore)
                * (meanBack - meanFore);
        // Strictly greater: the first level of the highest value wins.
        if (between > best) {
            threshold = i;
            best = between;
        }
    }
    return threshold;
}

QRect BorderTrimmer::contentRect(const QImage &image)
{
    if (image.isNull())
        return QRect();
    GreyLevels grey(image);
    const int w = grey.width();
    const int h = grey.height();
    const int threshold = otsuThreshold(grey.countLevels());
    const int rowNeeded = w / 1000 + 2;
    const int columnNeeded = h / 1000 + 2;

    int top = 0;
    while (top < h && !isContentRow(grey, top, threshold, rowNeeded))
        ++top;
    int bottom = h - 1;
    if (top < h) {
        while (bottom > top && !isContentRow(grey, bottom, threshold, rowNeeded))
            --bottom;
    }
    const int left = firstContentColumn(grey, 0, w, threshold, columnNeeded);
    if (left < 0)
        return QRect();
    // The left column is content, so the right scan finds at worst that one.
    const int right = lastContentColumn(grey, left, w, threshold, columnNeeded);

    if (left >= right || top >= bottom)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
