#include "output/bandencoding.h"

#include "output/pdfbandprinter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Rows looked at per band: enough to judge a page, few enough to cost nothing beside
// encoding it.
const int sampledRows = 64;

// Text and chat screenshots repeat the left neighbour for most pixels (background, bubble
// fills, the inside of glyphs) and lose little between anti-aliased edges; in a photograph
// or a noisy drawing almost no pixel does. Flate is the smaller of the two encodings well
// above this share, JPEG well below it.
const double flatShare = 0.5;

// Qt's PDF writer stores photographs as JPEG of this quality.
const int jpegQuality = 94;
// libdeflate's level 6 is smaller than zlib's default level, which Qt uses, and about twice
// as fast.
const int deflateLevel = 6;

bool isPrinterOrPdf(const QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
}

struct FreeCompressor
{
    void operator()(libdeflate_compressor *compressor) const
    {
        libdeflate_free_compressor(compressor);
    }
};

// The red, green and blue samples of every pixel, row after row, as a PDF image holds them.
std::vector<uchar> rgbSamples(const QImage &band)
{
    std::vector<uchar> samples(size_t(band.width()) * size_t(band.height()) * 3);
    uchar *out = samples.data();
    for (int y = 0; y < band.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(band.constScanLine(y));
        for (int x = 0; x < band.width(); ++x) {
            *out++ = uchar(qRed(line[x]));
            *out++ = uchar(qGreen(line[x]));
            *out++ = uchar(qBlue(line[x]));
        }
    }
    return samples;
}

QByteArray deflated(const std::vector<uchar> &samples)
{
    const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
            libdeflate_alloc_compressor(deflateLevel));
    if (!compressor)
        return QByteArray();
    QByteArray out(qsizetype(libdeflate_zlib_compress_bound(compressor.get(), samples.size())),
                   Qt::Uninitialized);
    const size_t size = libdeflate_zlib_compress(compressor.get(), samples.data(), samples.size(),
                                                 out.data(), size_t(out.size()));
    out.resize(qsizetype(size));
    out.squeeze();
    return out;
}

QByteArray jpegOf(const QImage &band)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    return writer.write(band) ? data : QByteArray();
}

} // namespace

bool BandEncoding::isFlatColoured(const QImage &band)
{
    const int bytesPerPixel = band.depth() / 8;
    if (band.isNull() || band.width() < 2)
        return true;
    // Pixels of less than a byte are bitmaps, flat by nature.
    if (bytesPerPixel == 0)
        return true;
    const int rows = std::min(band.height(), sampledRows);
    qint64 repeats = 0;
    for (int i = 0; i < rows; ++i) {
        const uchar *line = band.constScanLine(int(qint64(i) * band.height() / rows));
        for (int x = 1; x < band.width(); ++x) {
            const uchar *pixel = line + x * bytesPerPixel;
            repeats += std::memcmp(pixel, pixel - bytesPerPixel, size_t(bytesPerPixel)) == 0;
        }
    }
    return repeats >= flatShare * rows * (band.width() - 1);
}

void BandEncoding::drawBand(QPainter *painter, const QRectF &target, const QPixmap &image,
                            const QRect &rows)
{
    const QRectF source(0, 0, rows.width(), rows.height());
    auto *printer = dynamic_cast<PdfBandPrinter *>(painter->device());
    if (printer && printer->deferBand(painter, target, image.toImage(), rows))
        return;
    // Only the band is copied; a band reaching past the image is cut at its edge, and
    // drawPixmap() then leaves the missing part of the target empty.
    const QPixmap band = image.copy(rows);
    if (!isPrinterOrPdf(painter)) {
        painter->drawPixmap(target, band, source);
        return;
    }
    const bool wasLossless = painter->testRenderHint(QPainter::LosslessImageRendering);
    painter->setRenderHint(QPainter::LosslessImageRendering, isFlatColoured(band.toImage()));
    painter->drawPixmap(target, band, source);
    painter->setRenderHint(QPainter::LosslessImageRendering, wasLossless);
}

bool BandEncoding::canEncode(const QImage &band)
{
    // Other formats reach Qt's writer converted, or with an alpha mask beside them.
    return band.format() == QImage::Format_RGB32 && !band.isNull();
}

BandEncoding::Stream BandEncoding::encode(const QImage &band)
{
    Stream stream;
    stream.jpeg = !isFlatColoured(band);
    stream.data = stream.jpeg ? jpegOf(band) : deflated(rgbSamples(band));
    return stream;
}
