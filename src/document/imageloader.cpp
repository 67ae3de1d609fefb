#include "document/imageloader.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>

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
