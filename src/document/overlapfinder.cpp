#include "document/overlapfinder.h"

#include "document/rowprofile.h"

#include <algorithm>
#include <vector>

int OverlapFinder::find(const RowProfile &previous, int previousBegin, int previousEnd,
                        const RowProfile &next, int nextBegin, int nextEnd)
{
    const int longest = std::min(previousEnd - previousBegin, nextEnd - nextBegin);
    // The rows of detail in the next capture's content, from its top: each candidate overlap
    // is tried at its first one before all its rows are compared.
    std::vector<int> detailRows;
    for (int row = nextBegin; row < nextBegin + longest; ++row) {
        if (next.hasDetail(row))
            detailRows.push_back(row - nextBegin);
    }
    if (int(detailRows.size()) < leastDetailRows)
        return 0;
    const int shortest = detailRows[size_t(leastDetailRows) - 1] + 1;
    std::vector<int> fitting;
    for (int rows = longest; rows >= shortest; --rows) {
        if (repeats(previous, previousEnd, next, nextBegin, rows, detailRows.front()))
            fitting.push_back(rows);
    }
    if (fitting.empty())
        return 0;
    // The smallest scroll that fits is taken only when no other scroll fits most of it as
    // well: two long fits mean the content repeats itself, and either could be the truth.
    if (fitting.size() > 1 && fitting[1] * 2 > fitting[0])
        return 0;
    return fitting.front();
}

bool OverlapFinder::repeats(const RowProfile &previous, int previousEnd, const RowProfile &next,
                            int nextBegin, int rows, int firstDetailRow)
{
    const int previousBegin = previousEnd - rows;
    const auto alike = [&](int row) {
        return next.differingBins(nextBegin + row, previous, previousBegin + row, noisyRowTolerance)
                == 0u;
    };
    // Most offsets fail at the first row that shows anything.
    if (!alike(firstDetailRow))
        return false;
    // A JPEG saved at 50 to 75 % blurs a few rows of text beyond the usual noise; a scroll
    // off by one row differs beyond it in a third of its rows, and mostly by far more. Twice
    // the noise would let small text off by one row pass.
    int noisyRows = 0;
    for (int row = 0; row < rows; ++row) {
        if (next.matches(nextBegin + row, previous, previousBegin + row))
            continue;
        if (!alike(row) || ++noisyRows > rows / noisyRowsShare)
            return false;
    }
    return true;
}
