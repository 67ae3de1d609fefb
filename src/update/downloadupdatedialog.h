#pragma once

#include "update/installerdigests.h"
#include "update/transferrate.h"
#include "update/versioninfo.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

/**
 * The modal download dialog: offers a version, follows the installer transfer that its owner
 * runs, verifies the saved file by its SHA-256 and MD5 and offers to install it or open its
 * folder.
 *
 * The owner starts a transfer on requestStartDownload() and reports its progress, the saved
 * file or an error through the three onDownload slots.
 */
class DownloadUpdateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DownloadUpdateDialog(const VersionInfo &info, QWidget *parent = nullptr);
    ~DownloadUpdateDialog() override;

    /** "1023 B", "1.5 KB", "1024.0 MB", "1.0 GB"; negative counts in bytes. */
    static QString formatFileSize(qint64 bytes);
    /** A transfer rate in bytes per second, as formatFileSize followed by "/s". */
    static QString formatSpeed(qint64 bytesPerSecond);
    /** The checksum as the offer shows it: long ones by their first and last 8 characters. */
    static QString checksumDisplayText(const QString &checksum);
    /** The change log as the offer shows it, cut to 300 characters and lines of 50. */
    static QString changeLogText(const QString &updateLog);
    /**
     * Whether the MD5 \a md5 (lower-case hexadecimal) is the expected one \a expected
     * (hexadecimal, any letter case, nothing trimmed). An empty \a expected proves nothing
     * and never verifies.
     */
    static bool verifyChecksum(const QString &md5, const QString &expected);

signals:
    void requestStartDownload();
    void requestPauseDownload();

private slots:
    void onUpdateClicked();
    void onLaterClicked();
    void onSkipClicked();
    void onCloseClicked();

public slots:
    /** \a progress in percent; \a total is -1 when the size is not reported. */
    void onDownloadProgress(int progress, qlonglong received, qlonglong total);
    /** The installer is saved at \a filePath, or was removed for failing its check when
        \a filePath is empty; \a digests are the checksums of the bytes received. */
    void onDownloadFinished(const QString &filePath, const InstallerDigests &digests);
    void onDownloadError(const QString &error);

private slots:
    void updateProgressDisplay();
    void openDownloadFolder();
    void setDownloadFileSize(qlonglong bytes);

private:
    void setupUi();
    void applyStyleSheet();
    void enterDownloadingState();
    void showDownloadResult();
    void showChecksumResult();
    void showDownloadError(const QString &error);
    void sampleSpeed();
    void takeSpeedSample(qint64 minimumIntervalMs);
    void setHighlighted(QPushButton *button, bool highlighted);
    void stopTimers();

    QLabel *titleLabel = nullptr;
    QLabel *availableLabel = nullptr;
    QLabel *notesLabel = nullptr;
    QLabel *notesTitleLabel = nullptr;
    QScrollArea *notesArea = nullptr;
    QLabel *fileSizeLabel = nullptr;
    QLabel *md5Label = nullptr;
    QLabel *statusLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *speedLabel = nullptr;
    QLabel *fileLocationLabel = nullptr;
    QPushButton *updateNowButton = nullptr;
    QPushButton *remindLaterButton = nullptr;
    QPushButton *skipVersionButton = nullptr;
    QPushButton *openFolderButton = nullptr;
    QPushButton *closeButton = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QHBoxLayout *buttonLayout = nullptr;
    QHBoxLayout *progressLayout = nullptr;
    QHBoxLayout *statusLayout = nullptr;

    VersionInfo info;
    bool isDownloading = false;
    bool downloadFinished = false;
    bool checksumVerified = false;
    InstallerDigests::Verdict checksumVerdict = InstallerDigests::Verdict::NothingToCheck;
    QString downloadedFilePath;
    QTimer *progressTimer = nullptr;
    QTimer *speedTimer = nullptr;
    /** When the speed was last shown, in milliseconds since the epoch; 0 means never. */
    qint64 lastSampleTime = 0;
    TransferRate speedMeter;

    friend class tst_DownloadUpdateDialog;
    friend class tst_UpdateFlow;
};
