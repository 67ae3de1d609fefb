#include "document/imageloader.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>

namespace {

const int unknownSizeLimitMb = 1024;
const int minimumLimitMb = 256;
const int headroomMb = 32;
const qint64 bytesPerMb = 1024 * 1024;

// The limit the header's claim asks for before the ceiling applies.
qint64 requestedLimitMb(const QSize &size)
{
    const qint64 bytes = qint64(size.width()) * qint64(size.height()) * 4;
    return std::max((bytes + bytesPerMb - 1) / bytesPerMb + headroomMb, qint64(minimumLimitMb));
}

} // namespace

int ImageLoader::allocationLimitMb(const QSize &size)
{
    if (!size.isValid())
        return unknownSizeLimitMb;
    return int(std::min(requestedLimitMb(size), qint64(allocationCeilingMb)));
}

bool ImageLoader::exceedsAllocationCeiling(const QSize &size)
{
    return size.isValid() && requestedLimitMb(size) > allocationCeilingMb;
}

QPixmap ImageLoader::load(const QString &path)
{
    if (path.toLower().endsWith(QLatin1String(".pdf")))
        return QPixmap();

    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize claimed = reader.size();
    // A header may claim any size; decoding an absurd one takes minutes and gigabytes before
    // the reader's own limit would notice, so such a file is refused unread.
    if (exceedsAllocationCeiling(claimed))
        return QPixmap();
    QImageReader::setAllocationLimit(allocationLimitMb(claimed));

    QImage image = reader.read();
    if (image.isNull()) {
        QPixmap pixmap;
        pixmap.load(path);
        return pixmap;
    }
    // The rvalue overload hands the decoded pixels over instead of copying them.
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}
