#include "document/smartbreakfinder.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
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

// Non-zero in the colour bytes of the pixels of \a p and \a q that are not the same colour.
__m128i beyondTolerance(__m128i p, __m128i q)
{
    return _mm_and_si128(_mm_subs_epu8(_mm_or_si128(_mm_subs_epu8(p, q), _mm_subs_epu8(q, p)),
                                       _mm_set1_epi8(char(tolerance))),
                         _mm_set1_epi32(int(colourBits)));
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

// Whether column x stays one colour over the whole band, worked out once per column. A look at
// a few rows spread over the band settles most columns that change; only a column that
// passes it is read from top to bottom.
class ColumnMemo
{
public:
    explicit ColumnMemo(const QImage &band)
        : band(band)
        , changing(size_t(band.width()), 0)
        , unchanging(size_t(band.width()), false)
    {
        const int probes = std::min(band.height(), 8);
        std::vector<const QRgb *> rows;
        for (int i = 0; i < probes; ++i)
            rows.push_back(line(band, probes > 1 ? i * (band.height() - 1) / (probes - 1) : 0));
        int x = 0;
#ifdef PAGIVO_SMART_SSE2
        for (; x + 4 <= band.width(); x += 4) {
            __m128i low = _mm_set1_epi8(-1);
            __m128i high = _mm_setzero_si128();
            for (const QRgb *row : rows) {
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
                low = _mm_min_epu8(low, four);
                high = _mm_max_epu8(high, four);
            }
            const __m128i over = _mm_and_si128(
                    _mm_subs_epu8(_mm_subs_epu8(high, low), _mm_set1_epi8(char(tolerance))),
                    _mm_set1_epi32(int(colourBits)));
            const __m128i still = _mm_cmpeq_epi32(over, _mm_setzero_si128());
            _mm_storeu_si128(reinterpret_cast<__m128i *>(changing.data() + x),
                             _mm_xor_si128(still, _mm_set1_epi8(-1)));
        }
#endif
        for (; x < band.width(); ++x) {
            ColourBox box;
            for (const QRgb *row : rows)
                box.add(row[x]);
            changing[size_t(x)] = box.isOneColour() ? 0 : ~QRgb(0);
        }
    }

    /** All ones for each column known to change, else 0. */
    const QRgb *changingAtProbes() const
    {
        return changing.data();
    }

    bool isUnchanging(int x)
    {
        if (changing[size_t(x)] || unchanging[size_t(x)])
            return unchanging[size_t(x)];
        ColourBox box;
        for (int y = 0; y < band.height(); ++y) {
            box.add(line(band, y)[x]);
            if (!box.isOneColour()) {
                changing[size_t(x)] = ~QRgb(0);
                return false;
            }
        }
        unchanging[size_t(x)] = true;
        return true;
    }

private:
    const QImage &band;
    std::vector<QRgb> changing;
    std::vector<bool> unchanging;
};

// Whether the pixel in column x certainly lies outside the unchanging columns: its column
// changes at the spread rows, or it is not the colour of the same column of a uniform row.
// \a changing may be null when no column is known to change.
bool isCertainlyChanging(const QRgb *row, const QRgb *uniform, const QRgb *changing, int x)
{
    return (changing && changing[x]) || (uniform && !sameColour(row[x], uniform[x]));
}

/**
 * Adds the pixels of \a row that certainly lie outside the unchanging columns to \a box, and
 * returns whether they are one colour; see isCertainlyChanging(). A row of text fails here.
 */
bool addCertainPixels(const QRgb *row, const QRgb *uniform, const QRgb *changing, int width,
                      ColourBox &box)
{
    int x = 0;
#ifdef PAGIVO_SMART_SSE2
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i low = ones;
    __m128i high = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
        __m128i certain = changing
                ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(changing + x))
                : _mm_setzero_si128();
        if (uniform) {
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(uniform + x));
            const __m128i same = _mm_cmpeq_epi32(beyondTolerance(p, q), _mm_setzero_si128());
            certain = _mm_or_si128(certain, _mm_xor_si128(same, ones));
        }
        low = _mm_min_epu8(low, _mm_or_si128(p, _mm_xor_si128(certain, ones)));
        high = _mm_max_epu8(high, _mm_and_si128(p, certain));
        if ((x & 15) == 12 && !isOneColour(low, high))
            return false;
    }
    alignas(16) QRgb lows[4];
    alignas(16) QRgb highs[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(lows), low);
    _mm_store_si128(reinterpret_cast<__m128i *>(highs), high);
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) {
            box.low[size_t(c)] = std::min(box.low[size_t(c)], channel(lows[i], c));
            box.high[size_t(c)] = std::max(box.high[size_t(c)], channel(highs[i], c));
        }
    }
#endif
    for (; x < width; ++x) {
        if (isCertainlyChanging(row, uniform, changing, x))
            box.add(row[x]);
    }
    return box.isOneColour();
}

/**
 * Whether row y is quiet: its pixels outside the unchanging columns are one colour.
 * \a uniform is a row known to be one colour, or null: a pixel that is not the colour of the
 * same column in it cannot lie in an unchanging column. The pixels certain to count settle
 * most rows at once; only the others may need their column read from top to bottom.
 */
