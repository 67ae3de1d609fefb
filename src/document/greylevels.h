#pragma once

#include <QImage>

#include <array>
#include <vector>

/**
 * The grey levels of an image, exactly as QImage::convertToFormat(QImage::Format_Grayscale8)
 * gives them, read a stretch of a row at a time. For the common 32-bit formats no grey copy
 * of the whole image is made: Qt's colour-managed conversion is asked only once per distinct
 * colour and its answers are remembered; other formats are converted by Qt as a whole.
 */
class GreyLevels
{
public:
    explicit GreyLevels(const QImage &image);

    /**
     * The image the levels are read from: the one given, or its grey copy for a format that
     * Qt converts as a whole. A GreyLevels made from it reads the same levels.
     */
    const QImage &image() const { return source; }
    int width() const { return source.width(); }
    int height() const { return source.height(); }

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
    struct CacheEntry
    {
        QRgb pixel;
        uchar grey;
    };
    static constexpr int cacheBits = 12;

    static size_t cacheSlot(QRgb pixel) { return (pixel * 2654435761u) >> (32 - cacheBits); }
    QImage convertedByQt(const QRgb *pixels, int count) const;
    void convertMisses(uchar *out, int misses);

    QImage source;
    bool remembersColours = false;
    std::array<CacheEntry, 1 << cacheBits> cache {};
    std::vector<uchar> buffer;
    const QRgb *previousPixels = nullptr;
    int previousX = 0;
    int previousCount = 0;
    bool repeated = false;
    std::vector<int> missPositions;
    std::vector<QRgb> missPixels;
};
