#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

struct HttpRequest
{
    QByteArray method;
    QByteArray target;   // as sent: a path, or an absolute URL when sent to a proxy
    QHash<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "text/plain";
    QByteArray body;
    bool answer = true;            // false: keep the connection open and say nothing
    qint64 announcedLength = -1;   // Content-Length to announce instead of the body's size;
                                   // -2: none, the body ends when the connection closes
};

// A tiny HTTP/1.1 server on 127.0.0.1 for the tests: records every request and
// answers through a handler the test chooses.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    LocalHttpServer();
    ~LocalHttpServer() override;

    bool listen();
    quint16 port() const;
    QString url(const QString &path) const;
    QString hostAndPort() const;

    // Requests whose method matches and whose target ends with the path.
    int count(const QByteArray &method, const QByteArray &path) const;

    QList<HttpRequest> requests;
    std::function<HttpResponse(const HttpRequest &)> handler;

private:
    void readFrom(QTcpSocket *socket);

    QTcpServer *server;
    QHash<QTcpSocket *, QByteArray> buffers;
};
