#include "document/smartbreakfinder.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PAGIVO_SMART_SSE2
#endif

namespace {

const int tolerance = SmartBreakFinder::tolerance;

// Red, green and blue; the alpha byte takes no part in any comparison.
const QRgb colourBits = 0x00ffffff;

int channel(QRgb pixel, int c)
{
    return int((pixel >> (16 - 8 * c)) & 0xff);
}

bool sameColour(QRgb a, QRgb b)
{
    for (int c = 0; c < 3; ++c) {
        if (std::abs(channel(a, c) - channel(b, c)) > tolerance)
            return false;
    }
    return true;
}

// The extent of a set of colours in each channel; empty until the first colour is added.
struct ColourBox
{
    std::array<int, 3> low {255, 255, 255};
    std::array<int, 3> high {0, 0, 0};

    bool contains(QRgb pixel) const
    {
        for (int c = 0; c < 3; ++c) {
            const int level = channel(pixel, c);
            if (level < low[size_t(c)] || level > high[size_t(c)])
                return false;
        }
        return true;
    }
    void add(QRgb pixel)
    {
        for (int c = 0; c < 3; ++c) {
            low[size_t(c)] = std::min(low[size_t(c)], channel(pixel, c));
            high[size_t(c)] = std::max(high[size_t(c)], channel(pixel, c));
        }
    }
    bool isOneColour() const
    {
        for (int c = 0; c < 3; ++c) {
            if (high[size_t(c)] - low[size_t(c)] > tolerance)
                return false;
        }
        return true;
    }
};

// The rule reads 32-bit pixels in place; other formats are converted once per band.
QImage trueColour(const QImage &band)
{
    switch (band.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return band;
    default:
        return band.convertToFormat(band.hasAlphaChannel() ? QImage::Format_ARGB32
                                                           : QImage::Format_RGB32);
    }
}

const QRgb *line(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

// The rows of a band of \a height from the one nearest \a nominal outwards, the upper one
// first of two as near.
std::vector<int> nearestFirst(double nominal, int height)
{
    std::vector<int> order;
    order.reserve(size_t(height));
    int above = int(std::clamp(std::floor(nominal), -1.0, double(height - 1)));
    int below = above + 1;
    while (above >= 0 || below < height) {
        if (above >= 0 && (below >= height || nominal - above <= below - nominal))
            order.push_back(above--);
        else
            order.push_back(below++);
    }
    return order;
}

#ifdef PAGIVO_SMART_SSE2
// Whether four pixels' extents, folded into one, stay within the tolerance in every channel.
bool isOneColour(__m128i low, __m128i high)
{
    low = _mm_min_epu8(low, _mm_shuffle_epi32(low, 0x4e));
    low = _mm_min_epu8(low, _mm_shuffle_epi32(low, 0xb1));
    high = _mm_max_epu8(high, _mm_shuffle_epi32(high, 0x4e));
    high = _mm_max_epu8(high, _mm_shuffle_epi32(high, 0xb1));
    const __m128i over =
            _mm_and_si128(_mm_subs_epu8(_mm_subs_epu8(high, low), _mm_set1_epi8(char(tolerance))),
                          _mm_set1_epi32(int(colourBits)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) == 0xffff;
}
#endif

// Whether all pixels of a row are one colour, columns that never change included.
bool isUniformRow(const QRgb *row, int width)
{
#ifdef PAGIVO_SMART_SSE2
    if (width >= 4) {
        __m128i low = _mm_set1_epi8(char(0xff));
        __m128i high = _mm_setzero_si128();
        for (int x = 0; x + 4 <= width; x += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
            low = _mm_min_epu8(low, four);
            high = _mm_max_epu8(high, four);
            // A row of text fails within its first few dozen pixels: look every 64.
            if ((x & 63) == 60 && !isOneColour(low, high))
                return false;
        }
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + width - 4));
        return isOneColour(_mm_min_epu8(low, last), _mm_max_epu8(high, last));
    }
#endif
    ColourBox box;
    for (int x = 0; x < width; ++x)
        box.add(row[x]);
    return box.isOneColour();
}

// Whether column x stays one colour over the whole band; worked out once per column.
class ColumnMemo
{
public:
    explicit ColumnMemo(const QImage &band)
        : band(band)
        , state(size_t(band.width()), Unknown)
    {
    }

