#include "document/imageloader.h"

#include "document/exiforientation.h"
#include "document/imagefilescan.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

const int unknownSizeLimitMb = 1024;
const int minimumLimitMb = 256;
const int headroomMb = 32;
const quint64 bytesPerMb = 1024 * 1024;
// Linux gives up after 40 links in a row; a longer chain counts as a loop here too.
const int largestLinkChain = 40;
// Where an ICC profile's header names the colour space of the data it describes.
const int iccColourSpaceOffset = 16;
// PNG writers spell sRGB also as gamma 1 / 2.2 with sRGB's primaries (gAMA and cHRM, which
// the PNG standard asks an sRGB file to carry for older readers): such a file is sRGB.
const float srgbLikeGamma = 2.2f;
// Levels of a channel that a colour may move by and still count as unchanged: rounding the
// primaries to the five digits a PNG file holds them in moves a few colours by one.
const int unchangedLevels = 1;
// Values per channel of the grid of colours that tells whether a conversion moves any.
const int probeSteps = 6;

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

// Whether converting from \a from to \a to moves no colour by more than unchangedLevels,
// judged on a grid of colours that spans every channel.
bool keepsColours(const QColorSpace &from, const QColorSpace &to)
{
    const QColorTransform transform = from.transformationToColorSpace(to);
    const int step = 255 / (probeSteps - 1);
    const auto moved = [](int a, int b) { return std::abs(a - b) > unchangedLevels; };
    for (int r = 0; r < probeSteps; ++r) {
        for (int g = 0; g < probeSteps; ++g) {
            for (int b = 0; b < probeSteps; ++b) {
                const QRgb colour = qRgb(r * step, g * step, b * step);
                const QRgb mapped = transform.map(colour);
                if (moved(qRed(mapped), qRed(colour)) || moved(qGreen(mapped), qGreen(colour))
                    || moved(qBlue(mapped), qBlue(colour)))
                    return false;
            }
        }
    }
    return true;
}

// sRGB by name, by another profile's spelling of it, or by PNG's older one.
bool isSrgb(const QColorSpace &colourSpace)
{
    const QColorSpace srgb(QColorSpace::SRgb);
    return colourSpace == srgb || keepsColours(colourSpace, srgb)
            || keepsColours(colourSpace, QColorSpace(QColorSpace::Primaries::SRgb, srgbLikeGamma));
}

// Whether \a colourSpace came from an ICC profile for grey images, which says nothing of the
// colours of a colour image.
bool isGreyProfile(const QColorSpace &colourSpace)
{
    const QByteArray profile = colourSpace.iccProfile();
    return profile.size() > iccColourSpaceOffset + 4
            && profile.mid(iccColourSpaceOffset, 4) == QByteArrayLiteral("GRAY");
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

QImage ImageLoader::inSrgb(QImage image)
{
    const QColorSpace colourSpace = image.colorSpace();
    if (!colourSpace.isValid() || isSrgb(colourSpace))
        return image;
    if (isGreyProfile(colourSpace) && !image.isGrayscale())
        return image;
    // In place: the decoded pixels are not shared, so no second copy of a tall image is made,
    // and a grey or palette image is converted in its own format.
    image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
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
    return QPixmap::fromImage(toTrueColour(inSrgb(std::move(image))), Qt::NoFormatConversion);
}
