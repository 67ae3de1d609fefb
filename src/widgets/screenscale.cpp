/*
 * Reads the primary screen's scales and sizes pixmaps by them.
 */
#include "widgets/screenscale.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSize>

#include <cmath>

std::optional<double> ScreenScale::primary()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // 96 DPI counts as scale 1, so 120 DPI gives 1.25.
    return screen->logicalDotsPerInchX() / 96.0;
}

qreal ScreenScale::devicePixelRatio()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QPixmap ScreenScale::transparentPixmap(const QSize &logicalSize)
{
    // At ratio 1.5 a width of 33 becomes 49.5 and is rounded up to 50.
    const qreal ratio = devicePixelRatio();
    // Rounded up, so that the logical size never comes out a pixel short at 150 %.
    QPixmap pixmap(static_cast<int>(std::ceil(logicalSize.width() * ratio)),
                   static_cast<int>(std::ceil(logicalSize.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}
