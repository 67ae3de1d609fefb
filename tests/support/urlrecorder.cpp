/*
 * Registers openUrl by its slot name for each scheme and unregisters the same schemes at the end,
 * so no handler outlives its receiver.
 */
#include "support/urlrecorder.h"

#include <QDesktopServices>

UrlRecorder::UrlRecorder(const QStringList &schemes, QObject *parent)
    : QObject(parent)
    , schemes(schemes)
{
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

UrlRecorder::~UrlRecorder()
{
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlRecorder::openUrl(const QUrl &url)
{
    urls.append(url);
}
