#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A tiny HTTP/1.1 server on 127.0.0.1 for tests. It records every request as
// it arrived and answers with canned responses, so it can stand in for the
// project's web server or for an HTTP proxy (a proxied request simply has an
// absolute URI as its target). It can also stay silent, drop connections or
// hold its answers back until told to send them, and a test can hand it a
// handler that picks the answer for each request.
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray requestLine;  // "POST /orvanta/add.php HTTP/1.1"
        QByteArray method;
        QByteArray target;       // as sent: a path, or an absolute URI through a proxy
        QList<QPair<QByteArray, QByteArray>> headers;  // in order, names as sent
        QByteArray body;
        QByteArray raw;          // the request exactly as it came in

        // The first header of that name (case-insensitive), or an empty array.
        QByteArray header(const QByteArray &name) const;
        int headerCount(const QByteArray &name) const;
        // The target's path, also for an absolute URI.
        QByteArray path() const;
    };

    struct Response
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Without a Content-Length the body ends when the connection closes.
        bool sendContentLength = true;
        // false: nothing at all is said to this request and the connection
        // stays open, as a server that hangs mid-exchange would leave it.
        bool answer = true;
        // At 0 or more, the Content-Length announced instead of the body's own
        // size (with sendContentLength); the connection stays open, so a
        // client waiting for more than was sent is left waiting.
        qint64 announcedLength = -1;
    };
    using Handler = std::function<Response(const Request &)>;

    enum class Mode {
        Respond,  // answer at once
        Hold,     // keep answers until releaseHeld()
        Silent,   // read the request, never answer
        Drop,     // close the connection as soon as a request is complete
        Endless,  // answer 200 and then send body bytes for as long as the
                  // connection stays open
        Trickle   // answer 200 announcing a long body, then send one byte of
                  // it every trickleInterval() ms while the connection stays open
    };

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on 127.0.0.1 at a free port.
    bool listen();
    void close();
    quint16 port() const;
    QString hostAndPort() const;  // "127.0.0.1:<port>"
    QString baseUrl() const;      // "http://127.0.0.1:<port>"

    void setMode(Mode mode);
    // Answer for requests whose path is the given one; others get the default.
    void setResponse(const QByteArray &path, const Response &response);
    void setDefaultResponse(const Response &response);
    static Response makeResponse(int status, const QByteArray &body, bool sendContentLength = true);
    // The same with another Content-Type. A name of its own, as a string in
    // place of makeResponse's flag would quietly turn into true.
    static Response makeTypedResponse(int status, const QByteArray &contentType, const QByteArray &body);
    // Picks the answer for every request instead of the canned responses
    // (Respond and Hold; the mode still decides whether and when it goes out).
    // An empty handler brings the canned responses back.
    void setHandler(Handler handler);

    // Sends every held answer.
    void releaseHeld();

    QList<Request> requests() const { return received; }
    int requestCount() const { return received.size(); }
    // Requests whose method matches and whose target ends with the path.
    int count(const QByteArray &method, const QByteArray &path) const;
    QString url(const QString &path) const;  // baseUrl() + path
    int openConnections() const;
    // The most connections that were open at once since listen() or the last reset.
    int mostOpenConnections() const { return mostOpen; }
    void resetMostOpenConnections() { mostOpen = int(buffers.size()); }
    void setTrickleInterval(int milliseconds) { trickleMs = milliseconds; }
    int trickleInterval() const { return trickleMs; }
    // Body bytes sent by Endless answers.
    qint64 endlessBytesSent() const { return endlessSent; }
    void clearRequests() { received.clear(); }

signals:
    void requestReceived(const FakeHttpServer::Request &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void write(QTcpSocket *socket, const Response &response);

    QTcpServer *server = nullptr;
    Mode mode = Mode::Respond;
    QHash<QByteArray, Response> responses;
    Response defaultResponse;
    Handler handler;
    QHash<QTcpSocket *, QByteArray> buffers;
    QList<QPair<QTcpSocket *, Response>> held;
    QList<Request> received;
    qint64 endlessSent = 0;
    int mostOpen = 0;
    int trickleMs = 200;
};
