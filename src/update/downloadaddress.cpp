#include "update/downloadaddress.h"

#include "app/config.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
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

namespace {

/** Whether Windows takes \a name for a device (CON, COM1, "nul.txt", "Aux .exe" ...). */
bool isDeviceName(const QString &name)
{
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot counts, without its trailing blanks: "nul.tar.gz" is
    // tested as "nul", while "console.txt" gives "console" and passes.
    const QString stem = name.section(QLatin1Char('.'), 0, 0);
    qsizetype end = stem.size();
    while (end > 0 && stem.at(end - 1) == QLatin1Char(' '))
        --end;
    return device.match(stem.left(end)).hasMatch();
}

} // namespace

QString DownloadAddress::savedFileName(const QUrl &url, const QString &version)
{
    // Decoding comes before the replacement, so that an encoded character is caught too:
    // "a%3Ab.dmg" becomes "a:b.dmg" and then "a_b.dmg".
    QString name = url.fileName(QUrl::FullyDecoded);
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c))
            c = QLatin1Char('_');
    }
    // Windows drops trailing dots and blanks, which would change the name, and "." and ".."
    // end up empty that way too.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty())
        return fallbackFileName(version);
    // Tested last, on the trimmed name, because trimming can lay a device name bare: "CON." turns
    // into "CON" and is saved as "_CON".
    if (isDeviceName(name))
        name.prepend(QLatin1Char('_'));
    return name;
}

QString DownloadAddress::freeFilePath(const QString &path)
{
    const QFileInfo target(path);
    // A dangling link counts as taken: writing through it would land somewhere else.
    if (!target.exists() && !target.isSymLink())
        return path;
    // Just the last suffix is split off, so the number lands before it: "a.tar.gz" is followed by
    // "a.tar (1).gz", then "a.tar (2).gz".
    const QString suffix =
            target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    const QString stem = target.path() + QLatin1Char('/') + target.completeBaseName();
    for (int n = 1;; ++n) {
        const QFileInfo candidate(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (!candidate.exists() && !candidate.isSymLink())
            return candidate.filePath();
    }
}

QString DownloadAddress::downloadFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A fresh account has no download folder until something is saved there.
    if (!downloads.isEmpty() && QDir().mkpath(downloads))
        return downloads;
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}
