// The real orvanta program as a user starts it, on a USB station emulated
// below libusb (tools/emulated-station): it reads the station's image and
// uploads it, or, without permission to open the station, says so once and
// writes and uploads no reading. Every server it could contact is a local
// stand-in.
#include "tests/support/fakehttpserver.h"
#include "tests/support/historyimage.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

#include <csignal>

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
    void historyKeptAcrossKills();
    void readsALightSensorStation();

private:
    QString path(const QString &name) const { return work->filePath(name); }
    QList<FakeHttpServer::Request> requestsTo(const QByteArray &p) const;
    void start(const QStringList &toolOptions, const QString &image = QString());
    void stop();
    void killProgram();
    QList<QByteArray> archivedRows() const;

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

void TestEmulatedProgram::start(const QStringList &toolOptions, const QString &image)
{
    program = std::make_unique<QProcess>();
    program->setWorkingDirectory(work->path());
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program->setProcessEnvironment(env);
    program->start(Tool, toolOptions
                             + QStringList{image.isEmpty() ? Fixtures + QStringLiteral("/station-image.bin") : image,
                                           Program});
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

// The program under the tool, killed with SIGKILL (which the tool cannot
// pass on): nothing of it runs at its end, as at a power cut or a crash.
void TestEmulatedProgram::killProgram()
{
    const qint64 tool = program->processId();
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(tool));
    QVERIFY(children.open(QIODevice::ReadOnly));
    const QList<QByteArray> pids = children.readAll().trimmed().split(' ');
    QCOMPARE(pids.size(), 1);
    QVERIFY(::kill(pid_t(pids.first().toLongLong()), SIGKILL) == 0);
    QVERIFY(program->waitForFinished(20000));
    program.reset();
}

// The archive's rows, as another program reads them while the monitor runs.
QList<QByteArray> TestEmulatedProgram::archivedRows() const
{
    if (!QFile::exists(path(QStringLiteral("archive.sqlite"))))
        return {};
    QProcess exporter;
    exporter.setWorkingDirectory(work->path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    exporter.setProcessEnvironment(env);
    exporter.start(Program, {QStringLiteral("--export-csv"), QStringLiteral("-")});
    if (!exporter.waitForFinished(30000) || exporter.exitCode() != 0)
        return {};
    QList<QByteArray> rows = exporter.readAllStandardOutput().split('\n');
    rows.removeFirst();   // the heading
    rows.removeAll(QByteArray());
    return rows;
}

// A long history read from a slow station, the program killed in the middle
// of it again and again: what was read before each kill stays, each start
// goes on from there, and in the end every record is there once.
void TestEmulatedProgram::historyKeptAcrossKills()
{
    constexpr int Records = 1200;
    constexpr int Pointer = 0x0100 + 1500 * 16;
    HistoryImage image;
    image.layBack(Pointer, HistoryImage::evenDelays(Records, 5, 1));
    const QString imagePath = path(QStringLiteral("history.bin"));
    QFile imageFile(imagePath);
    QVERIFY(imageFile.open(QIODevice::WriteOnly));
    imageFile.write(image.bytes());
    imageFile.close();
    const QStringList slow{QStringLiteral("--slow"), QStringLiteral("8")};

    int kept = 0;
    for (int run = 0; run < 2; ++run) {
        start(slow, imagePath);
        // Killed once this run has stored a batch of records more.
        const int goal = kept + 300;
        QTRY_VERIFY_WITH_TIMEOUT(archivedRows().size() >= goal, 120000);
        killProgram();
        const int now = archivedRows().size();
        QVERIFY2(now >= goal, qPrintable(QStringLiteral("%1 rows after the kill").arg(now)));
        kept = now;
    }
    QVERIFY2(kept < Records, "the walk ended before it could be cut short: make it slower");

    start(slow, imagePath);
    QTRY_COMPARE_WITH_TIMEOUT(archivedRows().size(), Records, 120000);
    stop();
    // Every record once: one row for each of the station's addresses.
    QSet<QByteArray> addresses;
    for (const QByteArray &row : archivedRows())
        addresses.insert(row.split(',').value(2));
    QCOMPARE(addresses.size(), Records);
}

// A station with a light and UV sensor (20-byte records, the fixed block's
// light coefficient set), three days of history behind its current record:
// the program tells its kind by itself and the export holds every record's
// illuminance, solar radiation and UV index as the station kept them.
void TestEmulatedProgram::readsALightSensorStation()
{
    constexpr int Records = 3 * 24 * 12;
    // On the 20-byte steps and off the 16-byte ones.
    constexpr int Pointer = 0x0100 + 1501 * 20;
    HistoryImage image(20);
    image.layBack(Pointer, HistoryImage::evenDelays(Records, 5, 1));
    image.memory()[36] = char(127);   // lux per W/m², as such a station keeps it
    const QString imagePath = path(QStringLiteral("light.bin"));
    QFile imageFile(imagePath);
    QVERIFY(imageFile.open(QIODevice::WriteOnly));
    imageFile.write(image.bytes());
    imageFile.close();

    start({}, imagePath);
    QTRY_COMPARE_WITH_TIMEOUT(archivedRows().size(), Records, 120000);
    stop();

    QProcess exporter;
    exporter.setWorkingDirectory(work->path());
    exporter.start(Program, {QStringLiteral("--export-csv"), QStringLiteral("-")});
    QVERIFY(exporter.waitForFinished(30000));
    QCOMPARE(exporter.exitCode(), 0);
    QList<QByteArray> lines = exporter.readAllStandardOutput().split('\n');
    lines.removeAll(QByteArray());
    const QList<QByteArray> heading = lines.takeFirst().split(',');
    QCOMPARE(heading.mid(heading.size() - 3),
             (QList<QByteArray>{"illuminance_lux", "solar_radiation_wm2", "uv_index"}));
    QCOMPARE(lines.size(), Records);
    QSet<int> seen;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(',');
        QCOMPARE(f.size(), heading.size());
        const int address = f.at(2).toInt(nullptr, 16);
        // The record's serial from its place behind the current one.
        const int back = ((Pointer - address) / 20 + 3264) % 3264;
        QVERIFY2(back < Records, f.at(2).constData());
        seen.insert(back);
        const int serial = 10000 - back;
        QCOMPARE(f.at(f.size() - 4 - 4).size(), 40);   // the raw record: 20 bytes in hex
        const double lux = (serial % 1000 * 977 + 5) / 10.0;
        QCOMPARE(f.at(f.size() - 3).toDouble(), lux);
        QVERIFY2(qAbs(f.at(f.size() - 2).toDouble() - lux * 0.0079) <= 0.06, line.constData());
        QCOMPARE(f.at(f.size() - 1).toInt(), serial % 12);
    }
    QCOMPARE(seen.size(), Records);
}

QTEST_GUILESS_MAIN(TestEmulatedProgram)
#include "tst_emulatedprogram.moc"
