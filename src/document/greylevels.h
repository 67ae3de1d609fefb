#pragma once

#include <QImage>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

/**
 * The grey levels of an image, exactly as QImage::convertToFormat(QImage::Format_Grayscale8)
 * gives them. For RGB32 and ARGB32 no grey copy of the whole image is made: Qt's
 * colour-managed conversion is asked only once per distinct colour and its answers are
 * remembered; other formats are converted by Qt as a whole.
 */
class GreyLevels
{
public:
    /** One counter per grey level. */
    using Counts = std::array<qint64, 256>;

    explicit GreyLevels(const QImage &image);

    int width() const { return source.width(); }
    int height() const { return source.height(); }

    /**
     * The number of pixels of each grey level in the whole image, counted on all cores.
     * Thread-safe against nothing: the other functions must wait until it returns.
     */
    Counts countLevels();

    /**
     * The grey levels of \a count pixels of row \a y, starting at column \a x. The pointer
     * stays valid until the next call.
     */
    const uchar *levels(int y, int x, int count);

    /**
     * Whether the last levels() call read the very pixels of the call before it, so that the
     * levels it gave are those of the previous call.
     */
    bool repeatsPrevious() const { return repeated; }

private:
    struct FreeMemory
    {
        void operator()(quint16 *memory) const { std::free(memory); }
    };
    // Four sets of counters, one per column modulo four, with a slot for "not graded yet".
    using PartialCounts = std::array<std::array<qint64, 257>, 4>;

    static quint32 colourOf(QRgb pixel) { return pixel & 0x00ffffff; }
    void countRows(int from, int to, PartialCounts &partial) const;
    void countRow(const uchar *row, qint64 times, PartialCounts &partial) const;
    /** Asks Qt for the grey levels of the first \a misses missPixels and remembers them. */
    void rememberMisses(int misses);

    QImage source;
    bool remembersColours = false;
    // The grey level plus one of each 24-bit colour graded so far, 0 for one not graded yet;
    // the grey level depends on the red, green and blue channels only (alpha is ignored in
    // the unpremultiplied formats). Allocated zeroed by the system, so that only the pages
    // of colours that occur ever take memory.
    std::unique_ptr<quint16, FreeMemory> remembered;
    std::vector<uchar> buffer;
    const QRgb *previousPixels = nullptr;
    int previousX = 0;
    int previousCount = 0;
    bool repeated = false;
    std::vector<int> missPositions;
    std::vector<QRgb> missPixels;
};
