/*
 * Answers HTTP requests on a loopback socket from a table of prepared responses keyed by path. The
 * serve methods fill that table through setResponse(). A connection then goes from
 * onNewConnection() to readRequest(), which logs the request and picks its response, and on
 * through respond() and sendBody() to endResponse(). Sockets and timers all depend on the event
 * loop of the server's thread, so a test has to keep that loop running while its client waits. An
 * entry stays in the table until another replaces it.
 */
#include "support/testhttpserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// HTTP clients go by the number, so a status outside this list still gets a well-formed status
// line.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 300:
        return "Multiple Choices";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

bool TestHttpServer::listen()
{
    // No port is given, so the system picks a free one. Until this has succeeded serverPort() is
    // 0, so url() has to be called afterwards.
    return server.listen(QHostAddress::LocalHost);
}

QUrl TestHttpServer::url(const QString &path) const
{
    // The path goes in last, so a percent escape such as %20 inside it isn't taken for a
    // placeholder.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
}

QUrl TestHttpServer::unreachableUrl(const QString &path)
{
    // A port that was free a moment ago refuses the connection at once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The number has to be read before close(), after which serverPort() gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

void TestHttpServer::setResponse(const QString &path, const Response &response)
{
    responses.insert(path, response);
}

void TestHttpServer::serveJson(const QString &path, const QByteArray &body, int delayMs)
{
    Response response;
    response.body = body;
    response.contentType = "application/json";
    response.delayMs = delayMs;
    setResponse(path, response);
}

void TestHttpServer::serveSlowly(const QString &path, const QByteArray &body, int chunkSize,
                                 int intervalMs, bool announceLength)
{
    Response response;
    response.body = body;
    response.chunkSize = chunkSize;
    response.chunkIntervalMs = intervalMs;
    response.announceLength = announceLength;
    setResponse(path, response);
}

void TestHttpServer::serveRedirect(const QString &path, const QUrl &target)
{
    Response response;
    response.status = 302;
    response.location = target.toEncoded();
    setResponse(path, response);
}

void TestHttpServer::serveDropped(const QString &path, const QByteArray &body, qint64 bytesSent)
{
    Response response;
    response.body = body;
    // announceLength stays true, so Content-Length names the whole body and the client can tell
    // that it came up short. With 0 only the header is sent.
    response.dropAfter = bytesSent;
    setResponse(path, response);
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        // The timers used below belong to the socket or have it as context, so deleting it also
        // ends a delayed or chunked answer whose client has left.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void TestHttpServer::readRequest(QTcpSocket *socket)
{
    // Requests carry no body: everything up to the blank line is the request.
    const QByteArray pending = socket->peek(socket->bytesAvailable());
    // peek() left the bytes in the buffer, so an incomplete request is looked at again from its
    // start on the next readyRead.
    const qsizetype end = pending.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = socket->read(end + 4).trimmed().split('\n');
    // One connection serves one request: whatever arrives after it is not read.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // Logged and signalled before the lookup, so a directly connected slot can still set the
    // response for this very request.
    received.append(request);
    emit requestReceived(request.target);

    // "/a?x=1" is looked up as "/a". Percent escapes are not decoded, so the path must be
    // registered in its encoded form.
    const QString path = QString::fromUtf8(request.target.split('?').value(0));
    Response response;
    response.status = 404;
    response.body = "not found";
    response = rangeOf(responses.value(path, response), request);
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket,
                           [this, socket, response] { respond(socket, response); });
    else
        respond(socket, response);
}

TestHttpServer::Response TestHttpServer::rangeOf(const Response &response, const Request &request)
{
    const QByteArray range = request.headers.value("range");
    // Only the open form "bytes=N-" is cut; a range with an end gets the whole body.
    if (!response.acceptRanges || response.status != 200 || !range.startsWith("bytes=")
        || !range.endsWith('-'))
        return response;
    if (response.rangeAnswer == RangeAnswer::Ignored)
        return response;
    // "bytes=500-" has 10 characters, so mid(6, 3) gives "500".
    qint64 first = range.mid(6, range.size() - 7).toLongLong();
    if (response.rangeAnswer == RangeAnswer::FromWrongByte)
        first = std::max<qint64>(0, first - 1000);
    Response part = response;
    part.status = 206;
    part.body = response.body.mid(first);
    part.contentRange = "bytes " + QByteArray::number(first) + '-'
            + QByteArray::number(response.body.size() - 1) + '/'
            + QByteArray::number(response.body.size());
    // dropAfter counts from the start of the full body: a drop after 1200 bytes leaves 700 for a
    // part that starts at byte 500.
    if (part.dropAfter >= 0)
        part.dropAfter = std::max<qint64>(0, part.dropAfter - first);
    return part;
}

QByteArray TestHttpServer::header(const Response &response)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\n";
    text += "Content-Type: " + response.contentType + "\r\n";
    if (!response.location.isEmpty())
        text += "Location: " + response.location + "\r\n";
    // This is the full body's size even when dropAfter cuts it. Without the header, the closing
    // connection marks the end.
    if (response.announceLength)
        text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (response.acceptRanges)
        text += "Accept-Ranges: bytes\r\n";
    if (!response.contentRange.isEmpty())
        text += "Content-Range: " + response.contentRange + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text;
}

void TestHttpServer::respond(QTcpSocket *socket, const Response &response)
{
    socket->write(header(response));
    sendBody(socket, response);
}

void TestHttpServer::sendBody(QTcpSocket *socket, const Response &response)
{
    const QByteArray body =
            response.dropAfter >= 0 ? response.body.left(response.dropAfter) : response.body;
    if (response.chunkSize <= 0) {
        socket->write(body);
        endResponse(socket, response);
        return;
    }

    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent, response] {
        // A client that reads slowly holds the server back instead of filling its memory.
        if (socket->bytesToWrite() > 4 * response.chunkSize)
            return;
        // A body of 10 bytes in chunks of 4 goes out as 4, 4 and 2. An empty body ends on the
        // first tick.
        const qsizetype size = std::min<qsizetype>(response.chunkSize, body.size() - *sent);
        socket->write(body.mid(*sent, size));
        *sent += size;
        if (*sent >= body.size()) {
            timer->stop();
            endResponse(socket, response);
        }
    });
    timer->start(response.chunkIntervalMs);
}

void TestHttpServer::endResponse(QTcpSocket *socket, const Response &response)
{
    if (response.dropAfter < 0) {
        // This closes only after the buffered bytes are written, while abort() below discards
        // them.
        socket->disconnectFromHost();
        return;
    }
    // Make sure the partial body is on the wire, then cut the connection.
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(1000)) { }
    socket->abort();
}
