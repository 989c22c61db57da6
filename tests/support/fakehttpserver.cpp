/*
 * Runs a loopback HTTP/1.1 server for tests on one QTcpServer. Each accepted socket gets an input
 * buffer; onReadyRead cuts complete requests (headers plus Content-Length bytes) out of it,
 * records and signals each one, and hands it to answer(), which follows the current mode. In
 * Respond and Hold the reply comes from the handler if one is set, else the per-path table, else
 * the default 404, and write() turns it into bytes. Code uses a socket only while it is still a
 * key of buffers, which its disconnected handler removes.
 */
#include "tests/support/fakehttpserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

QByteArray FakeHttpServer::Request::header(const QByteArray &name) const
{
    // Linear scan, so with repeated names the earliest one in arrival order wins.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

int FakeHttpServer::Request::headerCount(const QByteArray &name) const
{
    int count = 0;
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

QByteArray FakeHttpServer::Request::path() const
{
    // Origin form: everything before the first '?', so "/a/b.php?x=1" gives "/a/b.php"; a target
    // without '?' is returned whole.
    if (target.startsWith('/'))
        return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    return QUrl::fromEncoded(target).path(QUrl::FullyEncoded).toLatin1();
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
    // makeResponse would call 404 "Error"; the reason is set by hand after it.
    defaultResponse = makeResponse(404, "not here\n");
    defaultResponse.reason = "Not Found";
}

FakeHttpServer::~FakeHttpServer() = default;

bool FakeHttpServer::listen()
{
    // Port 0 lets the system pick a free port; port() reports it once listening.
    return server->listen(QHostAddress::LocalHost, 0);
}

void FakeHttpServer::close()
{
    server->close();
    // The keys are copied first because abort() emits disconnected, whose handler removes the
    // socket from buffers while this loop runs.
    const auto sockets = buffers.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

quint16 FakeHttpServer::port() const
{
    return server->serverPort();
}

QString FakeHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://") + hostAndPort();
}

void FakeHttpServer::setMode(Mode newMode)
{
    mode = newMode;
}

void FakeHttpServer::setResponse(const QByteArray &path, const Response &response)
{
    responses.insert(path, response);
}

void FakeHttpServer::setDefaultResponse(const Response &response)
{
    defaultResponse = response;
}

FakeHttpServer::Response FakeHttpServer::makeResponse(int status, const QByteArray &body, bool sendContentLength)
{
    Response response;
    response.status = status;
    // Any status outside 200..299 gets the reason "Error"; callers wanting another phrase set
    // reason afterwards.
    response.reason = status >= 200 && status < 300 ? "OK" : "Error";
    response.body = body;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
    response.sendContentLength = sendContentLength;
    return response;
}

FakeHttpServer::Response FakeHttpServer::makeTypedResponse(int status, const QByteArray &contentType,
                                                           const QByteArray &body)
{
    Response response = makeResponse(status, body);
    // Replaces the whole header list, so the text/plain Content-Type from makeResponse does not go
    // out as well.
    response.headers = {qMakePair(QByteArray("Content-Type"), contentType)};
    return response;
}

void FakeHttpServer::setHandler(Handler newHandler)
{
    handler = std::move(newHandler);
}

int FakeHttpServer::count(const QByteArray &method, const QByteArray &path) const
{
    int n = 0;
    for (const Request &request : received) {
        if (request.method == method && request.target.endsWith(path))
            ++n;
    }
    return n;
}

QString FakeHttpServer::url(const QString &path) const
{
    return baseUrl() + path;
}

void FakeHttpServer::releaseHeld()
{
    // The list is taken and emptied before writing, so only answers held up to this call are sent.
    const auto pending = held;
    held.clear();
    for (const auto &item : pending) {
        // A connection that closed meanwhile has left buffers; its answer is dropped rather than
        // written to a socket that may be deleted.
        if (buffers.contains(item.first))
            write(item.first, item.second);
    }
}

int FakeHttpServer::openConnections() const
{
    return buffers.size();
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        buffers.insert(socket, QByteArray());
        // Tracks the peak of simultaneously open connections for mostOpenConnections().
        mostOpen = qMax(mostOpen, int(buffers.size()));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers.remove(socket);
            // Deferred deletion keeps the pointer valid for any handler still running on this
            // socket.
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    if (!buffers.contains(socket))
        return;
    QByteArray &buffer = buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        // Nothing is parsed until the blank line ending the headers has arrived; partial data
        // waits in the buffer for the next readyRead.
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        request.requestLine = lines.value(0).trimmed();
        const QList<QByteArray> parts = request.requestLine.split(' ');
        request.method = parts.value(0);
        request.target = parts.value(1);
        qint64 length = 0;
        // Lines are split on '\n' and trimmed, which also drops the '\r'; a line without a name
        // before a colon is skipped. With several Content-Length headers the last one sets the
        // length.
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // Example: headers ending at 40 with Content-Length 5 need 40 + 4 + 5 = 49 buffered bytes;
        // fewer means the body is still coming.
        const qint64 total = headerEnd + 4 + length;
        if (buffer.size() < total)
            return;
        request.body = buffer.mid(headerEnd + 4, int(length));
        request.raw = buffer.left(int(total));
        // The request is removed from the buffer so the loop can go on to a pipelined request
        // already sent behind it.
        buffer.remove(0, int(total));
        received.append(request);
        emit requestReceived(request);
        QPointer<QTcpSocket> guard(socket);
        answer(socket, request);
        // answer() may abort or close the socket (Drop mode, a handler closing the server); then
        // the rest of its buffer is not parsed.
        if (!guard || !buffers.contains(socket))
            return;
    }
}

void FakeHttpServer::answer(QTcpSocket *socket, const Request &request)
{
    // Only asked when an answer is due: a handler may count or record its calls.
    auto chosen = [this, &request] {
        // Requests are matched on path(), so a proxied absolute target finds the same canned
        // response as a plain path.
        return handler ? handler(request) : responses.value(request.path(), defaultResponse);
    };
    switch (mode) {
    case Mode::Respond: {
        const Response response = chosen();
        // The handler may have closed the server, and with it this connection.
        if (buffers.contains(socket))
            write(socket, response);
        break;
    }
    case Mode::Hold:
        // The response is chosen now, when the request arrives, not when releaseHeld() sends it.
        held.append({socket, chosen()});
        break;
    // The request is recorded, but the connection stays open with nothing sent.
    case Mode::Silent:
        break;
    case Mode::Drop:
        // abort() emits disconnected, which removes the socket from buffers, so onReadyRead stops
        // parsing this connection.
        socket->abort();
        break;
    case Mode::Endless: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
        // A new chunk whenever the last one is nearly out, for as long as the
        // peer keeps reading; the connection closing ends it.
        auto feed = [this, socket] {
            if (socket->bytesToWrite() < 64 * 1024) {
                const QByteArray chunk(64 * 1024, 'z');
                // Only chunk bytes are counted, not the response head, so endlessBytesSent()
                // measures body only.
                endlessSent += socket->write(chunk);
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, this, feed);
        feed();
        break;
    }
    case Mode::Trickle: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000000\r\n\r\n");
        // Always some progress, never an end: only a deadline stops it.
        auto *drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x", 1); });
        drip->start(trickleMs);
        break;
    }
    }
}

void FakeHttpServer::write(QTcpSocket *socket, const Response &response)
{
    // answer false: no bytes at all, and the connection is left open.
    if (!response.answer)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    for (const auto &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    if (response.sendContentLength)
        out += "Content-Length: "
               + QByteArray::number(response.announcedLength >= 0 ? response.announcedLength
                                                                   : qint64(response.body.size()))
               + "\r\n";
    else
        out += "Connection: close\r\n";
    out += "\r\n";
    out += response.body;
    socket->write(out);
    if (!response.sendContentLength)
        socket->disconnectFromHost();
}