bool isQuietRow(const QImage &band, int y, const QRgb *uniform, std::optional<ColumnMemo> &memo)
{
    const QRgb *row = line(band, y);
    const int width = band.width();
    // The pixels unlike the uniform row settle most rows without a look at any column.
    ColourBox box;
    if (uniform && !addCertainPixels(row, uniform, nullptr, width, box))
        return false;
    if (!memo)
        memo.emplace(band);
    ColumnMemo &columns = *memo;
    const QRgb *changing = columns.changingAtProbes();
    box = ColourBox();
    if (!addCertainPixels(row, uniform, changing, width, box))
        return false;
    for (int x = 0; x < width; ++x) {
        if (isCertainlyChanging(row, uniform, changing, x) || box.contains(row[x])
            || columns.isUnchanging(x))
            continue;
        box.add(row[x]);
        if (!box.isOneColour())
            return false;
    }
    return true;
}

// Whether two rows match pixel for pixel within the tolerance; stops at the first pixel that
// does not.
bool rowsMatch(const QRgb *a, const QRgb *b, int width)
{
    int x = 0;
#ifdef PAGIVO_SMART_SSE2
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(beyondTolerance(p, q), _mm_setzero_si128())) != 0xffff)
            return false;
    }
#endif
    for (; x < width; ++x) {
        if (!sameColour(a[x], b[x]))
            return false;
    }
    return true;
}

// The sum of all channel differences between two rows. \a opaque: every alpha byte is 0xff,
// so the alpha bytes add nothing and need no masking.
template<bool opaque>
quint64 rowDifference(const QRgb *a, const QRgb *b, int width)
{
    quint64 total = 0;
    int x = 0;
#ifdef PAGIVO_SMART_SSE2
    const __m128i colour = _mm_set1_epi32(int(colourBits));
    __m128i sums = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x));
        __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
        if constexpr (!opaque) {
            p = _mm_and_si128(p, colour);
            q = _mm_and_si128(q, colour);
        }
        sums = _mm_add_epi64(sums, _mm_sad_epu8(p, q));
    }
    alignas(16) quint64 lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), sums);
    total = lanes[0] + lanes[1];
#endif
    for (; x < width; ++x) {
        for (int c = 0; c < 3; ++c)
            total += quint64(std::abs(channel(a[x], c) - channel(b[x], c)));
    }
    return total;
}

// Rule 2, nearest first: a row that matches both its neighbours in the band.
int rowLikeItsNeighbours(const QImage &band, const std::vector<int> &order)
{
    const int height = band.height();
    // Whether rows y and y + 1 match, worked out once per pair: 0 unknown, 1 yes, -1 no.
    std::vector<signed char> matches(size_t(std::max(height - 1, 0)), 0);
    const auto matchesBelow = [&](int y) {
        if (y + 1 >= height)
            return true;
        signed char &known = matches[size_t(y)];
        if (!known)
            known = rowsMatch(line(band, y), line(band, y + 1), band.width()) ? 1 : -1;
        return known > 0;
    };
    for (const int y : order) {
        if ((y == 0 || matchesBelow(y - 1)) && matchesBelow(y))
            return y;
    }
    return -1;
}

// Rule 3: the row whose larger difference to a neighbour is smallest, nearest first.
int calmestRow(const QImage &band, const std::vector<int> &order)
{
    const int height = band.height();
    const int width = band.width();
    const bool opaque = band.format() == QImage::Format_RGB32;
    std::vector<quint64> below(size_t(height), 0);
    for (int y = 0; y + 1 < height; ++y)
        below[size_t(y)] = opaque ? rowDifference<true>(line(band, y), line(band, y + 1), width)
                                  : rowDifference<false>(line(band, y), line(band, y + 1), width);
    quint64 calmest = std::numeric_limits<quint64>::max();
    int calmestRow = order.front();
    for (const int y : order) {
        const quint64 activity = std::max(y > 0 ? below[size_t(y - 1)] : 0, below[size_t(y)]);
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
    // A row that repeats a neighbour met earlier shares its verdict, which was no: a gap
    // inside a bubble or a box is many rows alike, and only the first of them is looked at.
    std::vector<bool> visited(size_t(pixels.height()), false);
    const auto repeatsVisited = [&](int y) {
        const auto same = [&](int other) {
            return other >= 0 && other < pixels.height() && visited[size_t(other)]
                    && std::memcmp(line(pixels, y), line(pixels, other),
                                   size_t(width) * sizeof(QRgb))
                    == 0;
        };
        return same(y - 1) || same(y + 1);
    };
    std::vector<int> nearer;
    int uniformRow = -1;
    for (const int y : order) {
        const bool repeats = repeatsVisited(y);
        visited[size_t(y)] = true;
        if (repeats)
            continue;
        if (isUniformRow(line(pixels, y), width)) {
            uniformRow = y;
            break;
        }
        nearer.push_back(y);
    }
    const QRgb *uniform = uniformRow >= 0 ? line(pixels, uniformRow) : nullptr;
    std::optional<ColumnMemo> columns;
    for (const int y : nearer) {
        if (isQuietRow(pixels, y, uniform, columns))
            return y;
    }
    if (uniformRow >= 0)
        return uniformRow;
    const int steady = rowLikeItsNeighbours(pixels, order);
    return steady >= 0 ? steady : calmestRow(pixels, order);
}
