#include "output/bandencoding.h"

#include "document/imageregion.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

#include <algorithm>
#include <cstring>

namespace {

// Rows looked at per band: enough to judge a page, few enough to cost nothing beside
// encoding it.
const int sampledRows = 64;

// Text and chat screenshots repeat the left neighbour for most pixels (background, bubble
// fills, the inside of glyphs) and lose little between anti-aliased edges; in a photograph
// or a noisy drawing almost no pixel does. Flate is the smaller of the two encodings well
// above this share, JPEG well below it.
const double flatShare = 0.5;

bool isPrinterOrPdf(const QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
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
                            const QRect &source, qint64 stripLimit)
{
    if (!isPrinterOrPdf(painter)) {
        painter->drawPixmap(target, image, source);
        return;
    }
    const bool wasLossless = painter->testRenderHint(QPainter::LosslessImageRendering);
    painter->setRenderHint(QPainter::LosslessImageRendering,
                           isFlatColoured(ImageRegion::shared(image.toImage(), source)));
    const int rowsPerStrip =
            int(qBound(qint64(1), stripLimit / source.width(), qint64(source.height())));
    const double scale = target.height() / source.height();
    for (int row = 0; row < source.height(); row += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, source.height() - row);
        // Each strip's edges come from the same formula, so consecutive strips share them.
        const double top = target.y() + row * scale;
        const double bottom =
                row + rows == source.height() ? target.bottom() : target.y() + (row + rows) * scale;
        painter->drawPixmap(QRectF(target.x(), top, target.width(), bottom - top), image,
                            QRect(source.x(), source.y() + row, source.width(), rows));
    }
    painter->setRenderHint(QPainter::LosslessImageRendering, wasLossless);
}
