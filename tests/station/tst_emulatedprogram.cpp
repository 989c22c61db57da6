// The real orvanta program as a user starts it, on a USB station emulated
// below libusb (tools/emulated-station): it reads the station's image and
// uploads it, or, without permission to open the station, says so once and
// writes and uploads no reading. Every server it could contact is a local
// stand-in.
#include "tests/support/fakehttpserver.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

const QString Fixtures = QStringLiteral(ORVANTA_FIXTURES_DIR);
const QString Source = QStringLiteral(ORVANTA_SOURCE_DIR);
const QString Program = QStringLiteral(ORVANTA_EXECUTABLE);
const QString Tool = QStringLiteral(ORVANTA_EMULATED_STATION);
const QByteArray Denied = "Could not open usb device, errorcode: -3\n";

QString formField(const QByteArray &body, const QString &name)
{
    return QUrlQuery(QString::fromLatin1(body)).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

class TestEmulatedProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsTheStation();
    void accessDenied();

private:
    QString path(const QString &name) const { return work->filePath(name); }
    QList<FakeHttpServer::Request> requestsTo(const QByteArray &p) const;
    void start(const QStringList &toolOptions);
    void stop();

    FakeHttpServer server;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<QProcess> program;
};

QList<FakeHttpServer::Request> TestEmulatedProgram::requestsTo(const QByteArray &p) const
{
    QList<FakeHttpServer::Request> result;
    for (const auto &r : server.requests()) {
        if (r.path() == p)
            result << r;
    }
    return result;
}

void TestEmulatedProgram::initTestCase()
{
    QVERIFY2(QFileInfo(Program).isExecutable(), qPrintable(Program));
    QVERIFY2(QFileInfo(Tool).isExecutable(), qPrintable(Tool));
    QVERIFY(server.listen());
    server.setResponse("/orvanta/setserver.txt",
                       FakeHttpServer::makeResponse(200, "http://127.0.0.1 /orvanta/setserver.txt 80 idem_spravne local\n"));
    server.setResponse("/orvanta/add.php", FakeHttpServer::makeResponse(200, "ok\n"));
    server.setResponse("/picture.png", FakeHttpServer::makeResponse(404, "none\n"));
}

void TestEmulatedProgram::init()
{
    server.clearRequests();
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    for (const char *dir : {"obr", "images"})
        QVERIFY(QFile::link(QDir(Source).filePath(QLatin1String(dir)), path(QLatin1String(dir))));
    // Every address the program could contact is the local server.
    const QString settingsText =
        QStringLiteral("305\n1\n1\n48 612016\n19 131768\nobr/background/desktop.jpg\n10\n10\nGtk+ Style\n"
                       "0 255 0\n0 0 0\n50\n0\n127.0.0.1\n%1\n%2\ntqlemin\n%3/picture.png\n")
            .arg(server.port())
            .arg(server.hostAndPort(), server.baseUrl());
    QFile settingsFile(path(QStringLiteral("settings.txt")));
    QVERIFY(settingsFile.open(QIODevice::WriteOnly));
    settingsFile.write(settingsText.toUtf8());
}

void TestEmulatedProgram::cleanup()
{
    if (program && program->state() != QProcess::NotRunning) {
        program->kill();
        program->waitForFinished();
    }
    program.reset();
    work.reset();
}

void TestEmulatedProgram::start(const QStringList &toolOptions)
{
    program = std::make_unique<QProcess>();
    program->setWorkingDirectory(work->path());
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program->setProcessEnvironment(env);
    program->start(Tool, toolOptions + QStringList{Fixtures + QStringLiteral("/station-image.bin"), Program});
    QVERIFY(program->waitForStarted());
}

// Leaves as at a logout: the TERM reaches the program through the tool.
void TestEmulatedProgram::stop()
{
    program->terminate();
    QVERIFY(program->waitForFinished(20000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void TestEmulatedProgram::readsTheStation()
{
    start({});
    // The first cycle runs during start-up; the upload is its last network step.
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo("/orvanta/add.php").isEmpty(), 30000);

    // The image's values; the last two lines are the reading's hour and minute.
    const QList<QByteArray> expected = fileLines(Fixtures + QStringLiteral("/station-image.value.txt"));
    const QList<QByteArray> values = fileLines(path(QStringLiteral("value.txt")));
    QCOMPARE(values.size(), expected.size());
    QCOMPARE(values.mid(0, 11), expected.mid(0, 11));
    QCOMPARE(readFile(path(QStringLiteral("hodnoty.txt"))), readFile(Fixtures + QStringLiteral("/station-image.hodnoty.txt")));
    // What went up is what the station holds: outdoor temperature and humidity.
    const QByteArray body = requestsTo("/orvanta/add.php").first().body;
    QCOMPARE(formField(body, QStringLiteral("temperature")).toLatin1(), expected.at(2));
    QCOMPARE(formField(body, QStringLiteral("humidity")).toLatin1(), expected.at(3));
    // The clock's first tick logs the reading.
    QTRY_COMPARE_WITH_TIMEOUT(fileLines(path(QStringLiteral("tout.txt"))).size(), 1, 10000);

    stop();
    QVERIFY(!program->readAllStandardOutput().contains("Could not open usb device"));
}

void TestEmulatedProgram::accessDenied()
{
    start({QStringLiteral("--deny-access")});
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += program->readAllStandardOutput()).contains(Denied), 30000);
    // The first cycle has handed out its upload moment: the web picture is
    // fetched then, while the upload is held back.
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo("/picture.png").isEmpty(), 10000);
    // The clock's first tick (half a second after the start) would log a
    // reading if there were one; give it time, then leave.
    QTest::qWait(2000);
    stop();
    said += program->readAllStandardOutput();

    QCOMPARE(said.count(Denied), 1);
    QVERIFY(requestsTo("/orvanta/add.php").isEmpty());
    for (const char *file : {"value.txt", "hodnoty.txt", "pressure.txt", "tout.txt", "tin.txt", "windspeed.txt",
                             "windgust.txt"}) {
        QVERIFY2(!QFile::exists(path(QLatin1String(file))), file);
    }
}

QTEST_GUILESS_MAIN(TestEmulatedProgram)
#include "tst_emulatedprogram.moc"
