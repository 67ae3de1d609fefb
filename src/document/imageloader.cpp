#include "document/imageloader.h"

#include "document/exiforientation.h"
#include "document/imagefilescan.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

const int unknownSizeLimitMb = 1024;
const int minimumLimitMb = 256;
const int headroomMb = 32;
const quint64 bytesPerMb = 1024 * 1024;
// Linux gives up after 40 links in a row; a longer chain counts as a loop here too.
const int largestLinkChain = 40;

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

// Why a path that is not an existing regular file cannot be read.
ImageLoader::Failure pathFailure(const QFileInfo &file)
{
    if (file.exists())
        return ImageLoader::Failure::NotRegularFile;
    if (!file.isSymbolicLink())
        return ImageLoader::Failure::Missing;
    // A dangling link and a loop of links both "do not exist"; following the chain as the
    // system would tells them apart.
    QStringList visited;
    for (QFileInfo link = file; link.isSymbolicLink() && visited.size() < largestLinkChain;
         link = QFileInfo(link.symLinkTarget())) {
        if (visited.contains(link.absoluteFilePath()))
            return ImageLoader::Failure::LinkLoop;
        visited.append(link.absoluteFilePath());
    }
    return visited.size() < largestLinkChain ? ImageLoader::Failure::Missing
                                             : ImageLoader::Failure::LinkLoop;
}

ImageFileScan scanned(QIODevice *device, const QByteArray &format)
{
    // The reader goes on from where the device is.
    const qint64 readerPosition = device->pos();
    const ImageFileScan scan = ImageFileScan::scan(device, format);
    device->seek(readerPosition);
    return scan;
}

// Reads the opened \a file once at most: not at all when its framing is damaged or its
// header claims too much.
QImage decoded(QFile &file, ImageLoader::Failure *failure)
{
    using Failure = ImageLoader::Failure;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    *failure = Failure::Unsupported;
    if (format.isEmpty())
        return QImage();
    // Before the reader looks at the header: even that makes some decoders complain about
    // a damaged file.
    const ImageFileScan scan = scanned(&file, format);
    *failure = Failure::Damaged;
    if (!scan.complete())
        return QImage();
    const QSize claimed = reader.size();
    // A header may claim any size; decoding an absurd one takes minutes and gigabytes before
    // the reader's own limit would notice, so such a file is refused unread.
    if (ImageLoader::exceedsAllocationCeiling(claimed)) {
        *failure = Failure::TooLarge;
        return QImage();
    }
    QImageReader::setAllocationLimit(ImageLoader::allocationLimitMb(claimed));

    QImage image = reader.read();
    if (image.isNull()) {
        if (reader.error() == QImageReader::UnsupportedFormatError)
            *failure = Failure::Unsupported;
        return QImage();
    }
    *failure = Failure::None;
    if (reader.transformation() == QImageIOHandler::TransformationNone)
        image = ExifOrientation::applied(std::move(image), scan.exifOrientation());
    return image;
}

QImage decoded(const QString &path, ImageLoader::Failure *failure)
{
    const QFileInfo info(path);
    // Reading a FIFO or a device would block until someone writes to it, or forever.
    if (!info.isFile()) {
        *failure = pathFailure(info);
        return QImage();
    }
    if (path.toLower().endsWith(QLatin1String(".pdf"))) {
        *failure = ImageLoader::Failure::Unsupported;
        return QImage();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *failure = ImageLoader::Failure::AccessDenied;
        return QImage();
    }
    return decoded(file, failure);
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
    Failure reason = Failure::None;
    QImage image = decoded(path, &reason);
    if (failure)
        *failure = reason;
    if (image.isNull())
        return QPixmap();
    // The rvalue overload hands the decoded pixels over instead of copying them.
    return QPixmap::fromImage(toTrueColour(std::move(image)), Qt::NoFormatConversion);
}
