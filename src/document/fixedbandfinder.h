#pragma once

#include <vector>

class RowProfile;

/**
 * Finds the bars that every capture of a series shows at the same place: a status bar, a
 * title or tab bar at the top, an input box or a navigation bar at the bottom. A bar may
 * change a little between captures (the clock, a battery icon); content that scrolls does
 * not stay put.
 */
class FixedBandFinder
{
public:
    struct Bands
    {
        int top = 0; ///< rows at the top of every capture that belong to the top bar
        int bottom = 0; ///< rows at the bottom of every capture that belong to the bottom bar
    };

    /** The bars of \a series, all of one width; none for fewer than two captures. */
    static Bands find(const std::vector<RowProfile> &series);
    /**
     * The bars that \a previous and \a next show alike to the last stretch, nothing in them
     * changed: where no repeat shows how far the content moved, only such bars are sure.
     */
    static Bands findUnchanged(const RowProfile &previous, const RowProfile &next);

private:
    static Bands find(const std::vector<const RowProfile *> &series, int changingBins);
    static int bandRows(const std::vector<const RowProfile *> &series, int limit, int changingBins,
                        bool fromBottom);
};
