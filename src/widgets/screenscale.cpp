#include "widgets/screenscale.h"

#include <QGuiApplication>
#include <QScreen>

std::optional<double> ScreenScale::primary()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->logicalDotsPerInchX() / 96.0;
}
