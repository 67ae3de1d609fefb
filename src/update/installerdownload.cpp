#include "update/installerdownload.h"

#include "app/buildconfig.h"
#include "update/downloadaddress.h"
#include "update/downloadupdatedialog.h"
#include "update/releasetext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace {

// What Qt may hold between two reads, so that a fast server cannot fill memory while the
// disk catches up.
constexpr qint64 replyBufferSize = 256 * 1024;

// What a reason phrase from the server may add to a message.
constexpr qsizetype reasonLimit = 80;

/** The first byte of a "bytes first-last/size" Content-Range, or -1. */
qint64 rangeStart(const QByteArray &contentRange)
{
    const QByteArray prefix = "bytes ";
    if (!contentRange.startsWith(prefix))
        return -1;
    const qsizetype dash = contentRange.indexOf('-');
    bool ok = false;
    const qint64 start =
            contentRange.mid(prefix.size(), dash - prefix.size()).trimmed().toLongLong(&ok);
    return ok && dash > 0 ? start : -1;
}

} // namespace

InstallerDownload::InstallerDownload(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , manager(manager)
{
}

InstallerDownload::~InstallerDownload()
{
    dropReply();
}

void InstallerDownload::setTransferTimeout(int ms)
{
    transferTimeoutMs = ms;
}

qint64 InstallerDownload::sizeLimit(qint64 expectedSize)
{
    // Room for a manifest that rounds its sizes.
    return expectedSize > 0 ? expectedSize + expectedSize / 100 + 4096 : -1;
}

void InstallerDownload::start(const QUrl &url, const QString &savePath, const QString &expectedMd5,
                              const QString &expectedSha256, qint64 expectedSize)
{
    dropReply();
    this->url = url;
    // An installer that cannot be checked must not take the place of one the user has.
    const bool checkable = !expectedMd5.isEmpty() || !expectedSha256.isEmpty();
    this->savePath = checkable ? savePath : DownloadAddress::freeFilePath(savePath);
    this->expectedMd5 = expectedMd5;
    this->expectedSha256 = expectedSha256;
    this->expectedSize = expectedSize;
    serverTakesRanges = false;
    if (!restartFile()) {
        fail(saveError());
        return;
    }
    send();
}

void InstallerDownload::togglePause()
{
    if (!isActive())
        return;
    if (reply) {
        // Keep what has arrived: it is where a range request continues.
        if (!writeAvailable()) {
            fail(writeError);
            return;
        }
        dropReply();
        return;
    }
    if (!serverTakesRanges && written > 0 && !restartFile()) {
        fail(saveError());
        return;
    }
    send();
}

void InstallerDownload::send()
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Pagivo/%1 (macOS)").arg(QLatin1String(appVersion)));
    // A server that accepts and then says nothing must not leave the download waiting.
    request.setTransferTimeout(transferTimeoutMs);
    if (written > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(written) + '-');
    bodyIsFile = false;
    reply = manager->get(request);
    reply->setReadBufferSize(replyBufferSize);
    connect(reply, &QNetworkReply::metaDataChanged, this, &InstallerDownload::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &InstallerDownload::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &InstallerDownload::onReplyProgress);
    connect(reply, &QNetworkReply::finished, this, &InstallerDownload::onFinished);
}

void InstallerDownload::onMetaDataChanged()
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 206) {
        bodyIsFile = rangeStart(reply->rawHeader("Content-Range")) == written;
        if (bodyIsFile) {
            replyOffset = written;
            return;
        }
        // A range that does not continue the file: fetch the whole file instead.
        serverTakesRanges = false;
        dropReply();
        if (!restartFile()) {
            fail(saveError());
            return;
        }
        send();
        return;
    }
    // Error pages and redirect bodies never reach the file.
    bodyIsFile = status >= 200 && status < 300;
    if (!bodyIsFile)
        return;
    serverTakesRanges = reply->rawHeader("Accept-Ranges").trimmed().toLower() == "bytes";
    replyOffset = 0;
    // A server that ignored the range sends the whole file again.
    if (written > 0 && !restartFile())
        fail(saveError());
}

