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
    bool isOneColour(int levels = tolerance) const
    {
        for (int c = 0; c < 3; ++c) {
            if (high[size_t(c)] - low[size_t(c)] > levels)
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
// Whether four pixels' extents, folded into one, stay within \a levels in every channel.
bool isOneColour(__m128i low, __m128i high, int levels = tolerance)
{
    low = _mm_min_epu8(low, _mm_shuffle_epi32(low, 0x4e));
    low = _mm_min_epu8(low, _mm_shuffle_epi32(low, 0xb1));
    high = _mm_max_epu8(high, _mm_shuffle_epi32(high, 0x4e));
    high = _mm_max_epu8(high, _mm_shuffle_epi32(high, 0xb1));
    const __m128i over =
            _mm_and_si128(_mm_subs_epu8(_mm_subs_epu8(high, low), _mm_set1_epi8(char(levels))),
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

// How many of the rows nearest the break are looked at for a row of one colour before the
// columns are: enough for the gaps between the lines of a page of text.
const size_t nearestRows = 32;

#ifdef PAGIVO_SMART_SSE2
// Folds four pixels' extents into the box.
void addExtents(__m128i low, __m128i high, ColourBox &box)
{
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
}
#endif

// Whether all pixels of a row are one colour within \a levels, columns that never change
// included.
bool isUniformRow(const QRgb *row, int width, int levels = tolerance)
{
    ColourBox box;
    int x = 0;
#ifdef PAGIVO_SMART_SSE2
    __m128i low = _mm_set1_epi8(-1);
    __m128i high = _mm_setzero_si128();
    const auto addFour = [&](int at) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + at));
        low = _mm_min_epu8(low, four);
        high = _mm_max_epu8(high, four);
    };
    for (; x + 16 <= width; x += 16) {
        addFour(x);
        addFour(x + 4);
        addFour(x + 8);
        addFour(x + 12);
        // A row of text fails within its first few dozen pixels: look every 64.
        if ((x & 63) == 48 && !isOneColour(low, high, levels))
            return false;
    }
    for (; x + 4 <= width; x += 4)
        addFour(x);
    addExtents(low, high, box);
#endif
    for (; x < width; ++x)
        box.add(row[x]);
    return box.isOneColour(levels);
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
 * Made once for each kind of knowledge, so that the loop over the pixels, which settles most
 * rows, tests nothing else.
 */
template<bool withUniform, bool withChanging>
bool addCertainPixelsOf(const QRgb *row, const QRgb *uniform, const QRgb *changing, int width,
                        ColourBox &box)
{
    int x = 0;
#ifdef PAGIVO_SMART_SSE2
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i low = ones;
    __m128i high = _mm_setzero_si128();
    const auto addFour = [&](int at) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + at));
        __m128i certain = _mm_setzero_si128();
        if constexpr (withChanging)
            certain = _mm_loadu_si128(reinterpret_cast<const __m128i *>(changing + at));
        if constexpr (withUniform) {
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(uniform + at));
            const __m128i same = _mm_cmpeq_epi32(beyondTolerance(p, q), _mm_setzero_si128());
            certain = _mm_or_si128(certain, _mm_xor_si128(same, ones));
        }
        low = _mm_min_epu8(low, _mm_or_si128(p, _mm_xor_si128(certain, ones)));
        high = _mm_max_epu8(high, _mm_and_si128(p, certain));
    };
    for (; x + 16 <= width; x += 16) {
        addFour(x);
        addFour(x + 4);
        addFour(x + 8);
        addFour(x + 12);
        if (!isOneColour(low, high))
            return false;
    }
    for (; x + 4 <= width; x += 4)
        addFour(x);
    addExtents(low, high, box);
#endif
    for (; x < width; ++x) {
        if (isCertainlyChanging(row, uniform, changing, x))
            box.add(row[x]);
    }
    return box.isOneColour();
}

bool addCertainPixels(const QRgb *row, const QRgb *uniform, const QRgb *changing, int width,
                      ColourBox &box)
{
    if (uniform && changing)
        return addCertainPixelsOf<true, true>(row, uniform, changing, width, box);
    if (uniform)
        return addCertainPixelsOf<true, false>(row, uniform, changing, width, box);
    if (changing)
        return addCertainPixelsOf<false, true>(row, uniform, changing, width, box);
    return addCertainPixelsOf<false, false>(row, uniform, changing, width, box);
}

/**
 * Which rows of a band are quiet: their pixels outside the unchanging columns are one colour.
 * Rows are to be asked about nearest first, each once, up to the first quiet one; every row
 * asked about before it was found not quiet, which lets a row that repeats such a neighbour
 * share its verdict.
 */
class QuietRows
{
public:
    /**
     * \a uniform is a row of the band known to be one colour, or null: a pixel that is not the
     * colour of the same column in it cannot lie in an unchanging column.
     */
    QuietRows(const QImage &band, const QRgb *uniform)
        : band(band)
        , uniform(uniform)
        , notQuiet(size_t(band.height()), false)
    {
    }

