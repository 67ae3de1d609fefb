#pragma once

#include "update/releaseinfo.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

/**
 * The silent start-up check: fetches the release manifest, takes its first release for this
 * platform and, when that release is newer than the running version and was not skipped,
 * opens the update notice. It never reports anything else to the user.
 */
class SimpleUpdater : public QObject
{
    Q_OBJECT

public:
    explicit SimpleUpdater(QObject *parent = nullptr);
    ~SimpleUpdater() override;

    /** The address of the release manifest; not validated. */
    void setUpdateUrl(const QString &url);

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

private slots:
    void onUpdateCheckFinished();
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    void abandonPendingCheck();
    static bool isSkipped(const QString &version);

    QNetworkAccessManager *networkManager = nullptr;
    QNetworkReply *currentReply = nullptr;
    QString updateUrl;
    ReleaseInfo latestRelease;

    friend class tst_SimpleUpdater;
};
