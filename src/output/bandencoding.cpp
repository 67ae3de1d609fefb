#include "output/bandencoding.h"

#include "document/imageregion.h"
#include "output/pdfbandprinter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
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

// A photographic band up to this many pixels is also compressed losslessly, and the smaller
// of the two is kept: a small page of noise can be several times smaller lossless, and
// trying costs little at that size.
const qint64 smallBandPixels = qint64(1) << 18;

// Qt's PDF writer stores photographs as JPEG of this quality.
const int jpegQuality = 94;
// Rows turned into samples and compressed at a time, and the compressed bytes taken out of
// zlib at a time: every core encodes a band at once, so what each encoder holds beside
// zlib's own state counts many times over.
const int rowsPerChunk = 8;
const size_t compressedChunkBytes = 64 * 1024;

// \a band as it looks on the sheet's white. Paper and a PDF show it that way too, and an
// opaque band also meets its neighbour without the seam that two soft-masked images leave
// where a PDF viewer paints the row they share twice.
QImage onWhite(const QImage &band)
{
    if (!band.hasAlphaChannel())
        return band;
    QImage paper(band.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, band);
    return paper;
}

bool isPrinterOrPdf(const QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
}

// The red, green and blue samples of \a rows rows from \a top, as a PDF image holds them.
uInt samplesOf(const QImage &band, int top, int rows, uchar *samples)
{
    const int width = band.width();
    uchar *sample = samples;
    for (int y = top; y < top + rows; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(band.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            *sample++ = uchar(qRed(line[x]));
            *sample++ = uchar(qGreen(line[x]));
            *sample++ = uchar(qBlue(line[x]));
        }
    }
    return uInt(sample - samples);
}

// Every sample of every pixel, row after row, Flate-compressed as Qt's PDF writer compresses
// them. The samples are made and compressed a few rows at a time, and the compressed bytes
// leave in whole chunks, which the band store takes without gathering them again.
bool writeDeflatedSamples(const QImage &band, QIODevice *output)
{
    z_stream stream {};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    std::vector<uchar> samples(size_t(band.width()) * 3 * size_t(rowsPerChunk));
    std::vector<uchar> chunk(compressedChunkBytes);
    stream.next_out = chunk.data();
    stream.avail_out = uInt(chunk.size());
    int result = Z_OK;
    for (int top = 0; top < band.height() && result == Z_OK; top += rowsPerChunk) {
        const int rows = std::min(rowsPerChunk, band.height() - top);
        const int flush = top + rows >= band.height() ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = samples.data();
        stream.avail_in = samplesOf(band, top, rows, samples.data());
        do {
            result = deflate(&stream, flush);
            const qint64 size = qint64(chunk.size() - stream.avail_out);
            if (stream.avail_out == 0 || result == Z_STREAM_END) {
                if (output->write(reinterpret_cast<const char *>(chunk.data()), size) != size)
                    result = Z_ERRNO;
                stream.next_out = chunk.data();
                stream.avail_out = uInt(chunk.size());
            }
        } while (result == Z_OK && (stream.avail_in > 0 || flush == Z_FINISH));
    }
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

bool writeJpeg(const QImage &band, QIODevice *output)
{
    QImageWriter writer(output, "jpeg");
    writer.setQuality(jpegQuality);
    return writer.write(band);
}

// Both encodings of a small band in memory, and the smaller one written.
BandEncoding::Stored writeSmaller(const QImage &band, QIODevice *output)
{
    QByteArray jpeg;
    QBuffer jpegBuffer(&jpeg);
    jpegBuffer.open(QIODevice::WriteOnly);
    QByteArray lossless;
    QBuffer losslessBuffer(&lossless);
    losslessBuffer.open(QIODevice::WriteOnly);
    const bool hasJpeg = writeJpeg(band, &jpegBuffer);
    const bool hasLossless = writeDeflatedSamples(band, &losslessBuffer);
    if (!hasJpeg && !hasLossless)
        return BandEncoding::Stored::Failed;
    const bool useLossless = hasLossless && (!hasJpeg || lossless.size() < jpeg.size());
    const QByteArray &data = useLossless ? lossless : jpeg;
    if (output->write(data) != data.size())
        return BandEncoding::Stored::Failed;
    return useLossless ? BandEncoding::Stored::Lossless : BandEncoding::Stored::Jpeg;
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

void BandEncoding::drawBand(QPainter *painter, const QRectF &target, const QImage &image,
                            const QRect &source, PdfBandPrinter *printer, qint64 stripLimit)
{
    if (!isPrinterOrPdf(painter)) {
        painter->drawImage(target, image, source);
        return;
    }
    const bool flat = isFlatColoured(ImageRegion::shared(image, source));
    const bool wasLossless = painter->testRenderHint(QPainter::LosslessImageRendering);
    painter->setRenderHint(QPainter::LosslessImageRendering, flat);
    const int rowsPerStrip =
            int(qBound(qint64(1), stripLimit / source.width(), qint64(source.height())));
    const double scale = target.height() / source.height();
    for (int row = 0; row < source.height(); row += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, source.height() - row);
        // Each strip's edges come from the same formula, so consecutive strips share them.
        const double top = target.y() + row * scale;
        const double bottom =
                row + rows == source.height() ? target.bottom() : target.y() + (row + rows) * scale;
        const QRectF stripTarget(target.x(), top, target.width(), bottom - top);
        const QRect strip(source.x(), source.y() + row, source.width(), rows);
        if (printer && printer->deferBand(painter, stripTarget, image, strip, flat))
            continue;
        if (image.hasAlphaChannel())
            painter->drawImage(stripTarget, onWhite(ImageRegion::shared(image, strip)));
        else
            painter->drawImage(stripTarget, image, strip);
    }
    painter->setRenderHint(QPainter::LosslessImageRendering, wasLossless);
}

bool BandEncoding::canEncode(const QImage &band)
{
    // Other formats reach Qt's writer converted; a band with alpha is written on white.
    const QImage::Format format = band.format();
    return !band.isNull()
            && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                || format == QImage::Format_ARGB32_Premultiplied);
}

BandEncoding::Stored BandEncoding::encode(const QImage &image, bool flat, QIODevice *output)
{
    // A copy on white only for a band with alpha, made on the encoding thread.
    const QImage band = onWhite(image);
    if (flat)
        return writeDeflatedSamples(band, output) ? Stored::Lossless : Stored::Failed;
    if (qint64(band.width()) * band.height() <= smallBandPixels)
        return writeSmaller(band, output);
    return writeJpeg(band, output) ? Stored::Jpeg : Stored::Failed;
}
