#pragma once

#include "update/installerdigests.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QSaveFile;

/**
 * One installer transfer: the bytes go into a QSaveFile, a temporary file beside the target,
 * as they arrive and through its checksums on the way, so memory stays flat whatever the size.
 * The file takes its name only once the transfer has ended cleanly and its checksums are the
 * expected ones; until then a file already at that name stays as it was. A saved file is never
 * executable outside Windows: it is a package for the desktop to open, not a program to run. A
 * paused transfer continues with an HTTP range request where the server announced that it serves
 * ranges, and starts the file again otherwise.
 */
class InstallerDownload : public QObject
{
    Q_OBJECT

public:
    /** \a manager sends the requests; it must outlive this object. */
    explicit InstallerDownload(QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~InstallerDownload() override;

    /** A transfer gives up after \a ms without data (30 s unless set). */
    void setTransferTimeout(int ms);

    /**
     * Fetches \a url into \a savePath. The file is kept only when its SHA-256 is
     * \a expectedSha256 and its MD5 is \a expectedMd5 (hexadecimal, any letter case; an empty
     * one is not checked). Without either nothing can be checked: the file is kept, beside an
     * existing one of that name rather than over it. A server that sends
     * more than \a expectedSize bytes (0: not known) is stopped there. A transfer still
     * running or paused is abandoned without being reported, and what it had written is
     * discarded.
     */
    void start(const QUrl &url, const QString &savePath, const QString &expectedMd5,
               const QString &expectedSha256 = QString(), qint64 expectedSize = 0);

    /** The most a transfer may write for an installer of \a expectedSize bytes: the size and
        a small margin; no limit (-1) when the size is not known. */
    static qint64 sizeLimit(qint64 expectedSize);

    /** Pauses a running transfer or resumes a paused one; does nothing otherwise. */
    void togglePause();

    /** Whether a transfer is running or paused. */
    bool isActive() const { return file != nullptr; }
    bool isPaused() const { return isActive() && !reply; }

signals:
    /** \a received and \a total count from the start of the file; \a total is -1 when the
        server gave no size. */
    void progress(qint64 received, qint64 total);
    /** The transfer is complete and \a digests are the checksums of what arrived; the file is
        at \a path, or \a path is empty when it failed a check and was removed. */
    void finished(const QString &path, const InstallerDigests &digests);
    /** The transfer failed with the text \a error; no file was written. */
    void failed(const QString &error);

private:
    void send();
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void onReplyProgress(qint64 received, qint64 total);
    /** Starts the file and the checksum again from the first byte. */
    bool restartFile();
    /** Moves what the reply holds into the file and the checksum. */
    bool writeAvailable();
    void dropReply();
    /** Takes the execute permissions off the saved file, where files have them. */
    void keepFromRunning() const;
    void fail(const QString &error);
    QString saveError() const;
    QString replyError() const;

    QNetworkAccessManager *manager;
    /** Guarded: the manager deletes its replies when it goes first. */
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QSaveFile> file;
    QCryptographicHash md5 {QCryptographicHash::Md5};
    QCryptographicHash sha256 {QCryptographicHash::Sha256};
    QUrl url;
    QString savePath;
    QString expectedMd5;
    QString expectedSha256;
    /** The installer's size as the release gives it; 0 when not known. */
    qint64 expectedSize = 0;
    /** Why the first write failed: a buffered file forgets it before the commit. */
    QString writeError;
    /** Bytes written to the file so far. */
    qint64 written = 0;
    /** Where the current reply's body starts in the file. */
    qint64 replyOffset = 0;
    /** The current reply's body belongs in the file (not an error page or a redirect). */
    bool bodyIsFile = false;
    /** The server announced "Accept-Ranges: bytes". */
    bool serverTakesRanges = false;
    int transferTimeoutMs = 30000;
};
