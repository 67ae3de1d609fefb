#pragma once

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>

/**
 * A white page of text-like lines: dark glyph-sized blotches of varying shape with
 * anti-aliased edges, white gaps between words and between lines, and white margins, like a
 * long screenshot of a chat or an article. The same seed gives the same picture.
 */
inline QImage makeTextImage(int width, int height, quint32 seed = 1)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QRandomGenerator random(seed);
    const int margin = width / 20;
    const int lineHeight = 40;
    const int glyphHeight = 22;
    for (int top = margin; top + lineHeight < height - margin; top += lineHeight) {
        const int ink = int(random.bounded(80));
        for (int x = margin; x + 16 < width - margin;) {
            const int glyph = 6 + int(random.bounded(10));
            const bool wordGap = random.bounded(6) == 0;
            for (int y = top; y < top + glyphHeight && !wordGap; ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                // Each row of a glyph covers a different stretch, edges anti-aliased.
                const int from = x + int(random.bounded(glyph / 2));
                const int to = from + 1 + int(random.bounded(glyph - (from - x)));
                for (int gx = from; gx < to; ++gx) {
                    const int edge = (gx == from || gx == to - 1) ? int(random.bounded(175)) : 0;
                    const int level = std::min(255, ink + edge);
                    line[gx] = qRgb(level, level, level + (255 - level) / 4);
                }
            }
            x += glyph + 1 + int(random.bounded(3));
        }
    }
    return image;
}