    bool isUnchanging(int x)
    {
        if (state[size_t(x)] == Unknown) {
            ColourBox box;
            bool unchanging = true;
            for (int y = 0; y < band.height() && unchanging; ++y) {
                box.add(line(band, y)[x]);
                unchanging = box.isOneColour();
            }
            state[size_t(x)] = unchanging ? Unchanging : Changing;
        }
        return state[size_t(x)] == Unchanging;
    }

private:
    enum State : signed char { Unknown, Unchanging, Changing };
    const QImage &band;
    std::vector<State> state;
};

/**
 * Whether row y is quiet: its pixels outside the unchanging columns are one colour.
 * \a uniform is a row known to be one colour, or null. A pixel that is not the colour of
 * the same column in that row cannot lie in an unchanging column, so only the other pixels
 * need a look down their column, and a row whose differing pixels are not one colour is
 * settled without any.
 */
bool isQuietRow(const QImage &band, int y, const QRgb *uniform, ColumnMemo &columns)
{
    const QRgb *row = line(band, y);
    const int width = band.width();
    ColourBox box;
    int start = 0;
    if (uniform) {
        start = -1;
        for (int x = 0; x < width; ++x) {
            if (sameColour(row[x], uniform[x]))
                continue;
            if (start < 0)
                start = x;
            box.add(row[x]);
            if (!box.isOneColour())
                return false;
        }
        start = std::max(start, 0);
    }
    // Starting beside the first differing pixel reaches columns that change sooner than the
    // margins, which are unchanging and take a look down the whole band each.
    for (int i = 0; i < width; ++i) {
        const int x = start + i < width ? start + i : start + i - width;
        const QRgb pixel = row[x];
        if ((uniform && !sameColour(pixel, uniform[x])) || box.contains(pixel)
            || columns.isUnchanging(x))
            continue;
        box.add(pixel);
        if (!box.isOneColour())
            return false;
    }
    return true;
}

// How two neighbouring rows differ: the largest difference of any channel of any pixel,
// and the sum of all channel differences.
struct RowChange
{
    int largest = 0;
    quint64 total = 0;
};

RowChange rowChange(const QRgb *a, const QRgb *b, int width)
{
    RowChange change;
    int x = 0;
#ifdef PAGIVO_SMART_SSE2
    const __m128i colour = _mm_set1_epi32(int(colourBits));
    __m128i largest = _mm_setzero_si128();
    __m128i total = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        const __m128i p =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x)), colour);
        const __m128i q =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x)), colour);
        largest = _mm_max_epu8(largest, _mm_or_si128(_mm_subs_epu8(p, q), _mm_subs_epu8(q, p)));
        total = _mm_add_epi64(total, _mm_sad_epu8(p, q));
    }
    largest = _mm_max_epu8(largest, _mm_srli_si128(largest, 8));
    largest = _mm_max_epu8(largest, _mm_srli_si128(largest, 4));
    largest = _mm_max_epu8(largest, _mm_srli_si128(largest, 2));
    largest = _mm_max_epu8(largest, _mm_srli_si128(largest, 1));
    change.largest = _mm_cvtsi128_si32(largest) & 0xff;
    alignas(16) quint64 sums[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(sums), total);
    change.total = sums[0] + sums[1];
#endif
    for (; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
            const int difference = std::abs(channel(a[x], c) - channel(b[x], c));
            change.largest = std::max(change.largest, difference);
            change.total += quint64(difference);
        }
    }
    return change;
}

// Rules 2 and 3, for a band without a quiet row: they need every row of it.
int steadiestRow(const QImage &band, const std::vector<int> &order)
{
    const int height = band.height();
    std::vector<RowChange> changes(size_t(std::max(height - 1, 0)));
    for (int y = 0; y + 1 < height; ++y)
        changes[size_t(y)] = rowChange(line(band, y), line(band, y + 1), band.width());

    const auto above = [&](int y) { return y > 0 ? changes[size_t(y - 1)] : RowChange(); };
    const auto below = [&](int y) { return y + 1 < height ? changes[size_t(y)] : RowChange(); };
    for (const int y : order) {
        if (above(y).largest <= tolerance && below(y).largest <= tolerance)
            return y;
    }
    quint64 calmest = std::numeric_limits<quint64>::max();
    int calmestRow = order.front();
    for (const int y : order) {
        const quint64 activity = std::max(above(y).total, below(y).total);
        // Strictly calmer: of rows as calm, the nearest was met first.
        if (activity < calmest) {
            calmest = activity;
            calmestRow = y;
        }
    }
    return calmestRow;
}

} // namespace

int SmartBreakFinder::findBreakRow(const QImage &band, double nominalRow)
{
    if (band.isNull())
        return 0;
    const QImage pixels = trueColour(band);
    const int width = pixels.width();
    const std::vector<int> order = nearestFirst(nominalRow, pixels.height());

    // A row of one colour is quiet whatever the columns do, and it is cheap to recognise:
    // find the nearest such row first, then settle the nearer rows that fell short of it.
    std::vector<int> nearer;
    int uniformRow = -1;
    for (const int y : order) {
        if (isUniformRow(line(pixels, y), width)) {
            uniformRow = y;
            break;
        }
        nearer.push_back(y);
    }
    ColumnMemo columns(pixels);
    const QRgb *uniform = uniformRow >= 0 ? line(pixels, uniformRow) : nullptr;
    for (const int y : nearer) {
        if (isQuietRow(pixels, y, uniform, columns))
            return y;
    }
    if (uniformRow >= 0)
        return uniformRow;
    return steadiestRow(pixels, order);
}
