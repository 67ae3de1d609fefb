#include "document/fixedbandfinder.h"

#include "document/rowprofile.h"

#include <algorithm>

namespace {

// A bar may change in a fifth of its width between captures: the clock and the battery
// of a status bar take less.
int changingBinsAllowed(int bins)
{
    return bins / 5;
}

// A bar is at most a quarter of the shortest capture, so that a series of the same
// screen twice still keeps its content as content.
int largestBand(const std::vector<RowProfile> &series)
{
    int shortest = series.front().rows();
    for (const RowProfile &capture : series)
        shortest = std::min(shortest, capture.rows());
    return shortest / 4;
}

} // namespace

FixedBandFinder::Bands FixedBandFinder::find(const std::vector<RowProfile> &series)
{
    if (series.size() < 2)
        return {};
    const int limit = largestBand(series);
    return {bandRows(series, limit, false), bandRows(series, limit, true)};
}

int FixedBandFinder::bandRows(const std::vector<RowProfile> &series, int limit, bool fromBottom)
{
    const RowProfile &first = series.front();
    const int allowed = changingBinsAllowed(first.bins());
    int rows = 0;
    bool showsSomething = false;
    for (; rows < limit; ++rows) {
        const int firstRow = fromBottom ? first.rows() - 1 - rows : rows;
        const bool sameEverywhere =
                std::all_of(series.begin() + 1, series.end(), [&](const RowProfile &capture) {
                    const int row = fromBottom ? capture.rows() - 1 - rows : rows;
                    return first.differingBins(firstRow, capture, row, RowProfile::noiseTolerance)
                            <= allowed;
                });
        if (!sameEverywhere)
            break;
        showsSomething = showsSomething || first.hasDetail(firstRow);
    }
    // Even rows alike at the edge are a margin, not a bar: two unrelated pictures on white
    // keep their margins. Rows alike all the way to the limit are not a bar either: the
    // content did not move, or it repeats itself at every scroll.
    return showsSomething && rows < limit ? rows : 0;
}
