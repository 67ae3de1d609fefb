#pragma once

#include "update/releaseinfo.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

/**
 * The silent start-up check: fetches the release manifest, takes its first release for this
 * platform, hands it on through versionInfoReceived() and, when that release is newer than
 * the running version and was not skipped, opens the update notice. It never reports a
 * failure to the user.
 */
class SimpleUpdater : public QObject
{
    Q_OBJECT

public:
    explicit SimpleUpdater(QObject *parent = nullptr);
    ~SimpleUpdater() override;

    /** The address of the release manifest; not validated. */
    void setUpdateUrl(const QString &url);

    /** A check gives up after \a ms without data (30 s unless set). */
    void setTransferTimeout(int ms);

    /** Manifests are a few kilobytes; a longer answer is abandoned unread. */
    static constexpr qint64 maximumManifestSize = 1024 * 1024;

    /**
     * Fetches the manifest in the background. A check still pending is abandoned without
     * being reported, so only the last check can open a notice.
     */
    void checkForUpdatesSilently();

    /** Whether \a releaseVersion is greater than \a runningVersion; a suffix such as
        "-beta" is ignored, and an empty or unparsable version is never newer. */
    static bool isNewerVersion(const QString &releaseVersion, const QString &runningVersion);

    /**
     * Takes the first release of \a manifest that has an entry for this platform into
     * latestRelease. Returns false, keeping latestRelease as it was, for a body that is not
     * JSON, has no releases or has no release for this platform.
     */
    bool parseReleaseManifest(const QByteArray &manifest);

    /**
     * The first release of \a manifest that has an entry for this platform, its text fields
     * capped as ReleaseText::capped() does; none for a body that is not JSON, has no releases
     * or has no release for this platform. Reads nothing but \a manifest.
     */
    static std::optional<ReleaseInfo> readRelease(const QByteArray &manifest);

    /** The platform entry this build looks for: "linux" on Linux, "windows" on Windows;
        empty on any other system, where no release is ever offered. */
    static QString platformName();

signals:
    /** The installer size in bytes of the release a check read, 0 when the manifest gives
        none; sent just before versionInfoReceived(). */
    void installerSizeReceived(qint64 bytes);
    /** The installer's expected SHA-256 (hexadecimal) of the release a check read, empty
        when the manifest gives none; sent just before versionInfoReceived(). */
    void installerSha256Received(const QString &sha256);
    /**
     * The release a check read, newer or not: its version, whether it is newer than the
     * running version, the installer address, the change log as plain text, the installer's
     * expected MD5 and its size as display text (each empty when the manifest gives none).
     * Skipped versions are reported too; only the notice keeps quiet about them.
     */
    void versionInfoReceived(const QString &latestVersion, bool hasUpdate, const QString &updateUrl,
                             const QString &updateLog, const QString &checksumMD5,
                             const QString &updateSize);

private slots:
    void onUpdateCheckFinished();
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    void abandonPendingCheck();
    void onManifestData();
    void reportRelease(bool newer);
    static bool isSkipped(const QString &version);

    QNetworkAccessManager *networkManager = nullptr;
    QNetworkReply *currentReply = nullptr;
    QString updateUrl;
    ReleaseInfo latestRelease;
    /** What the pending check has read so far. */
    QByteArray manifestBody;
    int transferTimeoutMs = 30000;

    friend class tst_SimpleUpdater;
};
