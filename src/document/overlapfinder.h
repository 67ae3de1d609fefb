#pragma once

#include "document/rowprofile.h"

/**
 * Finds how far the content scrolled between two consecutive captures: the rows at the top
 * of the next capture's content that repeat the bottom of the previous one's. Nothing is
 * taken on a guess: an overlap counts only when enough of it shows something, and when the
 * pixels fit several scroll offsets alike (a repeating pattern, an even background) the
 * captures are taken as they are.
 */
class OverlapFinder
{
public:
    /** A repeat must show at least this many rows of detail: about a line of small text. */
    static constexpr int leastDetailRows = 10;
    /**
     * One row of a repeat in this many may differ beyond RowProfile::noiseTolerance, within
     * noisyRowTolerance levels.
     */
    static constexpr int noisyRowsShare = 16;
    static constexpr int noisyRowTolerance = RowProfile::noiseTolerance * 3 / 2;

    /**
     * The number of rows from \a nextBegin on in \a next that repeat the rows just above
     * \a previousEnd in \a previous, looking no further than \a previousBegin and
     * \a nextEnd; 0 when no repeat is certain.
     */
    static int find(const RowProfile &previous, int previousBegin, int previousEnd,
                    const RowProfile &next, int nextBegin, int nextEnd);

private:
    static bool repeats(const RowProfile &previous, int previousEnd, const RowProfile &next,
                        int nextBegin, int rows, int firstDetailRow);
};
