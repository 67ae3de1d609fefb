#pragma once

class QImage;

/** Break snapping's search for the lightest row of a band of image rows. */
class BlankRowFinder
{
public:
    /**
     * The row of \a band with the most light pixels: those whose red channel, as
     * QImage::pixel() reports it, is above 191 (alpha ignored), in any image format.
     * Ties go to the upper row, so a gap snaps to its first blank line; 0 when no pixel is
     * light or the band is empty.
     */
    static int findBlankRow(const QImage &band);
    /** Whether every pixel of row \a y of \a band is light: a gap that no row can beat. */
    static bool isLightRow(const QImage &band, int y);
};
