/*
 * Finds break rows and content rectangles the slow, direct way, keeping nothing between calls.
 * findBlankRow() and findSmartRow() take a band and return a row counted from its top; the smart
 * one runs four tests in turn and returns at the first that gives a row, measuring with
 * oneColour(), largestChange() and totalChange(). contentRect() works on a grey copy, gets its
 * threshold from BorderTrimmer::otsuThreshold() and moves in from the four edges with isDarkRow()
 * and isDarkColumn().
 */
#pragma once

#include "document/bordertrimmer.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <vector>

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
        // The strict comparison keeps the topmost of equal rows: with 3, 7 and 7 light pixels, row
        // 1 wins. If no pixel is light, row 0 is returned.
        if (score > bestScore) {
            bestScore = score;
            bestRow = y;
        }
    }
    return bestRow;
}

// The smart break rule's sameness: no channel of two pixels differs by more than 32, or by
// more than \a levels where given.
inline bool oneColour(const std::vector<QRgb> &pixels, int levels = 32)
{
    for (int shift : {16, 8, 0}) {
        // With no pixels at all, high - low stays at -255 and the answer is true; findSmartRow()
        // relies on this when no column changes.
        int low = 255;
        int high = 0;
        for (const QRgb pixel : pixels) {
            low = std::min(low, int((pixel >> shift) & 0xff));
            high = std::max(high, int((pixel >> shift) & 0xff));
        }
        if (high - low > levels)
            return false;
    }
    return true;
}

// The largest difference in a single channel between rows a and b, compared column by column.
// Going from (10, 20, 30) to (15, 20, 20) counts as 10 here and as 15 in totalChange().
inline int largestChange(const QImage &band, int a, int b)
{
    int largest = 0;
    for (int x = 0; x < band.width(); ++x) {
        const QColor p = QColor(band.pixel(x, a));
        const QColor q = QColor(band.pixel(x, b));
        largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                            std::abs(p.blue() - q.blue())});
    }
    return largest;
}

inline quint64 totalChange(const QImage &band, int a, int b)
{
    quint64 total = 0;
    for (int x = 0; x < band.width(); ++x) {
        const QColor p = QColor(band.pixel(x, a));
        const QColor q = QColor(band.pixel(x, b));
        total += quint64(std::abs(p.red() - q.red()) + std::abs(p.green() - q.green())
                         + std::abs(p.blue() - q.blue()));
    }
    return total;
}

inline int findSmartRow(const QImage &band, double nominalRow)
{
    const int w = band.width();
    const int h = band.height();
    if (band.isNull())
        return 0;
    std::vector<int> order(static_cast<size_t>(h));
    std::iota(order.begin(), order.end(), 0);
    // Rows nearest to nominalRow come first, and the stable sort puts the upper one first on a
    // tie: 4.5 gives 4, 5, 3, 6. Each pass below walks this order, so its first hit is the
    // nearest.
    std::stable_sort(order.begin(), order.end(), [nominalRow](int a, int b) {
        return std::abs(a - nominalRow) < std::abs(b - nominalRow);
    });

    // A row of one colour from edge to edge, within 8 levels: the background between two
    // messages, not a row inside a bubble.
    for (const int y : order) {
        std::vector<QRgb> row;
        for (int x = 0; x < w; ++x)
            row.push_back(band.pixel(x, y));
        if (oneColour(row, 8))
            return y;
    }
    // Columns that hold one colour down the whole band, such as a margin or the straight side of a
    // bubble, say nothing about where to cut, so the next pass leaves them out.
    std::vector<bool> unchanging(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        std::vector<QRgb> column;
        for (int y = 0; y < h; ++y)
            column.push_back(band.pixel(x, y));
        unchanging[size_t(x)] = oneColour(column);
    }
    for (const int y : order) {
        std::vector<QRgb> changing;
        for (int x = 0; x < w; ++x) {
            if (!unchanging[size_t(x)])
                changing.push_back(band.pixel(x, y));
        }
        if (oneColour(changing))
            return y;
    }
    // Next choice: a row that differs little from both neighbours. The first and last rows have
    // only one neighbour to compare.
    for (const int y : order) {
        if ((y == 0 || largestChange(band, y - 1, y) <= 32)
            && (y == h - 1 || largestChange(band, y, y + 1) <= 32))
            return y;
    }
    quint64 calmest = std::numeric_limits<quint64>::max();
    int calmestRow = 0;
    for (const int y : order) {
        // A row counts by its busier side: 500 above and 900 below give 900. On a tie the row
        // nearer to nominalRow stays.
        const quint64 activity = std::max(y > 0 ? totalChange(band, y - 1, y) : 0,
                                          y < h - 1 ? totalChange(band, y, y + 1) : 0);
        if (activity < calmest) {
            calmest = activity;
            calmestRow = y;
        }
    }
    return calmestRow;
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
    // A few dark specks don't make a line content: at a width of 2500, a row needs 4 dark pixels.
    const int rowNeeded = w / 1000 + 2;
    const int columnNeeded = h / 1000 + 2;

    int top = 0;
    while (top < h && !isDarkRow(grey, top, threshold, rowNeeded))
        ++top;
    int bottom = h - 1;
    // With no dark row, top equals h and bottom stays at h - 1, which the check further down turns
    // into an empty result.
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
    // Content only one row or one column thick also counts as none.
    if (left >= right || top >= bottom)
        return QRect();
    // Both corners are part of the rectangle, so its width is right - left + 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace LiteralRules
