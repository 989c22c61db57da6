#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Claims for the folder on a thread of its own, the way a second start of
// the program would, while the calling thread keeps answering.
SingleInstance::Role claimElsewhere(const QString &directory)
{
    std::atomic<int> role{-1};
    std::unique_ptr<QThread> other(QThread::create([&role, directory] {
        SingleInstance second(directory);
        role = int(second.claim());
    }));
    other->start();
    QElapsedTimer waited;
    waited.start();
    while (role < 0 && waited.elapsed() < 3 * SingleInstance::HandOverMs)
        QTest::qWait(10);
    other->wait();
    return SingleInstance::Role(role.load());
}

} // namespace

// One running copy per working directory.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOverToTheFirst()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QCOMPARE(first.claim(), SingleInstance::Role::First);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QCOMPARE(claimElsewhere(folder.path()), SingleInstance::Role::Second);
        QTRY_COMPARE(asked.count(), 1);
        // And again: the first keeps answering.
        QCOMPARE(claimElsewhere(folder.path()), SingleInstance::Role::Second);
        QTRY_COMPARE(asked.count(), 2);
    }

    void otherFoldersRunTheirOwnCopy()
    {
        QTemporaryDir one;
        QTemporaryDir two;
        SingleInstance first(one.path());
        QCOMPARE(first.claim(), SingleInstance::Role::First);
        SingleInstance other(two.path());
        QCOMPARE(other.claim(), SingleInstance::Role::First);
        QVERIFY(SingleInstance::serverName(one.path()) != SingleInstance::serverName(two.path()));
    }

    void aLinkedFolderIsTheSameFolder()
    {
        QTemporaryDir folder;
        QTemporaryDir links;
        const QString linked = links.filePath(QStringLiteral("station"));
        QVERIFY(QFile::link(folder.path(), linked));
        QCOMPARE(SingleInstance::serverName(linked), SingleInstance::serverName(folder.path()));
        QCOMPARE(SingleInstance::serverName(folder.path() + QStringLiteral("/.")),
                 SingleInstance::serverName(folder.path()));
    }

    void socketLeftBehindIsReplaced()
    {
        // A copy that was killed leaves its socket file with nobody behind it.
        QTemporaryDir folder;
        const QString socketPath = SingleInstance::serverName(folder.path());
        QVERIFY(QDir::isAbsolutePath(socketPath));
        QLocalServer::removeServer(socketPath);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(socketPath);
        QVERIFY(size_t(native.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(socketPath));

        SingleInstance first(folder.path());
        QCOMPARE(first.claim(), SingleInstance::Role::First);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QCOMPARE(claimElsewhere(folder.path()), SingleInstance::Role::Second);
        QTRY_COMPARE(asked.count(), 1);
    }

    void theSocketGoesWithTheCopy()
    {
        QTemporaryDir folder;
        {
            SingleInstance first(folder.path());
            QCOMPARE(first.claim(), SingleInstance::Role::First);
        }
        SingleInstance next(folder.path());
        QCOMPARE(next.claim(), SingleInstance::Role::First);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
