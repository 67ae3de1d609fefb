#pragma once

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

/** The light grey around the bubbles of makeChatImage(). */
inline const QRgb chatBackground = qRgb(237, 237, 237);

/**
 * A long chat log: speech bubbles with rounded, anti-aliased corners on a light grey
 * background, white ones on the left and green ones on the right, each beside a flat
 * avatar and holding lines of dark glyph-like blotches. The same seed gives the same picture.
 */
inline QImage makeChatImage(int width, int height, quint32 seed = 1)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(chatBackground);
    QRandomGenerator random(seed);
    QPainter painter(&image);
    const int avatar = width / 12;
    const int lineHeight = 44;
    for (int top = 30; top < height - 30;) {
        const int lines = 1 + int(random.bounded(5));
        const int bubbleHeight = lines * lineHeight + 24;
        if (top + bubbleHeight > height - 30)
            break;
        const bool mine = random.bounded(2) == 0;
        const int bubbleWidth = width / 3 + int(random.bounded(width / 3));
        const int avatarX = mine ? width - 20 - avatar : 20;
        const int bubbleX = mine ? avatarX - 16 - bubbleWidth : avatarX + avatar + 16;
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(avatarX, top, avatar, avatar,
                         QColor::fromHsv(int(random.bounded(360)), 120, 200));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mine ? QColor(149, 236, 105) : QColor(Qt::white));
        painter.drawRoundedRect(QRectF(bubbleX, top, bubbleWidth, bubbleHeight), 12, 12);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int line = 0; line < lines; ++line) {
            const int y = top + 12 + line * lineHeight + 10;
            for (int x = bubbleX + 20; x + 24 < bubbleX + bubbleWidth - 20;) {
                const int glyph = 8 + int(random.bounded(14));
                if (random.bounded(6) != 0)
                    painter.fillRect(x, y, glyph, 24, QColor(25, 25, 25));
                x += glyph + 3;
            }
        }
        top += bubbleHeight + 30 + int(random.bounded(20));
    }
    return image;
}