void InstallerDownload::onReadyRead()
{
    if (!writeAvailable())
        fail(writeError);
}

void InstallerDownload::onReplyProgress(qint64 received, qint64 total)
{
    if (bodyIsFile)
        emit progress(replyOffset + received, total < 0 ? -1 : replyOffset + total);
}

void InstallerDownload::onFinished()
{
    if (reply->error() != QNetworkReply::NoError || !bodyIsFile) {
        // Qt reports no error for an answer such as 300 or 304; its body is no installer.
        fail(replyError());
        return;
    }
    if (!writeAvailable()) {
        fail(writeError.isEmpty() ? saveError() : writeError);
        return;
    }
    dropReply();
    const InstallerDigests digests {QString::fromLatin1(md5.result().toHex()),
                                    QString::fromLatin1(sha256.result().toHex())};
    const InstallerDigests::Verdict verdict = digests.verdict(expectedSha256, expectedMd5);
    if (verdict == InstallerDigests::Verdict::Sha256Mismatch
        || verdict == InstallerDigests::Verdict::Md5Mismatch) {
        // Dropping the file uncommitted removes it; whatever had the name keeps it.
        file.reset();
        emit finished(QString(), digests);
        return;
    }
    if (!file->commit()) {
        fail(saveError());
        return;
    }
    file.reset();
    keepFromRunning();
    emit finished(savePath, digests);
}

void InstallerDownload::keepFromRunning() const
{
#if !defined(Q_OS_WIN)
    // The saved file takes over the permissions of the one it replaced, which may have been
    // executable; the desktop's handler would then be free to run it instead of opening it.
    constexpr QFileDevice::Permissions executable = QFileDevice::ExeOwner | QFileDevice::ExeUser
            | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(savePath, QFile::permissions(savePath) & ~executable);
#endif
}

bool InstallerDownload::restartFile()
{
    file = std::make_unique<QSaveFile>(savePath);
    md5.reset();
    sha256.reset();
    written = 0;
    writeError.clear();
    // Unbuffered: a full disk is reported by the write that meets it, with its reason.
    return file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool InstallerDownload::writeAvailable()
{
    const QByteArray data = reply->readAll();
    if (!bodyIsFile)
        return true;
    const qint64 maximumSize = sizeLimit(expectedSize);
    if (maximumSize >= 0 && written + data.size() > maximumSize) {
        writeError = QCoreApplication::translate("MainWindow", "数据超过安装包大小 %1")
                             .arg(DownloadUpdateDialog::formatFileSize(expectedSize));
        return false;
    }
    md5.addData(data);
    sha256.addData(data);
    written += data.size();
    if (file->write(data) == data.size())
        return true;
    writeError = saveError();
    return false;
}

void InstallerDownload::dropReply()
{
    QNetworkReply *old = std::exchange(reply, nullptr);
    if (!old)
        return;
    // Aborting reports at once; a dropped reply must not be taken for the current one.
    old->disconnect(this);
    old->abort();
    old->deleteLater();
}

void InstallerDownload::fail(const QString &error)
{
    dropReply();
    // Discards what was written; a file that was already there stays as it was.
    file.reset();
    emit failed(error);
}

QString InstallerDownload::saveError() const
{
    return QCoreApplication::translate("MainWindow", "无法保存文件: %1").arg(file->errorString());
}

QString InstallerDownload::replyError() const
{
    // Every reply this object aborts itself is disconnected first, so a cancelled one is the
    // transfer time-out at work.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QCoreApplication::translate("MainWindow", "服务器 %1 秒没有发送数据")
                .arg(std::max(1, (transferTimeoutMs + 500) / 1000));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 || (status > 0 && status < 200)) {
        const QString reason =
                ReleaseText::capped(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                                            .toString()
                                            .simplified(),
                                    reasonLimit);
        return QCoreApplication::translate("MainWindow", "服务器返回 %1 %2")
                .arg(status)
                .arg(reason)
                .trimmed();
    }
    return reply->errorString();
}
