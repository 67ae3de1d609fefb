#pragma once

#include <QRect>

#include <array>

class QImage;

/** Finds the content of an image inside its blank borders, for the auto-trim command. */
class BorderTrimmer
{
public:
    using Histogram = std::array<qint64, 256>;

    /** Otsu's threshold between ink and background; 200 when the histogram offers no split. */
    static int otsuThreshold(const Histogram &histogram);

    /**
     * The rectangle from the first to the last content row and column of \a image, both
     * included; a null rectangle when there is nothing to trim to (no content, or content of
     * a single row or column).
     */
    static QRect contentRect(const QImage &image);
};
