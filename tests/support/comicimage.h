#pragma once

#include <QImage>

#include <algorithm>

/**
 * A long comic strip: panels of noisy, shaded colour, like scanned or painted art, between
 * white gutters and white side margins. The same seed gives the same picture.
 */
inline QImage makeComicImage(int width, int height, quint32 seed = 1)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A small generator of our own: the strip has tens of millions of noisy pixels.
    quint32 state = seed * 2654435761u + 1;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const int margin = width / 25;
    for (int top = 60; top < height - 60;) {
        const int panel = std::min(500 + int(next() % 700), height - 60 - top);
        const int red = 60 + int(next() % 150);
        const int green = 60 + int(next() % 150);
        const int blue = 60 + int(next() % 150);
        for (int y = top; y < top + panel; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const int shade = (y - top) * 40 / panel;
            for (int x = margin; x < width - margin; ++x) {
                const quint32 noise = next();
                const int light = shade + x * 30 / width;
                line[x] = qRgb(std::clamp(red + light + int(noise & 31) - 16, 0, 255),
                               std::clamp(green + light + int((noise >> 8) & 31) - 16, 0, 255),
                               std::clamp(blue + light + int((noise >> 16) & 31) - 16, 0, 255));
            }
        }
        top += panel + 40 + int(next() % 40);
    }
    return image;
}
