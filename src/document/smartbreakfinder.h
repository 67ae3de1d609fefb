#pragma once

class QImage;

/**
 * The smart break rule of break snapping: it looks for a gap whatever its colour, so that
 * breaks also fall between lines on dark backgrounds, inside coloured bubbles and beside
 * light artwork, where the lightest row is not a gap.
 *
 * Two pixels count as the same colour when none of their red, green and blue channels differ
 * by more than `tolerance` (alpha is ignored): enough for the noise a screenshot saved as
 * JPEG shows in the gaps between lines, far below the contrast of any legible text. A row
 * whose pixels stay within the narrower `backgroundTolerance` from edge to edge is background
 * right across the page, as between two messages of a chat.
 */
class SmartBreakFinder
{
public:
    /** Channel levels by which two pixels may differ and still count as the same colour. */
    static const int tolerance = 32;
    /**
     * Channel levels by which the pixels of a row of background may differ: most of the rows
     * of a gap in a JPEG stay within it, a white bubble on a light grey chat (18 levels) does
     * not.
     */
    static const int backgroundTolerance = 8;

    /**
     * The row of \a band that a break should move to, in this order of preference:
     * 1. a row of background: all its pixels, edges included, span at most
     *    `backgroundTolerance` in every channel (a gap between two messages of a chat, between
     *    lines of a page);
     * 2. a quiet row: its pixels span at most `tolerance` in every channel, leaving out the
     *    columns that span at most that over the whole band (a scroll bar, a frame line, the
     *    margins beside a bubble);
     * 3. a row that matches both its neighbours in the band pixel for pixel, within
     *    `tolerance` (a gap between lines inside a bordered box);
     * 4. the calmest row: the one whose larger sum of channel differences to a neighbour is
     *    smallest (the row of least detail in a panel taller than the band).
     * Among the rows of the best kind the one nearest \a nominalRow wins, the upper one of two
     * as near. \a nominalRow is the row, possibly fractional, whose choice leaves the break
     * where it is. Any pixel format; 0 for an empty band.
     */
    static int findBreakRow(const QImage &band, double nominalRow);
    /** Whether row \a y of \a band is a row of background, the kind the rule prefers. */
    static bool isBackgroundRow(const QImage &band, int y);
};
