#include "document/imageloader.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <utility>

namespace {

const int unknownSizeLimitMb = 1024;
const int minimumLimitMb = 256;
const int headroomMb = 32;
const quint64 bytesPerMb = 1024 * 1024;

// The limit the header's claim asks for before the ceiling applies; unsigned 64-bit, as
// four bytes times the largest claim a header can make still fits there.
quint64 requestedLimitMb(const QSize &size)
{
    const quint64 bytes = quint64(size.width()) * quint64(size.height()) * 4;
    return std::max((bytes + bytesPerMb - 1) / bytesPerMb + headroomMb, quint64(minimumLimitMb));
}

// A pixmap copy of a band keeps only these formats' pixels as they are; a palette image's
// copy, for one, yields its palette indices as pixels.
QImage toTrueColour(QImage image)
{
    const QImage::Format format =
            image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() == format || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return std::move(image).convertToFormat(format);
}

QPixmap fail(ImageLoader::Failure reason, ImageLoader::Failure *failure)
{
    if (failure)
        *failure = reason;
    return QPixmap();
}

} // namespace

int ImageLoader::allocationLimitMb(const QSize &size)
{
    if (!size.isValid())
        return unknownSizeLimitMb;
    return int(std::min(requestedLimitMb(size), quint64(allocationCeilingMb)));
}

bool ImageLoader::exceedsAllocationCeiling(const QSize &size)
{
    return size.isValid() && requestedLimitMb(size) > quint64(allocationCeilingMb);
}

QPixmap ImageLoader::load(const QString &path, Failure *failure)
{
    const QFileInfo file(path);
    // Reading a FIFO or a device would block until someone writes to it, or forever.
    if (file.exists() && !file.isFile())
        return fail(Failure::NotRegularFile, failure);
    if (path.toLower().endsWith(QLatin1String(".pdf")))
        return fail(Failure::Unreadable, failure);

    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize claimed = reader.size();
    // A header may claim any size; decoding an absurd one takes minutes and gigabytes before
    // the reader's own limit would notice, so such a file is refused unread.
    if (exceedsAllocationCeiling(claimed))
        return fail(Failure::TooLarge, failure);
    QImageReader::setAllocationLimit(allocationLimitMb(claimed));

    QImage image = reader.read();
    if (image.isNull() && !image.load(path))
        return fail(Failure::Unreadable, failure);
    if (failure)
        *failure = Failure::None;
    // The rvalue overload hands the decoded pixels over instead of copying them.
    return QPixmap::fromImage(toTrueColour(std::move(image)), Qt::NoFormatConversion);
}
