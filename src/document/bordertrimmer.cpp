#include "document/bordertrimmer.h"

#include <QImage>

namespace {

// Threshold kept when the histogram has no split, e.g. an image of one grey level.
const int defaultThreshold = 200;

BorderTrimmer::Histogram greyHistogram(const QImage &grey)
{
    BorderTrimmer::Histogram histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[line[x]];
    }
    return histogram;
}

bool isContentRow(const QImage &grey, int y, int threshold, int needed)
{
    const uchar *line = grey.constScanLine(y);
    int dark = 0;
    for (int x = 0; x < grey.width(); ++x) {
        if (line[x] <= threshold && ++dark >= needed)
            return true;
    }
    return false;
}

bool isContentColumn(const QImage &grey, int x, int threshold, int needed)
{
    int dark = 0;
    for (int y = 0; y < grey.height(); ++y) {
        if (grey.constScanLine(y)[x] <= threshold && ++dark >= needed)
            return true;
    }
    return false;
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
        const double between = double(weightBack) * double(weightFore)
                               * (meanBack - meanFore) * (meanBack - meanFore);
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
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width();
    const int h = grey.height();
    const int threshold = otsuThreshold(greyHistogram(grey));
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
    int left = 0;
    while (left < w && !isContentColumn(grey, left, threshold, columnNeeded))
        ++left;
    if (left > w - 1)
        return QRect();
    int right = w - 1;
    while (right > left && !isContentColumn(grey, right, threshold, columnNeeded))
        --right;

    if (left >= right || top >= bottom)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
