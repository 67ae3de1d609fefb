#pragma once

#include "document/imagejoiner.h"
#include "document/imageloader.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <vector>

class RowProfile;

/**
 * Opens several image files as one image: each file is read with the loader's guards and
 * joined in the order given (see ImageJoiner). Memory stays near the joined image alone: the
 * captures are read once to plan the join, one at a time, and once more to copy their rows.
 */
class ImageSeries
{
public:
    /** The joined image, or the file that refused the whole series and why. */
    struct Result
    {
        /** Null when a file was refused. */
        QPixmap image;
        ImageJoiner::Plan plan;
        /** The refused file; empty on success. */
        QString refusedPath;
        /** Why: None for an image 10 pixels or less in either direction. */
        ImageLoader::Failure failure = ImageLoader::Failure::None;
    };

    /**
     * Joins the images at \a paths, top to bottom, scaled to the narrowest. With
     * \a removeRepeats the bars and the scrolled rows repeated between captures are kept once.
     * No paths give a null image and no refused path.
     */
    static Result join(const QStringList &paths, bool removeRepeats);

private:
    struct Capture;
    /** Reads and profiles every capture at \a width, narrowing it when a decode says so. */
    static bool profileAll(const QStringList &paths, int &width, bool &alpha,
                           std::vector<RowProfile> &profiles, Result &result);
    /** Reads every capture again into the joined image that \a plan describes. */
    static QImage copyAll(const QStringList &paths, const ImageJoiner::Plan &plan, Result &result);
    static bool readCapture(const QString &path, int width, Capture &capture, Result &result);
};