    bool isQuiet(int y)
    {
        const bool quiet = decide(y);
        notQuiet[size_t(y)] = !quiet;
        return quiet;
    }

private:
    bool decide(int y)
    {
        const QRgb *row = line(band, y);
        const int width = band.width();
        // Until a row needs the columns, the pixels unlike the uniform row settle most rows.
        if (!columns) {
            box = ColourBox();
            if (uniform && !addCertainPixels(row, uniform, nullptr, width, box))
                return false;
            columns.emplace(band);
        }
        // The pixels certain to lie outside the unchanging columns settle most other rows, a
        // row of text within its first few dozen pixels.
        box = ColourBox();
        if (!addCertainPixels(row, uniform, columns->changingAtProbes(), width, box))
            return false;
        if (isUniformRow(row, width))
            return true;
        return !repeatsNotQuiet(y) && restIsQuiet(y);
    }

    // A gap inside a bubble or a box is many rows alike: only the first needs its columns read.
    bool repeatsNotQuiet(int y) const
    {
        const auto same = [&](int other) {
            return other >= 0 && other < band.height() && notQuiet[size_t(other)]
                    && std::memcmp(line(band, y), line(band, other),
                                   size_t(band.width()) * sizeof(QRgb))
                    == 0;
        };
        return same(y - 1) || same(y + 1);
    }

    // The pixels that may lie in unchanging columns, past the certain ones.
    bool restIsQuiet(int y)
    {
        const QRgb *row = line(band, y);
        const QRgb *changing = columns->changingAtProbes();
        for (int x = 0; x < band.width(); ++x) {
            if (isCertainlyChanging(row, uniform, changing, x) || box.contains(row[x])
                || columns->isUnchanging(x))
                continue;
            box.add(row[x]);
            if (!box.isOneColour())
                return false;
        }
        return true;
    }

    const QImage &band;
    const QRgb *uniform;
    std::optional<ColumnMemo> columns;
    std::vector<bool> notQuiet;
    // The extent of the row's pixels counted so far.
    ColourBox box;
};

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

// How far ahead of the row being looked at the start of a row is asked for, and how much of it.
const int rowsAhead = 8;
const int bytesAhead = 512;

// Asks for the start of row y of \a band to be fetched into the cache without waiting for it.
void prefetchRow(const QImage &band, int y)
{
#ifdef PAGIVO_SMART_SSE2
    const char *start = reinterpret_cast<const char *>(line(band, y));
    const int bytes = std::min(bytesAhead, band.width() * int(sizeof(QRgb)));
    for (int offset = 0; offset < bytes; offset += 64)
        _mm_prefetch(start + offset, _MM_HINT_T0);
#else
    Q_UNUSED(band);
    Q_UNUSED(y);
#endif
}

using RowOrder = std::vector<int>::const_iterator;

/**
 * The first of the rows from \a first to \a last that \a accepts, or \a last. The rows lie
 * far apart in memory and each is read only in part, so the hardware does not see them
 * coming: the start of a row a few places ahead is asked for while this one is looked at,
 * which on a band read to its end halves the time spent waiting for memory.
 */
template<typename Accepts>
RowOrder findRow(const QImage &band, RowOrder first, RowOrder last, Accepts accepts)
{
    for (RowOrder row = first; row != last; ++row) {
        if (last - row > rowsAhead)
            prefetchRow(band, *(row + rowsAhead));
        if (accepts(*row))
            return row;
    }
    return last;
}

} // namespace

int SmartBreakFinder::findBreakRow(const QImage &band, double nominalRow)
{
    if (band.isNull())
        return 0;
    const QImage pixels = trueColour(band);
    const int width = pixels.width();
    const std::vector<int> order = nearestFirst(nominalRow, pixels.height());

    // The background from edge to edge, as between two messages of a chat: a row inside a
    // white bubble on light grey is as quiet, and still lies between two lines of a message.
    const RowOrder nearestGap = findRow(pixels, order.begin(), order.end(), [&](int y) {
        return isUniformRow(line(pixels, y), width, backgroundTolerance);
    });
    if (nearestGap != order.end())
        return *nearestGap;

    // A row of one colour is quiet whatever the columns do, and it is cheap to recognise. One
    // right beside the break, as between the lines of a page of text, settles the band without
    // a look at the columns: the nearer rows are ruled out against it.
    const RowOrder nearRows = order.begin() + std::min(order.size(), nearestRows);
    const RowOrder nearestUniform = findRow(pixels, order.begin(), nearRows, [&](int y) {
        return isUniformRow(line(pixels, y), width);
    });
    if (nearestUniform != nearRows) {
        // The nearest quiet row nearer than it, or else the uniform row itself.
        QuietRows quiet(pixels, line(pixels, *nearestUniform));
        return *findRow(pixels, order.begin(), nearestUniform,
                        [&](int y) { return quiet.isQuiet(y); });
    }
    QuietRows quiet(pixels, nullptr);
    const RowOrder nearestQuiet =
            findRow(pixels, order.begin(), order.end(), [&](int y) { return quiet.isQuiet(y); });
    if (nearestQuiet != order.end())
        return *nearestQuiet;
    const int steady = rowLikeItsNeighbours(pixels, order);
    return steady >= 0 ? steady : calmestRow(pixels, order);
}

bool SmartBreakFinder::isBackgroundRow(const QImage &band, int y)
{
    if (y < 0 || y >= band.height())
        return false;
    const QImage pixels = trueColour(band);
    return isUniformRow(line(pixels, y), pixels.width(), backgroundTolerance);
}
