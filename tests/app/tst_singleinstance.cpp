#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>

#include <signal.h>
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

const QString Holder = QStringLiteral(ORVANTA_INSTANCE_HOLDER);

// A copy of the program's start in a process of its own (see instanceholder.cpp).
class Copy
{
public:
    // Claims folder when the wall clock reaches startMs (0: at once).
    Copy(const QString &folder, qint64 startMs = 0)
    {
        QStringList arguments{folder};
        if (startMs > 0)
            arguments << QString::number(startMs);
        process.start(Holder, arguments);
    }
    ~Copy()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(process.processId()), SIGCONT);
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // The next line it prints, or an empty one after 15 s.
    QByteArray line()
    {
        QElapsedTimer waited;
        waited.start();
        while (!process.canReadLine() && waited.elapsed() < 15000)
            process.waitForReadyRead(100);
        return process.readLine().trimmed();
    }
    bool running() const { return process.state() == QProcess::Running; }
    void killHard()
    {
        process.kill();   // SIGKILL: no destructor runs, the socket file stays
        process.waitForFinished(5000);
    }

    QProcess process;
};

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

    // Copies started in separate processes at the same instant, again and
    // again: whatever was there before, exactly one of them runs, and one
    // that leaves says "did not answer" only when that is so.
    void startsAtTheSameInstant_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("firsts");        // of the two started together
        QTest::addColumn<bool>("answered");
        QTest::newRow("a new folder") << "nothing" << 8 << 1 << true;
        QTest::newRow("after the copy there was killed") << "killed" << 12 << 1 << true;
        QTest::newRow("beside a running copy") << "running" << 4 << 0 << true;
        QTest::newRow("beside a copy that does not answer") << "stopped" << 1 << 0 << false;
    }

    void startsAtTheSameInstant()
    {
        QFETCH(QString, before);
        QFETCH(int, rounds);
        QFETCH(int, firsts);
        QFETCH(bool, answered);

        QTemporaryDir folder;
        for (int round = 0; round < rounds; ++round) {
            std::unique_ptr<Copy> earlier;
            if (before != QLatin1String("nothing")) {
                earlier = std::make_unique<Copy>(folder.path());
                QCOMPARE(earlier->line(), QByteArray("first"));
                if (before == QLatin1String("killed")) {
                    earlier->killHard();
                    QVERIFY(QFile::exists(SingleInstance::serverName(folder.path())));
                } else if (before == QLatin1String("stopped")) {
                    QCOMPARE(::kill(pid_t(earlier->process.processId()), SIGSTOP), 0);
                }
            }

            // Both claim at the same moment of the wall clock.
            const qint64 start = QDateTime::currentMSecsSinceEpoch() + 700;
            Copy one(folder.path(), start);
            Copy two(folder.path(), start);
            const QByteArray roles[] = {one.line(), two.line()};
            QVERIFY2(roles[0] == "first" || roles[0] == "second", roles[0].constData());
            QVERIFY2(roles[1] == "first" || roles[1] == "second", roles[1].constData());
            QCOMPARE(int(roles[0] == "first") + int(roles[1] == "first"), firsts);

            int stillRunning = 0;
            Copy *const copies[] = {&one, &two};
            for (int i = 0; i < 2; ++i) {
                Copy *copy = copies[i];
                if (roles[i] == "first") {
                    QVERIFY(copy->running());
                    ++stillRunning;
                    continue;
                }
                // The one that leaves does so at once and without a fault.
                QVERIFY(copy->process.waitForFinished(3 * SingleInstance::HandOverMs));
                QCOMPARE(copy->process.exitStatus(), QProcess::NormalExit);
                QCOMPARE(copy->process.exitCode(), 0);
                const QByteArray said = copy->process.readAllStandardError();
                QCOMPARE(said.contains("did not answer"), !answered);
            }
            // Exactly one copy runs in the folder: the earlier one, or one of the two.
            const bool earlierRuns = earlier && earlier->running();
            QCOMPARE(stillRunning + int(earlierRuns), 1);

            // The copy that runs was asked to come forward by each that left.
            Copy *runner = earlierRuns ? earlier.get() : roles[0] == "first" ? &one : &two;
            if (answered) {
                for (int asked = 0; asked < 2 - firsts; ++asked)
                    QCOMPARE(runner->line(), QByteArray("asked"));
            }
            // And it still answers a start that comes later.
            if (before != QLatin1String("stopped")) {
                Copy later(folder.path());
                QCOMPARE(later.line(), QByteArray("second"));
                QVERIFY(later.process.waitForFinished(3 * SingleInstance::HandOverMs));
                QCOMPARE(runner->line(), QByteArray("asked"));
                QVERIFY(!later.process.readAllStandardError().contains("did not answer"));
            }
        }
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
