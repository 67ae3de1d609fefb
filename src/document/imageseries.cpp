#include "document/imageseries.h"

#include "document/rowprofile.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

// The width a file's header claims, after its orientation; INT_MAX when it cannot tell.
int claimedWidth(const QString &path)
{
    // Opening a FIFO or a device would wait for a writer: the loader refuses those unopened.
    if (!QFileInfo(path).isFile())
        return INT_MAX;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid())
        return INT_MAX;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size.width();
}

bool isLargeEnough(const QImage &image)
{
    return image.width() > 10 && image.height() > 10;
}

} // namespace

struct ImageSeries::Capture
{
    QImage image;
    int decodedWidth = 0;
};

ImageSeries::Result ImageSeries::join(const QStringList &paths, bool removeRepeats)
{
    Result result;
    if (paths.isEmpty())
        return result;
    int width = INT_MAX;
    for (const QString &path : paths)
        width = std::min(width, claimedWidth(path));
    bool alpha = false;
    std::vector<RowProfile> profiles;
    if (!profileAll(paths, width, alpha, profiles, result))
        return result;
    ImageJoiner::Plan plan = ImageJoiner::plan(profiles, removeRepeats);
    plan.width = width;
    plan.format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (ImageLoader::exceedsAllocationCeiling(QSize(plan.width, plan.height()))) {
        result.refusedPath = paths.last();
        result.failure = ImageLoader::Failure::TooLarge;
        return result;
    }
    QImage joined = copyAll(paths, plan, result);
    if (joined.isNull())
        return result;
    result.plan = std::move(plan);
    result.image = QPixmap::fromImage(std::move(joined), Qt::NoFormatConversion);
    return result;
}

bool ImageSeries::profileAll(const QStringList &paths, int &width, bool &alpha,
                             std::vector<RowProfile> &profiles, Result &result)
{
    // A header that tells no width, or the wrong one, shows up when the file is decoded:
    // then the series is profiled again at the narrower width.
    for (bool narrowed = true; narrowed;) {
        narrowed = false;
        alpha = false;
        profiles.clear();
        for (const QString &path : paths) {
            Capture capture;
            if (!readCapture(path, width, capture, result))
                return false;
            if (capture.decodedWidth < width) {
                width = capture.decodedWidth;
                narrowed = true;
                break;
            }
            alpha = alpha || capture.image.hasAlphaChannel();
            profiles.emplace_back(capture.image);
        }
    }
    return true;
}

QImage ImageSeries::copyAll(const QStringList &paths, const ImageJoiner::Plan &plan, Result &result)
{
    int asked = -1;
    bool readFailed = false;
    QImage joined = ImageJoiner::join(plan, [&](int index) {
        asked = index;
        Capture capture;
        readFailed = !readCapture(paths[index], plan.width, capture, result);
        return capture.image;
    });
    if (!joined.isNull() || readFailed)
        return joined;
    if (asked < 0) {
        // No memory for the joined image.
        result.refusedPath = paths.last();
        result.failure = ImageLoader::Failure::TooLarge;
    } else {
        // A file that changed since the join was planned is as good as damaged.
        result.refusedPath = paths[asked];
        result.failure = ImageLoader::Failure::Damaged;
    }
    return QImage();
}

bool ImageSeries::readCapture(const QString &path, int width, Capture &capture, Result &result)
{
    ImageLoader::Failure failure = ImageLoader::Failure::None;
    QImage image = ImageLoader::load(path, &failure).toImage();
    if (image.isNull() || !isLargeEnough(image)) {
        result.refusedPath = path;
        result.failure = failure;
        return false;
    }
    capture.decodedWidth = image.width();
    capture.image = ImageJoiner::fitted(std::move(image), width);
    return true;
}
