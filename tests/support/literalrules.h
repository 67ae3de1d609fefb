#pragma once

#include "document/bordertrimmer.h"

#include <QColor>
#include <QImage>
#include <QRect>

/**
 * Break snapping's and trimming's rules written out pixel by pixel, exactly as they are
 * defined, as the reference that the fast versions in the library must match.
 */
namespace LiteralRules {

inline int findBlankRow(const QImage &band)
{
    quint64 bestScore = 0;
    int bestRow = 0;
    for (int y = 0; y < band.height(); ++y) {
        quint64 score = 0;
        for (int x = 0; x < band.width(); ++x) {
            if (QColor(band.pixel(x, y)).red() > 191)
                score += 255;
        }
        if (score > bestScore) {
            bestScore = score;
            bestRow = y;
        }
    }
    return bestRow;
}

inline bool isDarkRow(const QImage &grey, int y, int threshold, int needed)
{
    int dark = 0;
    for (int x = 0; x < grey.width(); ++x) {
        if (grey.constScanLine(y)[x] <= threshold && ++dark >= needed)
            return true;
    }
    return false;
}

inline bool isDarkColumn(const QImage &grey, int x, int threshold, int needed)
{
    int dark = 0;
    for (int y = 0; y < grey.height(); ++y) {
        if (grey.constScanLine(y)[x] <= threshold && ++dark >= needed)
            return true;
    }
    return false;
}

inline QRect contentRect(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width();
    const int h = grey.height();
    BorderTrimmer::Histogram histogram {};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            ++histogram[grey.constScanLine(y)[x]];
    }
    const int threshold = BorderTrimmer::otsuThreshold(histogram);
    const int rowNeeded = w / 1000 + 2;
    const int columnNeeded = h / 1000 + 2;

    int top = 0;
    while (top < h && !isDarkRow(grey, top, threshold, rowNeeded))
        ++top;
    int bottom = h - 1;
    if (top < h) {
        while (bottom > top && !isDarkRow(grey, bottom, threshold, rowNeeded))
            --bottom;
    }
    int left = 0;
    while (left < w && !isDarkColumn(grey, left, threshold, columnNeeded))
        ++left;
    if (left > w - 1)
        return QRect();
    int right = w - 1;
    while (right > left && !isDarkColumn(grey, right, threshold, columnNeeded))
        --right;
    if (left >= right || top >= bottom)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace LiteralRules
