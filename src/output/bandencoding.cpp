#include "output/bandencoding.h"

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

void BandEncoding::drawBand(QPainter *painter, const QRectF &target, const QPixmap &band,
                            const QRectF &source)
{
    if (!isPrinterOrPdf(painter)) {
        painter->drawPixmap(target, band, source);
        return;
    }
    const bool wasLossless = painter->testRenderHint(QPainter::LosslessImageRendering);
    painter->setRenderHint(QPainter::LosslessImageRendering, isFlatColoured(band.toImage()));
    painter->drawPixmap(target, band, source);
    painter->setRenderHint(QPainter::LosslessImageRendering, wasLossless);
}
