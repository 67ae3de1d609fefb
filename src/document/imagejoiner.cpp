/*
 * Joins captures in two stages: row profiles become a plan of row ranges, then those ranges are
 * copied into an image allocated once at the planned size. Planning starts from whole captures and
 * trims the two sides of each join in order. The list overload of join runs both stages on images
 * in memory; a caller with its own source sets the plan's width and format itself and hands over
 * captures one at a time.
 */
#include "document/imagejoiner.h"

#include "document/overlapfinder.h"
#include "document/rowprofile.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// JPEG mixes the colours of a bar's last rows with the content beside them (in blocks of up
// to 16 rows), so the rows where a bar meets the content may not look alike from capture to
// capture. Where a repeat is found the bars are taken this much taller: those rows are shown
// once all the same, from the capture in which they are content.
const int barSeamRows = 16;

} // namespace

int ImageJoiner::Plan::height() const
{
    qint64 rows = 0;
    for (const Part &part : parts)
        rows += part.end - part.first;
    return int(rows);
}

int ImageJoiner::Plan::repeatedParts() const
{
    int joins = 0;
    for (int index = 1; index < int(parts.size()); ++index)
        joins += removedAt(index) > 0 ? 1 : 0;
    return joins;
}

qint64 ImageJoiner::Plan::removedRows() const
{
    qint64 rows = 0;
    for (int index = 1; index < int(parts.size()); ++index)
        rows += removedAt(index);
    return rows;
}

// Adds the rows cut from the bottom of the previous capture to those cut from the top of this one.
// With a previous height of 1000, an end of 904 and a first row of 366 here, that is 96 + 366 =
// 462.
int ImageJoiner::Plan::removedAt(int index) const
{
    if (index <= 0 || index >= int(parts.size()))
        return 0;
    const size_t previous = size_t(index) - 1;
    return heights[previous] - parts[previous].end + parts[size_t(index)].first;
}

ImageJoiner::Plan ImageJoiner::plan(const std::vector<RowProfile> &profiles, bool removeRepeats)
{
    Plan plan;
    for (const RowProfile &profile : profiles) {
        plan.heights.push_back(profile.rows());
        // The loop below trims only the inner sides of joins, so the first capture keeps its top
        // bar and the last its bottom bar.
        plan.parts.push_back({0, profile.rows()});
    }
    if (!removeRepeats || profiles.size() < 2)
        return plan;
    plan.bands = FixedBandFinder::find(profiles);
    const int top = plan.bands.top;
    const int bottom = plan.bands.bottom;
    const int seamTop = top > 0 ? top + barSeamRows : 0;
    const int seamBottom = bottom > 0 ? bottom + barSeamRows : 0;
    for (size_t index = 1; index < profiles.size(); ++index) {
        const RowProfile &previous = profiles[index - 1];
        const RowProfile &next = profiles[index];
        const int previousEnd = previous.rows() - seamBottom;
        // A capture with no rows between the seams is not searched: 150 rows with bars of 50 and
        // 80 give 150 - 96 = 54, which is not past 66.
        const int overlap = previousEnd > seamTop
                ? OverlapFinder::find(previous, seamTop, previousEnd, next, seamTop,
                                      next.rows() - seamBottom)
                : 0;
        if (overlap > 0) {
            plan.parts[index - 1].end = previousEnd;
            // The repeat stays in the previous capture, so this one starts just after it: seamTop
            // 66 and overlap 300 give row 366.
            plan.parts[index].first = seamTop + overlap;
            continue;
        }
        // Without a repeat nothing shows that the bars' rows are not content that happens to
        // look alike: only rows alike to the last stretch are left out.
        const FixedBandFinder::Bands unchanged = FixedBandFinder::findUnchanged(previous, next);
        plan.parts[index - 1].end = previous.rows() - std::min(bottom, unchanged.bottom);
        plan.parts[index].first = std::min(top, unchanged.top);
    }
    return plan;
}

QImage ImageJoiner::fitted(QImage capture, int width)
{
    if (capture.width() > width)
        capture = capture.scaledToWidth(width, Qt::SmoothTransformation);
    const QImage::Format format =
            capture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (capture.format() != format)
        capture = std::move(capture).convertToFormat(format);
    return capture;
}

QImage ImageJoiner::join(const Plan &plan, const Source &source)
{
    const int count = int(plan.heights.size());
    if (count == 0)
        return QImage();
    QImage joined(plan.width, plan.height(), plan.format);
    // Returns before source is first called, which is how ImageSeries::copyAll tells a failed
    // allocation from a bad capture.
    if (joined.isNull())
        return QImage();
    int at = 0;
    for (int index = 0; index < count; ++index) {
        QImage capture = source(index);
        // copyRows checks no bounds, so a capture of another size must stop here.
        if (capture.isNull() || capture.width() != plan.width
            || capture.height() != plan.heights[size_t(index)])
            return QImage();
        // fitted picks a format per capture, so an opaque one in a series with alpha arrives as
        // RGB32.
        if (capture.format() != plan.format)
            capture = std::move(capture).convertToFormat(plan.format);
        const Part &part = plan.parts[size_t(index)];
        copyRows(capture, part.first, part.end - part.first, joined, at);
        at += part.end - part.first;
    }
    return joined;
}

QImage ImageJoiner::join(const QList<QImage> &captures, bool removeRepeats, Plan *plan)
{
    if (captures.isEmpty())
        return QImage();
    int width = captures.first().width();
    bool alpha = false;
    for (const QImage &capture : captures) {
        width = std::min(width, capture.width());
        alpha = alpha || capture.hasAlphaChannel();
    }
    QList<QImage> series;
    std::vector<RowProfile> profiles;
    for (const QImage &capture : captures) {
        series.append(fitted(capture, width));
        profiles.emplace_back(series.last());
    }
    Plan made = ImageJoiner::plan(profiles, removeRepeats);
    made.width = width;
    made.format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // Each image leaves the series as it is handed over, so its scaled pixels need not outlive
    // their copying.
    const QImage joined =
            join(made, [&series](int index) { return std::exchange(series[index], QImage()); });
    if (plan)
        *plan = std::move(made);
    return joined;
}

// Needs both images at the same width and in the same format of 4 bytes per pixel.
void ImageJoiner::copyRows(const QImage &from, int first, int count, QImage &to, int at)
{
    const size_t bytes = size_t(from.width()) * 4;
    for (int row = 0; row < count; ++row)
        std::memcpy(to.scanLine(at + row), from.constScanLine(first + row), bytes);
}
