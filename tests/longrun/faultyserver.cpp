/*
 * A local TCP server answers HTTP-looking requests as the current Behaviour says: normally, with
 * silence, random bytes, a body without end, a body cut short, or by not listening at all.
 * setBehaviour stops or resumes listening, onNewConnection wires each socket's reads, write
 * progress and disconnect, and onReadyRead picks the reply, while feedEndless keeps endless
 * replies topped up. The counters requests and sent track requests seen and bytes written.
 */
#include "faultyserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// The body sent for any request that mentions setserver.txt.
const QByteArray configBody = "http://127.0.0.1 /orvanta/setserver.txt 80 idem_spravne faulty\n";
}

FaultyServer::FaultyServer(QObject *parent) : QObject(parent), server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &FaultyServer::onNewConnection);
}

bool FaultyServer::listen()
{
    if (!server->listen(QHostAddress::LocalHost, listenPort))
        return false;
    // The bound port is kept so that listening resumes on the same port after Refuse.
    listenPort = server->serverPort();
    return true;
}

void FaultyServer::setBehaviour(Behaviour behaviour)
{
    current = behaviour;
    // Refusing means nobody listens on the port; the port is kept for later.
    if (behaviour == Behaviour::Refuse && server->isListening())
        server->close();
    else if (behaviour != Behaviour::Refuse && !server->isListening())
        server->listen(QHostAddress::LocalHost, listenPort);
}

void FaultyServer::onNewConnection()
{
    // Every pending connection is taken, since one signal may stand for several.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        sockets.insert(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            // More is written only when under 64 KiB waits to be sent, so the buffer stays
            // bounded.
            if (endless.contains(socket) && socket->bytesToWrite() < 64 * 1024)
                feedEndless(socket);
        });
        // The socket leaves both sets and is deleted later, since this runs inside its own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            sockets.remove(socket);
            endless.remove(socket);
            socket->deleteLater();
        });
    }
}

void FaultyServer::onReadyRead(QTcpSocket *socket)
{
    const QByteArray data = socket->readAll();
    // One request a read is close enough: the client sends small requests.
    if (!data.contains("HTTP/1.1") && !data.contains("HTTP/1.0"))
        return;
    ++requests;
    const bool config = data.contains("setserver.txt");
    QByteArray out;
    switch (current) {
    case Behaviour::Normal:
    // Refuse closes only the listener; connections still open are answered as in Normal.
    case Behaviour::Refuse: {
        const QByteArray body = config ? configBody : QByteArray("ok\n");
        out = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
              + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        break;
    }
    case Behaviour::Silent:
        return;
    case Behaviour::Garbage:
        for (int i = 0; i < 2048; ++i) {
            // The generator's state outlives the request, so each garbage reply differs; the top
            // byte of each step is sent.
            noise = noise * 1664525u + 1013904223u;
            out += char(noise >> 24);
        }
        socket->write(out);
        sent += out.size();
        socket->disconnectFromHost();
        return;
    case Behaviour::Endless:
        // Without a Content-Length the body has no end until the connection closes.
        out = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n";
        endless.insert(socket);
        socket->write(out);
        sent += out.size();
        feedEndless(socket);
        return;
    case Behaviour::CloseMidAnswer:
        // 100000 bytes are announced but only 1000 are sent before disconnecting.
        out = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n"
              + QByteArray(1000, 'x');
        socket->write(out);
        sent += out.size();
        socket->disconnectFromHost();
        return;
    }
    socket->write(out);
    sent += out.size();
}

void FaultyServer::feedEndless(QTcpSocket *socket)
{
    // Nothing more is written once the connection is gone.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray chunk(64 * 1024, 'z');
    socket->write(chunk);
    sent += chunk.size();
}
