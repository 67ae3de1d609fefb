#pragma once

#include "document/fixedbandfinder.h"

#include <QImage>
#include <QList>

#include <functional>
#include <vector>

class RowProfile;

/**
 * Stacks a series of captures top to bottom into one image, keeping every row of content
 * once: the bars every capture shows at the same place are kept once, at the top and at the
 * bottom, and the rows each capture repeats from the one before are left out. The joined
 * image is made in one allocation of its final size.
 */
class ImageJoiner
{
public:
    /** The rows of one capture that go into the joined image. */
    struct Part
    {
        int first = 0;
        int end = 0; ///< one past the last row
    };

    /** How a series is put together, worked out before any pixel is copied. */
    struct Plan
    {
        int width = 0;
        QImage::Format format = QImage::Format_RGB32;
        /** The height of each capture at width. */
        std::vector<int> heights;
        /** The bars found; each join that found a repeat leaves out a little more. */
        FixedBandFinder::Bands bands;
        /** Per capture, the rows it gives. */
        std::vector<Part> parts;

        int height() const;
        /** The joins at which rows were left out. */
        int repeatedParts() const;
        /** All rows left out: the repeats and every bar but the one kept. */
        qint64 removedRows() const;
        /** The rows left out where capture \a index joins the one before it. */
        int removedAt(int index) const;
    };

    /** Capture \a index of the series at the plan's width and format; null on failure. */
    using Source = std::function<QImage(int index)>;

    /**
     * The plan for captures profiled at one width. Without \a removeRepeats, or for fewer
     * than two captures, they are stacked whole. Width and format are left to the caller.
     */
    static Plan plan(const std::vector<RowProfile> &profiles, bool removeRepeats);
    /**
     * \a capture scaled down to \a width (smoothly, keeping its aspect; never up), in RGB32
     * or, with an alpha channel, ARGB32.
     */
    static QImage fitted(QImage capture, int width);
    /**
     * The series joined by \a plan, each capture asked of \a source in turn and dropped once
     * its rows are in place. Null when a capture is missing or not as planned.
     */
    static QImage join(const Plan &plan, const Source &source);
    /** The captures joined, scaled to the narrowest; \a plan receives how, when given. */
    static QImage join(const QList<QImage> &captures, bool removeRepeats, Plan *plan = nullptr);

private:
    static void copyRows(const QImage &from, int first, int count, QImage &to, int at);
};
