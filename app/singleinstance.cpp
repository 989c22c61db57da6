#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "orvanta.app.instance", QtWarningMsg)

namespace {

const QByteArray request = "show\n";
const QByteArray reply = "ok\n";

} // namespace

SingleInstance::SingleInstance(const QString &directory, QObject *parent)
    : QObject(parent), name(serverName(directory))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &directory)
{
    const QFileInfo info(directory);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString file = QStringLiteral("orvanta-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
    // The session's runtime folder is the user's alone; the shared temporary
    // folder is what is left without one.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
    return QDir(folder).filePath(file);
}

bool SingleInstance::listen()
{
    delete server;
    server = new QLocalServer(this);
    // No access options: with them Qt replaces a socket that is already
    // there instead of failing, and the running copy would never be found.
    if (!server->listen(name))
        return false;
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return true;
}

SingleInstance::Role SingleInstance::claim()
{
    if (listen())
        return Role::First;
    if (server->serverError() != QAbstractSocket::AddressInUseError) {
        qCWarning(lcInstance).noquote() << "cannot watch for a second start:" << server->errorString();
        delete server;
        server = nullptr;
        return Role::Alone;
    }

    QLocalSocket other;
    other.connectToServer(name);
    if (other.waitForConnected(HandOverMs)) {
        other.write(request);
        other.flush();
        // The running copy answers once it has been asked; one that never
        // does still runs in this folder, and a second copy would only clash
        // with it.
        if (!other.waitForBytesWritten(HandOverMs) || !other.waitForReadyRead(HandOverMs))
            qCWarning(lcInstance) << "the copy running in this folder did not answer";
        return Role::Second;
    }

    // Nobody listens: a copy ended without removing its socket.
    QLocalServer::removeServer(name);
    if (listen())
        return Role::First;
    qCWarning(lcInstance).noquote() << "cannot watch for a second start:" << server->errorString();
    delete server;
    server = nullptr;
    return Role::Alone;
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request is one short line; anything longer is no request of ours.
            if (socket->bytesAvailable() > 64) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == request) {
                socket->write(reply);
                socket->flush();
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
