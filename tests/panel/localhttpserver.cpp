/*
 * Serves HTTP/1.1 on a loopback port the system picks, for tests that need a peer under their
 * control. Each accepted socket gets its own buffer. readFrom cuts complete requests out of that
 * buffer, records each in requests, and writes whatever handler returns. The handler answers 404
 * until a test replaces it. count lets a test ask how often a method and path were requested. A
 * response's announcedLength picks how the reply is framed.
 */
#include "localhttpserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
    : server(new QTcpServer(this))
{
    handler = [](const HttpRequest &) { return HttpResponse{404, "text/plain", "not found"}; };
    connect(server, &QTcpServer::newConnection, this, [this] {
        // Sockets are parented to the server, so any still open are deleted with it; each buffer
        // is dropped when its socket disconnects.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            socket->setParent(this);
            buffers.insert(socket, QByteArray());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LocalHttpServer::~LocalHttpServer() = default;

bool LocalHttpServer::listen()
{
    return server->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

quint16 LocalHttpServer::port() const
{
    return server->serverPort();
}

QString LocalHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://") + hostAndPort() + path;
}

int LocalHttpServer::count(const QByteArray &method, const QByteArray &path) const
{
    int n = 0;
    for (const HttpRequest &request : requests) {
        if (request.method == method && request.target.endsWith(path))
            ++n;
    }
    return n;
}

void LocalHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Lines are split on '\n' and trimmed, which also removes the '\r' of CRLF endings. Header
        // names are lowercased so lookups like content-length ignore case.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        HttpRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length means an empty body. The method returns to wait for more data
        // until the whole body is buffered.
        const int length = request.headers.value("content-length", "0").toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Only this request is removed, so the loop goes on with any pipelined request already in
        // the buffer.
        buffer.remove(0, headerEnd + 4 + length);
        requests.append(request);

        const HttpResponse response = handler(request);
        // With answer false the request is still recorded, but nothing is written and the
        // connection stays open.
        if (!response.answer)
            continue;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
        reply += "Content-Type: " + response.contentType + "\r\n";
        // -2 sends no Content-Length and closes, so the body runs until close. A value of 0 or
        // more announces that length even if the body differs, and keeps the socket open. Other
        // negatives announce the real body size and close.
        const bool untilClose = response.announcedLength == -2;
        const bool keepOpen = response.announcedLength >= 0;
        if (!untilClose)
            reply += "Content-Length: "
                     + QByteArray::number(keepOpen ? response.announcedLength : response.body.size())
                     + "\r\n";
        if (!keepOpen)
            reply += "Connection: close\r\n";
        reply += "\r\n";
        reply += response.body;
        socket->write(reply);
        if (!keepOpen)
            socket->disconnectFromHost();
    }
}
