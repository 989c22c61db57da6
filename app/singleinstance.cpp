#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "orvanta.app.instance", QtWarningMsg)

namespace {

const QByteArray request = "show\n";
const QByteArray reply = "ok\n";

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

SingleInstance::SingleInstance(const QString &directory, QObject *parent)
    : QObject(parent), lockPath(QDir(directory).filePath(QString::fromLatin1(LockFileName))), name(serverName(directory))
{
}

SingleInstance::~SingleInstance()
{
    delete server;   // closes it and removes its socket file
    server = nullptr;
    if (lockFile >= 0)
        ::close(lockFile);   // lets go of the folder
}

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

SingleInstance::Lock SingleInstance::tryLock()
{
    if (lockFile < 0) {
        const QByteArray path = QFile::encodeName(lockPath);
        lockFile = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Another user's lock file: reading it is enough to lock it.
        if (lockFile < 0 && errno == EACCES)
            lockFile = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (lockFile < 0) {
            qCWarning(lcInstance).noquote() << "cannot open" << lockPath << "to hold the folder:" << systemError();
            return Lock::Unavailable;
        }
    }
    if (::flock(lockFile, LOCK_EX | LOCK_NB) == 0)
        return Lock::Taken;
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Lock::Held;
    qCWarning(lcInstance).noquote() << "cannot lock" << lockPath << "to hold the folder:" << systemError();
    ::close(lockFile);
    lockFile = -1;
    return Lock::Unavailable;
}

SingleInstance::Role SingleInstance::claim()
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        switch (tryLock()) {
        case Lock::Taken:
            return becomeFirst();
        case Lock::Unavailable:
            return claimWithoutLock();
        case Lock::Held:
            break;
        }
        // Another copy holds the folder, so this one will not run, whatever
        // comes of asking it to come forward.
        const int left = std::max<int>(1, HandOverMs - int(waited.elapsed()));
        if (runningCopyAsked(left))
            return Role::Second;
        if (waited.elapsed() >= HandOverMs) {
            qCWarning(lcInstance) << "the copy running in this folder did not answer";
            return Role::Second;
        }
        // It took the folder a moment ago and does not listen yet, or it is
        // ending and about to let go of the folder: look again shortly.
        QThread::msleep(20);
    }
}

bool SingleInstance::runningCopyAsked(int timeoutMs)
{
    switch (askToComeForward(timeoutMs)) {
    case Answer::Answered:
        return true;
    case Answer::Silent:
        qCWarning(lcInstance) << "the copy running in this folder did not answer";
        return true;
    case Answer::NotThere:
        break;
    }
    return false;
}

SingleInstance::Role SingleInstance::becomeFirst()
{
    // Whoever listened here held the lock until it ended: a socket still
    // there is one a killed copy left behind.
    QLocalServer::removeServer(name);
    if (listen())
        return Role::First;
    // The folder is ours all the same; only a second start will not find us.
    qCWarning(lcInstance).noquote() << "cannot watch for a second start:" << server->errorString();
    delete server;
    server = nullptr;
    return Role::First;
}

SingleInstance::Role SingleInstance::claimWithoutLock()
{
    // Without the lock (a folder that cannot be written, a file system
    // without locks) the socket alone tells whether a copy runs here.
    if (listen())
        return Role::First;
    if (server->serverError() != QAbstractSocket::AddressInUseError) {
        qCWarning(lcInstance).noquote() << "cannot watch for a second start:" << server->errorString();
        delete server;
        server = nullptr;
        return Role::Alone;
    }
    if (runningCopyAsked(HandOverMs))
        return Role::Second;
    // Nobody listens: a copy ended without removing its socket.
    QLocalServer::removeServer(name);
    if (listen())
        return Role::First;
    qCWarning(lcInstance).noquote() << "cannot watch for a second start:" << server->errorString();
    delete server;
    server = nullptr;
    return Role::Alone;
}

SingleInstance::Answer SingleInstance::askToComeForward(int timeoutMs)
{
    QLocalSocket other;
    other.connectToServer(name);
    if (!other.waitForConnected(timeoutMs))
        return Answer::NotThere;
    QElapsedTimer waited;
    waited.start();
    other.write(request);
    other.flush();
    // Waiting for the reply also sends what flush() left. The reply comes
    // whole or in pieces, and the other side hangs up straight after it.
    while (!other.canReadLine()) {
        const int left = timeoutMs - int(waited.elapsed());
        if (left <= 0 || !other.waitForReadyRead(left))
            break;
    }
    return other.canReadLine() && other.readLine() == reply ? Answer::Answered : Answer::Silent;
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
