#include "update/installerdownload.h"

#include "app/buildconfig.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <utility>

namespace {

// What Qt may hold between two reads, so that a fast server cannot fill memory while the
// disk catches up.
constexpr qint64 replyBufferSize = 256 * 1024;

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

void InstallerDownload::start(const QUrl &url, const QString &savePath)
{
    dropReply();
    this->url = url;
    this->savePath = savePath;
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
            fail(saveError());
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
        fail(saveError());
}

void InstallerDownload::onReplyProgress(qint64 received, qint64 total)
{
    if (bodyIsFile)
        emit progress(replyOffset + received, total < 0 ? -1 : replyOffset + total);
}

void InstallerDownload::onFinished()
{
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    if (!writeAvailable() || !file->commit()) {
        fail(saveError());
        return;
    }
    dropReply();
    file.reset();
    emit finished(savePath, QString::fromLatin1(md5.result().toHex()));
}

bool InstallerDownload::restartFile()
{
    file = std::make_unique<QSaveFile>(savePath);
    md5.reset();
    written = 0;
    return file->open(QIODevice::WriteOnly);
}

bool InstallerDownload::writeAvailable()
{
    const QByteArray data = reply->readAll();
    if (!bodyIsFile)
        return true;
    md5.addData(data);
    written += data.size();
    return file->write(data) == data.size();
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
