#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>

class QTcpServer;
class QTcpSocket;

// A local web server that misbehaves on purpose, one way at a time: it can
// refuse connections, never answer, answer noise, send a body that never
// ends, or close in the middle of an answer. Requests are counted, never kept.
class FaultyServer : public QObject
{
    Q_OBJECT
public:
    enum class Behaviour { Normal, Refuse, Silent, Garbage, Endless, CloseMidAnswer };
    static constexpr int BehaviourCount = 6;

    explicit FaultyServer(QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return listenPort; }
    void setBehaviour(Behaviour behaviour);
    Behaviour behaviour() const { return current; }

    int requestCount() const { return requests; }
    int openConnections() const { return sockets.size(); }
    qint64 bytesSent() const { return sent; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void feedEndless(QTcpSocket *socket);

    QTcpServer *server = nullptr;
    quint16 listenPort = 0;
    Behaviour current = Behaviour::Normal;
    QSet<QTcpSocket *> sockets;
    QSet<QTcpSocket *> endless;
    int requests = 0;
    qint64 sent = 0;
    quint32 noise = 0x1941u;
};
