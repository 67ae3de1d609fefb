#include "document/fixedbandfinder.h"

#include "document/rowprofile.h"

#include <QtAlgorithms>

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
int largestBand(const std::vector<const RowProfile *> &series)
{
    int shortest = series.front()->rows();
    for (const RowProfile *capture : series)
        shortest = std::min(shortest, capture->rows());
    return shortest / 4;
}

} // namespace

FixedBandFinder::Bands FixedBandFinder::find(const std::vector<RowProfile> &series)
{
    if (series.size() < 2)
        return {};
    std::vector<const RowProfile *> captures;
    for (const RowProfile &capture : series)
        captures.push_back(&capture);
    return find(captures, changingBinsAllowed(series.front().bins()));
}

FixedBandFinder::Bands FixedBandFinder::findUnchanged(const RowProfile &previous,
                                                      const RowProfile &next)
{
    return find({&previous, &next}, 0);
}

FixedBandFinder::Bands FixedBandFinder::find(const std::vector<const RowProfile *> &series,
                                             int changingBins)
{
    const int limit = largestBand(series);
    return {bandRows(series, limit, changingBins, false),
            bandRows(series, limit, changingBins, true)};
}

int FixedBandFinder::bandRows(const std::vector<const RowProfile *> &series, int limit,
                              int changingBins, bool fromBottom)
{
    const RowProfile &first = *series.front();
    // A bar changes in the same few places all along (the clock stays where it is); content
    // that merely looks alike differs in other places from row to row.
    quint32 changing = 0;
    int rows = 0;
    bool showsSomething = false;
    for (; rows < limit; ++rows) {
        const int firstRow = fromBottom ? first.rows() - 1 - rows : rows;
        quint32 changed = changing;
        for (auto capture = series.begin() + 1; capture != series.end(); ++capture) {
            const int row = fromBottom ? (*capture)->rows() - 1 - rows : rows;
            changed |= first.differingBins(firstRow, **capture, row, RowProfile::noiseTolerance);
        }
        if (int(qPopulationCount(changed)) > changingBins)
            break;
        changing = changed;
        showsSomething = showsSomething || first.hasDetail(firstRow);
    }
    // Even rows alike at the edge are a margin, not a bar: two unrelated pictures on white
    // keep their margins. Rows alike all the way to the limit are not a bar either: the
    // content did not move, or it repeats itself at every scroll.
    return showsSomething && rows < limit ? rows : 0;
}
