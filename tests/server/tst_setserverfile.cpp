// "setserver.txt" on the disk: never a hang on a FIFO, never written through
// a link or over something that is not a regular file, and kept whole when
// the disk is full.
#include "server/communication.h"
#include "settings/settingsdata.h"
#include "tests/support/boundedcall.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/smalldisk.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QtTest>

#include <functional>

#include <memory>

#include <sys/stat.h>

namespace {

// Changes what the settings hand the server link, as OK in the dialog would.
[[maybe_unused]] void applyChange(communication &comm, const std::function<void(SettingsData &)> &edit)
{
    // Works on a copy of the settings in use and hands the whole edited set back through
    // applySettings, the same path the settings dialog takes.
    SettingsData settings = comm.settingsInUse();
    edit(settings);
    comm.applySettings(settings);
}

// A relative name, so it resolves against the current directory, which the full-disk tests move
// onto the small disk.
const QString configFile = QStringLiteral("setserver.txt");

QByteArray readFile(const QString &name)
{
    QFile file(name);
    // Returns "<missing>" rather than an empty array, so a file that is gone never compares equal
    // to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &name, const QByteArray &content)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Five lines naming the fake server with the marker, laid out as a config file is on disk.
QByteArray localConfigFor(const FakeHttpServer &server)
{
    return server.baseUrl().toLatin1() + "\n/orvanta/setserver.txt\n" + QByteArray::number(server.port())
        + "\nidem_spravne\nLocal server\n";
}

// Back to the test's own working directory when a test ends.
struct WorkingDirectory
{
    // Captured when the guard is made. Declare the guard after any object that must outlive the
    // change of directory, since destructors run in reverse order.
    QString path = QDir::currentPath();
    ~WorkingDirectory() { QDir::setCurrent(path); }
};

} // namespace

class TestSetServerFile : public QObject
{
    Q_OBJECT

private:
    // Made fresh for each test in init and dropped in cleanup, so responses and request counts
    // never carry over between tests.
    std::unique_ptr<FakeHttpServer> web;
    QNetworkAccessManager manager;

    std::unique_ptr<communication> makeCommunication()
    {
        auto comm = std::make_unique<communication>(&manager);
        // The link points at the fake server before anything is loaded.
        applyChange(*comm, [&](SettingsData &s) { s.serverHost = web->hostAndPort(); });
        comm->transferTimeoutMs = 2000;
        return comm;
    }

private slots:
    void initTestCase()
    {
        // Both lines keep requests to the local fake server from going through a system or
        // application proxy.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    void init()
    {
        // An earlier run may have left a file, link, FIFO or directory under these names. Both
        // remove and rmdir are tried, since each handles only some of these kinds.
        for (const char *name : {"setserver.txt", "localsubor.txt", "elsewhere.txt"}) {
            QFile::remove(QString::fromLatin1(name));
            QDir().rmdir(QString::fromLatin1(name));
        }
        web = std::make_unique<FakeHttpServer>();
        QVERIFY(web->listen());
    }

    void cleanup() { web.reset(); }

    void oddLocalFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("directory") << "directory";
    }

    void oddLocalFile()
    {
        QFETCH(QString, kind);
        const QByteArray native = QFile::encodeName(configFile);
        // What the link leads to names another server; it is not followed.
        const QByteArray elsewhere = "http://127.0.0.2\n/x/setserver.txt\n81\nidem_spravne\nElsewhere\n";
        if (kind == QLatin1String("fifo")) {
            // Opening a FIFO for reading blocks until a writer appears, so reading it as a file
            // would hang.
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("link")) {
            writeFile(QStringLiteral("elsewhere.txt"), elsewhere);
            // The link leads to a file naming another server; adopting it would move serverUrl
            // away from the fake server.
            QVERIFY(QFile::link(QStringLiteral("elsewhere.txt"), configFile));
        } else {
            QVERIFY(QDir().mkdir(configFile));
        }

        auto comm = makeCommunication();
        QSignalSpy checked(comm.get(), &communication::configurationChecked);
        // ignoreMessage also makes the test fail if this warning is never emitted.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a regular file")));
        // Watches the path for 5000 ms while LoadSetServer runs; stop() returning true is taken as
        // a hang.
        FifoWatchdog watchdog(configFile, 5000);
        comm->LoadSetServer();
        QVERIFY2(!watchdog.stop(), "reading setserver.txt hung");
        // The built-in configuration for the configured host is in force.
        QCOMPARE(comm->serverUrl, web->baseUrl());
        QCOMPARE(comm->configPath, QStringLiteral("/orvanta/setserver.txt"));
        // The check ends asynchronously, so QTRY_COMPARE spins the event loop until the signal has
        // come once.
        QTRY_COMPARE(checked.count(), 1);

        struct stat info;
        // lstat examines the path itself, not what a link leads to, so this shows the odd entry
        // was neither replaced nor followed.
        QCOMPARE(::lstat(native.constData(), &info), 0);
        if (kind == QLatin1String("fifo")) {
            QVERIFY(S_ISFIFO(info.st_mode));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(S_ISLNK(info.st_mode));
            QCOMPARE(readFile(QStringLiteral("elsewhere.txt")), elsewhere);
        } else {
            QVERIFY(S_ISDIR(info.st_mode));
        }
        QFile::remove(configFile);
        QDir().rmdir(configFile);
    }

    void fullDiskAtFirstStart()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        // Declared after disk, so the old directory is restored before the small disk is torn
        // down.
        WorkingDirectory back;
        QVERIFY(QDir::setCurrent(disk.path()));
        QVERIFY(disk.fill());

        auto comm = makeCommunication();
        QSignalSpy checked(comm.get(), &communication::configurationChecked);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("setserver.txt.*No space left on device")));
        comm->LoadSetServer();
        // No empty or half-written file is left to be read at the next start.
        QVERIFY(!QFile::exists(configFile));
        // Hidden files are listed too, so a leftover temporary file beside setserver.txt would be
        // caught.
        QCOMPARE(QDir().entryList({QStringLiteral("setserver.txt*")}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(comm->serverUrl, web->baseUrl());
        QTRY_COMPARE(checked.count(), 1);
    }

    void fullDiskKeepsTheOldFile()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        WorkingDirectory back;
        QVERIFY(QDir::setCurrent(disk.path()));
        // Written before the disk is filled, so the old file exists in full.
        const QByteArray local = localConfigFor(*web);
        writeFile(configFile, local);
        // The server hands out a configuration that would be adopted.
        web->setResponse("/orvanta/setserver.txt",
                         FakeHttpServer::makeResponse(
                             200, "http://127.0.0.2\n/cfg/setserver.txt\n8080\nidem_spravne\nNew server\n", true));
        QVERIFY(disk.fill());

        auto comm = makeCommunication();
        QSignalSpy checked(comm.get(), &communication::configurationChecked);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("setserver.txt.*No space left on device")));
        comm->LoadSetServer();
        QTRY_COMPARE(checked.count(), 1);
        // One request shows the new configuration was fetched, and the next compare shows the
        // failed write left the old file unchanged.
        QCOMPARE(web->requestCount(), 1);
        QCOMPARE(readFile(configFile), local);
    }
};

// QCoreApplication supplies the event loop that carries network replies and signals.
QTEST_GUILESS_MAIN(TestSetServerFile)
#include "tst_setserverfile.moc"
