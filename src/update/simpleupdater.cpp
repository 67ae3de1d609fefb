#include "update/simpleupdater.h"

#include "app/buildconfig.h"
#include "update/downloadupdatedialog.h"
#include "update/releasetext.h"
#include "update/updatedialog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QVersionNumber>
#include <QtDebug>

#include <algorithm>
#include <utility>

namespace {

const QString skippedVersionKey = QStringLiteral("updater/skippedVersion");

/** The platform object of \a release for this platform, or an empty object. */
QJsonObject platformEntry(const QJsonObject &release)
{
    const QString platformName = SimpleUpdater::platformName();
    if (platformName.isEmpty())
        return {};
    const QJsonArray platforms = release.value(QLatin1String("platforms")).toArray();
    for (const QJsonValue &platform : platforms) {
        const QJsonObject entry = platform.toObject();
        if (entry.value(QLatin1String("name")).toString() == platformName)
            return entry;
    }
    return {};
}

} // namespace

SimpleUpdater::SimpleUpdater(QObject *parent)
    : QObject(parent)
    , networkManager(new QNetworkAccessManager(this))
{
}

SimpleUpdater::~SimpleUpdater()
{
    abandonPendingCheck();
}

void SimpleUpdater::setUpdateUrl(const QString &url)
{
    updateUrl = url;
}

void SimpleUpdater::setTransferTimeout(int ms)
{
    transferTimeoutMs = ms;
}

void SimpleUpdater::checkForUpdatesSilently()
{
    if (updateUrl.isEmpty()) {
        qWarning("Update URL is not set");
        return;
    }
    abandonPendingCheck();

    QNetworkRequest request(QUrl(updateUrl, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Pagivo/%1").arg(QLatin1String(appVersion)));
    request.setRawHeader("Accept", "application/json");
    // A server that accepts and then says nothing must not keep the check pending forever.
    request.setTransferTimeout(transferTimeoutMs);
    manifestBody.clear();
    currentReply = networkManager->get(request);
    connect(currentReply, &QNetworkReply::readyRead, this, &SimpleUpdater::onManifestData);
    connect(currentReply, &QNetworkReply::finished, this, &SimpleUpdater::onUpdateCheckFinished);
    connect(currentReply, &QNetworkReply::downloadProgress, this,
            &SimpleUpdater::onDownloadProgress);
}

void SimpleUpdater::abandonPendingCheck()
{
    QNetworkReply *reply = std::exchange(currentReply, nullptr);
    if (!reply)
        return;
    // Aborting emits finished() at once; the abandoned reply must not be taken for the
    // current one.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    manifestBody.clear();
}

void SimpleUpdater::onManifestData()
{
    // Read as it arrives, so that an endless answer is cut off at the limit instead of
    // filling memory; an oversized manifest counts as no update at all.
    manifestBody += currentReply->readAll();
    if (manifestBody.size() > maximumManifestSize)
        abandonPendingCheck();
}

void SimpleUpdater::onUpdateCheckFinished()
{
    if (!currentReply)
        return;
    QNetworkReply *reply = std::exchange(currentReply, nullptr);
    reply->deleteLater();
    QByteArray body = std::exchange(manifestBody, {});
    // A failed reply is closed, and reading it would only earn a warning.
    if (reply->error() != QNetworkReply::NoError)
        return;
    body += reply->readAll();
    if (!parseReleaseManifest(body))
        return;
    const bool newer = isNewerVersion(latestRelease.version, QString::fromLatin1(appVersion));
    reportRelease(newer);
    if (!newer || isSkipped(latestRelease.version))
        return;

    auto *dialog = new UpdateDialog(latestRelease);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The notice has no parent; without this it would keep the program running after the
    // main window has closed.
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->show();
}

QString SimpleUpdater::platformName()
{
    // A package is made for one system: a Windows installer is of no use on Linux, nor a
    // Linux package on Windows.
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QString();
#endif
}

void SimpleUpdater::reportRelease(bool newer)
{
    const QString size = latestRelease.fileSize > 0
            ? DownloadUpdateDialog::formatFileSize(latestRelease.fileSize)
            : QString();
    emit installerSizeReceived(std::max<qint64>(0, latestRelease.fileSize));
    emit installerSha256Received(latestRelease.sha256);
    emit versionInfoReceived(latestRelease.version, newer, latestRelease.downloadUrl,
                             ReleaseText::plainText(latestRelease.description), latestRelease.md5,
                             size);
}

void SimpleUpdater::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    Q_UNUSED(bytesReceived);
    Q_UNUSED(bytesTotal);
}

bool SimpleUpdater::isSkipped(const QString &version)
{
    return QSettings().value(skippedVersionKey).toString() == version;
}

bool SimpleUpdater::isNewerVersion(const QString &releaseVersion, const QString &runningVersion)
{
    return QVersionNumber::compare(QVersionNumber::fromString(releaseVersion),
                                   QVersionNumber::fromString(runningVersion))
            > 0;
}

bool SimpleUpdater::parseReleaseManifest(const QByteArray &manifest)
{
    const std::optional<ReleaseInfo> release = readRelease(manifest);
    if (!release)
        return false;
    latestRelease = *release;
    return true;
}

std::optional<ReleaseInfo> SimpleUpdater::readRelease(const QByteArray &manifest)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(manifest, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::nullopt;
    const QJsonArray releases = document.object().value(QLatin1String("releases")).toArray();

    // The manifest lists its newest release first, so the first match is the one on offer.
    for (const QJsonValue &value : releases) {
        const QJsonObject release = value.toObject();
        const QJsonObject platform = platformEntry(release);
        if (platform.isEmpty())
            continue;
        ReleaseInfo info;
        info.version = release.value(QLatin1String("version")).toString();
        info.title = release.value(QLatin1String("title")).toString();
        info.description = release.value(QLatin1String("description")).toString();
        info.releaseDate = release.value(QLatin1String("releaseDate")).toString();
        info.isForced = release.value(QLatin1String("isForced")).toBool(false);
        info.platform = platformName();
        info.downloadUrl = platform.value(QLatin1String("downloadUrl")).toString();
        info.fileSize = platform.value(QLatin1String("fileSize")).toVariant().toLongLong();
        info.md5 = platform.value(QLatin1String("md5")).toString();
        info.sha256 = platform.value(QLatin1String("sha256")).toString();
        // Cut before anything else sees them: a field of a megabyte stalls every widget.
        return ReleaseText::capped(info);
    }
    return std::nullopt;
}
