#include "update/downloadaddress.h"

#include "app/config.h"

#include <QUrl>

bool DownloadAddress::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString DownloadAddress::configuredReleaseHost()
{
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("updatehost"), stored);
    return releaseHostSetting(stored);
}

QString DownloadAddress::fallbackUrl(const QString &releaseHost, const QString &version)
{
    return releaseHost + QStringLiteral("/updates/pagivo/Pagivo_v%1_macOS.dmg").arg(version);
}

QString DownloadAddress::fallbackFileName(const QString &version)
{
    return QStringLiteral("Pagivo_v%1_macOS.dmg").arg(version);
}

QString DownloadAddress::savedFileName(const QUrl &url, const QString &version)
{
    QString name = url.fileName(QUrl::FullyDecoded);
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c))
            c = QLatin1Char('_');
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return fallbackFileName(version);
    return name;
}
