#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

/**
 * A small HTTP/1.1 server on 127.0.0.1 for network tests. Every path answers as it was set
 * up; any other path gets a 404. Each answer closes its connection.
 */
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    /** How a server that announces ranges answers a range request. */
    enum class RangeAnswer {
        Honoured,
        /** 206 with the part that starts 1000 bytes before the byte asked for. */
        FromWrongByte,
        /** 200 with the whole body, as if no range had been asked for. */
        Ignored,
    };

    /** How one path is answered. */
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        /** Target of a redirect, sent as the Location header. */
        QByteArray location;
        /** Sent as the Content-Range header of a partial answer. */
        QByteArray contentRange;
        /** Whether a Content-Length header announces the body's size. */
        bool announceLength = true;
        /** Wait this long before answering. */
        int delayMs = 0;
        /** Send the body in pieces of this many bytes, one every chunkIntervalMs (waiting while
            the client falls behind); 0 sends it at once. */
        int chunkSize = 0;
        int chunkIntervalMs = 0;
        /** Drop the connection after this many body bytes; -1 sends the whole body. */
        qint64 dropAfter = -1;
        /** Announce "Accept-Ranges: bytes" and answer a "Range: bytes=N-" request with the
            body from byte N (206 Partial Content), or as rangeAnswer says. */
        bool acceptRanges = false;
        RangeAnswer rangeAnswer = RangeAnswer::Honoured;
    };

    /** One request as the server received it. */
    struct Request
    {
        QByteArray method;
        /** The path with its query, as sent. */
        QByteArray target;
        /** Header values by lower-case name. */
        QHash<QByteArray, QByteArray> headers;
    };

    explicit TestHttpServer(QObject *parent = nullptr);

    /** Listens on 127.0.0.1 at a free port. */
    bool listen();
    /** The address of \a path on this server. */
    QUrl url(const QString &path) const;

    void setResponse(const QString &path, const Response &response);
    /** \a path answers with the JSON text \a body after \a delayMs. */
    void serveJson(const QString &path, const QByteArray &body, int delayMs = 0);
    /** \a path answers with \a body in \a chunkSize pieces, one every \a intervalMs. */
    void serveSlowly(const QString &path, const QByteArray &body, int chunkSize, int intervalMs,
                     bool announceLength = true);
    /** \a path answers with a 302 redirect to \a target. */
    void serveRedirect(const QString &path, const QUrl &target);
    /** \a path announces all of \a body but drops the connection after \a bytesSent bytes. */
    void serveDropped(const QString &path, const QByteArray &body, qint64 bytesSent);

    QList<Request> requests() const { return received; }

    /** An address on 127.0.0.1 where nothing listens. */
    static QUrl unreachableUrl(const QString &path);

signals:
    void requestReceived(const QByteArray &target);

private:
    void onNewConnection();
    void readRequest(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Response &response);
    void sendBody(QTcpSocket *socket, const Response &response);
    static void endResponse(QTcpSocket *socket, const Response &response);
    /** \a response cut to the range \a request asks for, where it serves ranges. */
    static Response rangeOf(const Response &response, const Request &request);
    static QByteArray header(const Response &response);

    QTcpServer server;
    QHash<QString, Response> responses;
    QList<Request> received;
};
