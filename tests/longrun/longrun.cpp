// Runs the real main window through thousands of reading cycles in one
// process and checks that nothing piles up and nothing made up ever shows:
//
//   orvanta-longrun [--cycles N] [--station-faults] [--server-faults] [--seed S]
//                   [--png-quality Q] [--report-every N]
//
// The cycle is called directly (no timers); the clock moves one minute a
// cycle, so the hourly logs are written too. Runs in the current directory
// (it writes the program's files there) with every web address pointing at a
// local server. Exit status 0 when every check held, 1 otherwise.
//
// --station-faults  the station fails at random: absent, refusing
//                   to open, failed, timed-out or short transfers, unplugged
//                   amid a cycle, noise.
//                   Every value in "value.txt", the logs and the uploads must
//                   be one the station served (or the one kept before).
// --server-faults   every cycle uploads and refreshes the web picture, and a
//                   configuration download starts whenever the last has
//                   ended, while the server refuses, never answers, answers
//                   noise, sends an endless body or closes mid-answer.
//                   Requests must end by their time-outs.
#include "app/allocator.h"
#include "app/mainwindow.h"
#include "logs/loglines.h"
#include "panel/panel.h"
#include "panel/web.h"
#include "server/communication.h"
#include "station/simulatedstation.h"
#include "station/stationreader.h"
#include "tests/longrun/faultyserver.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/faultystation.h"
#include "tests/support/manualclock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QNetworkReply>
#include <QSet>
#include <QUrlQuery>

#include <cstdio>
#include <mutex>
#include <random>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int Altitude = 305;

// The station the engine's thread reads, set up for each cycle from this
// thread: every call into it and every set-up take one lock, so the order
// between the two threads is one ThreadSanitizer sees too (the cycles are
// already one at a time, but through Qt's queued calls, which it cannot see).
class SerializedStation : public StationTransport
{
public:
    SerializedStation(std::unique_ptr<StationTransport> inner, std::mutex &lock)
        : m_inner(std::move(inner)), m_lock(lock)
    {
    }
    bool findStation() override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_inner->findStation();
    }
    int open() override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_inner->open();
    }
    int sendCommand(const quint8 *command8) override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_inner->sendCommand(command8);
    }
    int readBlock(quint8 *buffer32) override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_inner->readBlock(buffer32);
    }
    void close() override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_inner->close();
    }

private:
    std::unique_ptr<StationTransport> m_inner;
    std::mutex &m_lock;
};
constexpr int TransferTimeoutMs = 1000;

qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4;   // pages of 4 KiB
}

// Resident memory once malloc has given back what it holds free. After a
// burst of parallel downloads the allocator keeps freed pages for later
// (how many depends on how the burst fell, not on how long the run was), so
// growth is measured on this figure.
qint64 settledResidentKiB()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return residentKiB();
}

// The most the process has ever had resident (VmHWM): catches a burst that
// is freed again before the next sample.
qint64 highWaterKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Bytes the heap hands out at the moment (-1 where the C library does not
// say). Against the resident size it tells a leak from memory that malloc
// keeps after it was freed.
qint64 heapInUseKiB()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The decoded values of "value.txt" without the reading time.
QByteArray valuesOf(const QByteArray &valueText)
{
    QList<QByteArray> lines = valueText.split('\n');
    return lines.mid(0, 11).join('\n');
}

QByteArray randomRecord(std::mt19937 &random)
{
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto word = [](int tenths) {
        const int raw = tenths < 0 ? ((-tenths) | 0x8000) : tenths;
        return QByteArray() + char(raw & 0xFF) + char((raw >> 8) & 0xFF);
    };
    QByteArray r(16, '\0');
    r[0] = 5;
    r[1] = char(pick(10, 99));
    r.replace(2, 2, word(pick(-100, 350)));
    r[4] = char(pick(10, 99));
    r.replace(5, 2, word(pick(-300, 400)));
    r.replace(7, 2, word(pick(9200, 10500)));
    r[9] = char(pick(0, 200));
    r[10] = char(pick(0, 250));
    r[12] = char(pick(0, 15));
    r.replace(13, 2, word(pick(0, 30000)));
    return r;
}

struct Counts
{
    int window = 0;
    int panel = 0;
    int network = 0;
    int webWindow = 0;
    int topLevel = 0;
    int replies = 0;
};

Counts countObjects(MainWindow *window)
{
    Counts c;
    c.window = window->findChildren<QObject *>().size();
    c.panel = panel->findChildren<QObject *>().size();
    c.network = window->serverLink()->networkManager()->findChildren<QObject *>().size();
    c.webWindow = panel->webView->findChildren<QObject *>().size();
    c.topLevel = QApplication::topLevelWidgets().size();
    c.replies = window->findChildren<QNetworkReply *>().size() + panel->findChildren<QNetworkReply *>().size()
                + panel->webView->findChildren<QNetworkReply *>().size();
    return c;
}

void settle(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Values served lately, each with the cycle it was last served in. Values
// older than Window cycles are dropped, so the checks themselves stay small
// however long the run; the program keeps the last good values through at
// most a few faulty cycles in a row, never through a thousand.
template <typename T>
class RecentValues
{
public:
    static constexpr int Window = 1000;

    void insert(const T &value, int cycle) { m_lastServed.insert(value, cycle); }
    bool contains(const T &value) const { return m_lastServed.contains(value); }
    void forgetBefore(int cycle)
    {
        for (auto it = m_lastServed.begin(); it != m_lastServed.end();)
            it = it.value() < cycle ? m_lastServed.erase(it) : std::next(it);
    }

private:
    QHash<T, int> m_lastServed;
};

// Messages Qt or the program printed, by text, so a run shows what it said.
QMap<QString, int> &messages()
{
    static QMap<QString, int> counts;
    return counts;
}

// The engine's and the picture's threads print too.
QMutex &messagesLock()
{
    static QMutex lock;
    return lock;
}

void countMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (text.startsWith(QLatin1String("QStandardPaths:")))
        return;   // no XDG_RUNTIME_DIR on a build machine
    QMutexLocker locked(&messagesLock());
    ++messages()[text];
}

int failures = 0;
void fail(const QString &what)
{
    ++failures;
    if (failures <= 20)
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(what));
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(countMessage);
    shareOneMallocArena();   // as the program does
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"), QStringLiteral("Reading cycles to run."),
                                          QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption stationFaults(QStringLiteral("station-faults"), QStringLiteral("The station fails at random."));
    const QCommandLineOption serverFaults(QStringLiteral("server-faults"), QStringLiteral("The web server misbehaves."));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("S"),
                                        QStringLiteral("1941"));
    const QCommandLineOption qualityOption(QStringLiteral("png-quality"),
                                           QStringLiteral("PNG quality of widget.png (the program uses 1)."),
                                           QStringLiteral("Q"), QStringLiteral("1"));
    const QCommandLineOption reportOption(QStringLiteral("report-every"),
                                          QStringLiteral("Print memory figures every N cycles."), QStringLiteral("N"),
                                          QStringLiteral("1000"));
    parser.addOptions({cyclesOption, stationFaults, serverFaults, seedOption, qualityOption, reportOption});
    parser.process(app);
    const int cycles = qMax(1, parser.value(cyclesOption).toInt());
    const bool withStationFaults = parser.isSet(stationFaults);
    const bool withServerFaults = parser.isSet(serverFaults);
    std::mt19937 random(parser.value(seedOption).toUInt());
    const int reportEvery = qMax(1, parser.value(reportOption).toInt());
    MainWindow::setSnapshotQuality(parser.value(qualityOption).toInt());

    const QDir source(QStringLiteral(ORVANTA_SOURCE_DIR));
    for (const char *dir : {"obr", "images"}) {
        if (!QFileInfo::exists(QLatin1String(dir)))
            QFile::link(source.filePath(QLatin1String(dir)), QLatin1String(dir));
    }
    // Only the program's own files, so a run in the wrong place loses nothing else.
    for (const char *f : {"settings.txt", "setserver.txt", "localsubor.txt", "value.txt", "hodnoty.txt", "pressure.txt",
                          "tout.txt", "tin.txt", "windspeed.txt", "windgust.txt", "widget.png"})
        QFile::remove(QLatin1String(f));

    FakeHttpServer server;
    FaultyServer faulty;
    if (!server.listen() || !faulty.listen()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    server.setDefaultResponse(FakeHttpServer::makeResponse(200, "ok\n"));
    const quint16 port = withServerFaults ? faulty.port() : server.port();
    // Every cycle uploads when the reading interval is half an hour.
    const int readingMinutes = withServerFaults ? 30 : 1;
    {
        QFile settingsFile(QStringLiteral("settings.txt"));
        settingsFile.open(QIODevice::WriteOnly);
        settingsFile.write(QStringLiteral("%1\n%2\n1\n48 612016\n19 131768\nobr/background/desktop.jpg\n10\n10\n"
                                          "Gtk+ Style\n0 255 0\n0 0 0\n50\n0\n127.0.0.1\n%3\n127.0.0.1:%3\ntqlemin\n"
                                          "http://127.0.0.1:%3/picture.png\n")
                               .arg(Altitude)
                               .arg(readingMinutes)
                               .arg(port)
                               .toUtf8());
    }

    ManualClock clock(QDateTime(QDate(2011, 3, 1), QTime(6, 0)));
    MainWindow::setTrayAvailableOverride(0);

    auto simulated = std::make_unique<SimulatedStation>();
    SimulatedStation *station = simulated.get();
    auto faultyStation = std::make_unique<FaultyStation>(std::move(simulated));
    FaultyStation *faults = faultyStation.get();
    std::mutex stationLock;
    auto wrapped = std::make_unique<SerializedStation>(std::move(faultyStation), stationLock);
    const QByteArray firstRecord = randomRecord(random);
    station->setCurrentRecord(0x0100, firstRecord);

    // What the station served, as the program must show it: the lines of
    // "value.txt", the value each hourly log would take and the measured
    // fields of an upload.
    struct LogCheck
    {
        const char *file;
        double (*field)(const CurrentReadings &);
        LogValueKind kind;
        RecentValues<QByteArray> allowed;
        QByteArray lastLine;
    };
    LogCheck logs[] = {
        {LogFile::pressure, [](const CurrentReadings &r) { return r.relativePressure; }, LogValueKind::Computed, {}, {}},
        {LogFile::outdoorTemperature, [](const CurrentReadings &r) { return double(r.outdoorTemperature); },
         LogValueKind::Reading, {}, {}},
        {LogFile::indoorTemperature, [](const CurrentReadings &r) { return double(r.indoorTemperature); },
         LogValueKind::Reading, {}, {}},
        {LogFile::windSpeed, [](const CurrentReadings &r) { return double(r.windSpeed); }, LogValueKind::Reading, {}, {}},
        {LogFile::windGust, [](const CurrentReadings &r) { return double(r.windGust); }, LogValueKind::Reading, {}, {}},
    };
    auto logValue = [](const QByteArray &line) { return line.mid(line.indexOf("; ") + 2).trimmed(); };
    // The panel hands the upload floats, as the form writes them.
    auto general = [](float v) { return QString::number(double(v), 'g', 6); };
    auto uploadKey = [&general](const CurrentReadings &r) {
        return QStringList{general(r.outdoorTemperature), general(r.relativePressure), general(r.outdoorHumidity),
                           general(r.windSpeed), general(r.windDirectionDegrees)}
            .join(QLatin1Char(' '));
    };
    RecentValues<QByteArray> allowedValues;
    RecentValues<QString> allowedUploads;
    auto allowReadings = [&](const CurrentReadings &r, int cycle) {
        allowedUploads.insert(uploadKey(r), cycle);
        for (LogCheck &log : logs)
            log.allowed.insert(logValue(logLine(clock.now(), log.field(r), log.kind)), cycle);
    };
    auto allow = [&](const QByteArray &record, int cycle) {
        const RawValues raw = StationReader::rawFromRecord(reinterpret_cast<const quint8 *>(record.constData()), RawValues());
        allowedValues.insert(valuesOf(StationReader::valueText(raw, Altitude, 0, 0)), cycle);
        allowReadings(StationReader::readingsFromRaw(raw, Altitude), cycle);
    };
    allowReadings(CurrentReadings(), 0);   // before the first reading
    allow(firstRecord, 0);

    // Every cycle is driven from here, one at a time: the station is set up
    // for a cycle only while the engine's thread is not reading it.
    MainWindow::setTimedReadings(false);
    auto *window = new MainWindow(std::move(wrapped), nullptr, &clock);
    window->setExitHandler([](int) {});
    // The wait leaves the sockets alone, so the web traffic of a cycle gets
    // the one turn of the event loop below, whatever the engine's pace.
    auto awaitCycle = [](QSignalSpy &shown, QSignalSpy &saved) {
        QElapsedTimer waited;
        waited.start();
        while ((shown.isEmpty() || saved.isEmpty()) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::WaitForMoreEvents, 5);
        if (shown.isEmpty() || saved.isEmpty())
            fail(QStringLiteral("a cycle was not presented within 20 s"));
    };
    {
        QSignalSpy shown(window, &MainWindow::readingShown);
        QSignalSpy saved(window, &MainWindow::snapshotSaved);
        awaitCycle(shown, saved);
    }
    bool configRunning = true;   // the window started one
    communication *comm = window->serverLink();
    QObject::connect(comm, &communication::configurationChecked, [&configRunning] { configRunning = false; });
    if (withServerFaults) {
        comm->transferTimeoutMs = TransferTimeoutMs;
        panel->webView->setTransferTimeout(TransferTimeoutMs);
    }
    settle(200);

    const int warmUp = qMin(100, cycles / 3);
    qint64 rssStart = residentKiB();
    qint64 heapStart = heapInUseKiB();
    Counts countsStart = countObjects(window);
    qint64 rssPeak = rssStart;
    int uploadsSeen = 0;
    int logLinesChecked = 0;
    int faultCycles = 0;
    // The picture is rewritten whole each cycle; its size depends on the PNG
    // quality, not on the time run. Every other file must stay small.
    qint64 largestFile = 0;
    qint64 pictureSize = 0;
    // The archive grows by a row for each station record, as it should; its
    // journal must not.
    qint64 archiveJournal = 0;
    auto measureFiles = [&largestFile, &pictureSize, &archiveJournal] {
        for (const QFileInfo &info : QDir().entryInfoList(QDir::Files)) {
            if (info.fileName() == QLatin1String("widget.png"))
                pictureSize = qMax(pictureSize, info.size());
            else if (info.fileName() == QLatin1String("archive.sqlite-wal"))
                archiveJournal = qMax(archiveJournal, info.size());
            else if (info.fileName() != QLatin1String("archive.sqlite") && info.fileName() != QLatin1String("archive.sqlite-shm"))
                largestFile = qMax(largestFile, info.size());
        }
    };
    QElapsedTimer elapsed;
    elapsed.start();

    for (int cycle = 1; cycle <= cycles; ++cycle) {
        clock.advanceSecs(60);
        std::unique_lock<std::mutex> settingUp(stationLock);
        const quint16 pointer = quint16(0x0100 + (cycle % 4000) * 16);
        const QByteArray record = randomRecord(random);
        station->setCurrentRecord(pointer, record);
        allow(record, cycle);

        faults->setPresent(true);
        faults->setOpenFails(false);
        faults->clearFault();
        faults->setGarbageAnswers(false);
        bool garbage = false;
        bool clean = true;
        if (withStationFaults) {
            const int what = std::uniform_int_distribution<int>(0, 10)(random);
            const int transfer = std::uniform_int_distribution<int>(1, 19)(random);
            clean = what > 6;
            switch (what) {
            case 0: faults->setPresent(false); break;
            case 1: faults->setOpenFails(true); break;
            case 2: faults->setFault(FaultyStation::Fault::Error, transfer); break;
            case 3: faults->setFault(FaultyStation::Fault::Timeout, transfer); break;
            case 4: faults->setFault(FaultyStation::Fault::Short, transfer); break;
            case 5: faults->setGarbageAnswers(true); garbage = true; break;
            case 6: faults->setFault(FaultyStation::Fault::Unplugged, transfer); break;
            default: break;
            }
            if (!clean)
                ++faultCycles;
        }
        if (withServerFaults) {
            faulty.setBehaviour(FaultyServer::Behaviour(std::uniform_int_distribution<int>(0, FaultyServer::BehaviourCount - 1)(random)));
            // The program downloads one configuration at a time; a new one
            // starts as soon as the last has ended.
            if (!configRunning) {
                configRunning = true;
                comm->LoadSetServer();
            }
            ++faultCycles;
        }
        settingUp.unlock();

        {
            QSignalSpy shown(window, &MainWindow::readingShown);
            QSignalSpy saved(window, &MainWindow::snapshotSaved);
            QMetaObject::invokeMethod(window, "readfromUSB", Qt::DirectConnection);
            awaitCycle(shown, saved);
        }
        // The hour is checked on the engine's thread; a line it writes is
        // looked at in the cycle after it lands.
        QMetaObject::invokeMethod(window, "nastavCas", Qt::DirectConnection);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Values: after a clean cycle exactly the record just served; after a
        // faulty one a record served before. Noise the station answered is
        // what it sent, so it becomes allowed.
        const QByteArray values = valuesOf(readFile(QStringLiteral("value.txt")));
        if (garbage) {
            allowedValues.insert(values, cycle);
            allowReadings(window->readings(), cycle);
        } else if (clean) {
            const QByteArray expected = valuesOf(StationReader::valueText(
                StationReader::rawFromRecord(reinterpret_cast<const quint8 *>(record.constData()), RawValues()), Altitude, 0, 0));
            if (values != expected)
                fail(QStringLiteral("cycle %1: value.txt is not the record served").arg(cycle));
        } else if (!allowedValues.contains(values)) {
            fail(QStringLiteral("cycle %1: value.txt holds values never served").arg(cycle));
        }

        const QList<FakeHttpServer::Request> requests = server.requests();
        for (const FakeHttpServer::Request &r : requests) {
            if (r.method != "POST")
                continue;
            ++uploadsSeen;
            const QUrlQuery form(QString::fromLatin1(r.body));
            QStringList fields;
            for (const char *name : {"temperature", "pressure", "humidity", "wind", "direction"})
                fields << form.queryItemValue(QLatin1String(name));
            if (!allowedUploads.contains(fields.join(QLatin1Char(' '))))
                fail(QStringLiteral("cycle %1: upload of values never served: %2").arg(cycle).arg(fields.join(QLatin1Char(' '))));
        }
        // A new hourly line must hold a value served lately.
        for (LogCheck &log : logs) {
            const QByteArray text = readFile(QLatin1String(log.file)).trimmed();
            const QByteArray line = text.mid(text.lastIndexOf('\n') + 1);
            if (line.isEmpty() || line == log.lastLine)
                continue;
            log.lastLine = line;
            ++logLinesChecked;
            if (!log.allowed.contains(logValue(line)))
                fail(QStringLiteral("cycle %1: %2 logs a value never served: %3")
                         .arg(cycle)
                         .arg(QLatin1String(log.file), QString::fromLatin1(line)));
        }
        // The server runs on this thread, so nothing arrives between the
        // copy above and this: every request is checked once, none is kept.
        server.clearRequests();
        if (cycle % RecentValues<QString>::Window == 0) {
            allowedValues.forgetBefore(cycle - RecentValues<QString>::Window);
            allowedUploads.forgetBefore(cycle - RecentValues<QString>::Window);
            for (LogCheck &log : logs)
                log.allowed.forgetBefore(cycle - RecentValues<QString>::Window);
        }

        if (cycle == warmUp) {
            settle(withServerFaults ? TransferTimeoutMs + 500 : 100);
            rssStart = settledResidentKiB();
            heapStart = heapInUseKiB();
            rssPeak = rssStart;
            countsStart = countObjects(window);
        }
        if (cycle % 100 == 0) {
            rssPeak = qMax(rssPeak, residentKiB());
            measureFiles();
        }
        if (cycle % reportEvery == 0) {
            std::printf("%d cycles, %.0f s, resident %lld KiB, heap in use %lld KiB\n", cycle,
                        elapsed.elapsed() / 1000.0, residentKiB(), heapInUseKiB());
            std::fflush(stdout);
        }
    }

    // Every request still running must end by its time-out.
    settle(withServerFaults ? 3 * TransferTimeoutMs + 500 : 300);
    const qint64 rssEndRaw = residentKiB();
    const qint64 rssEnd = settledResidentKiB();
    const qint64 heapEnd = heapInUseKiB();
    const Counts countsEnd = countObjects(window);

    const qint64 configSize = QFileInfo(QStringLiteral("localsubor.txt")).size();
    measureFiles();

    std::printf("cycles %d (%d with faults) in %.1f s\n", cycles, faultCycles, elapsed.elapsed() / 1000.0);
    std::printf("resident memory (freed memory given back): %lld KiB after %d cycles, %lld KiB at the end (growth %lld KiB, peak %lld KiB)\n",
                rssStart, warmUp, rssEnd, rssEnd - rssStart, rssPeak);
    const qint64 highWater = highWaterKiB();
    std::printf("highest resident memory of the run: %lld KiB; at the end %lld KiB before malloc_trim\n", highWater,
                rssEndRaw);
    std::printf("heap in use: %lld KiB after %d cycles, %lld KiB at the end (growth %lld KiB)\n", heapStart, warmUp,
                heapEnd, heapEnd - heapStart);
    std::printf("objects (start/end): window %d/%d, panel %d/%d, network manager %d/%d, web window %d/%d, "
                "top-level widgets %d/%d, replies running %d/%d\n",
                countsStart.window, countsEnd.window, countsStart.panel, countsEnd.panel, countsStart.network,
                countsEnd.network, countsStart.webWindow, countsEnd.webWindow, countsStart.topLevel,
                countsEnd.topLevel, countsStart.replies, countsEnd.replies);
    std::printf("checked: %d uploads, %d new log lines\n", uploadsSeen, logLinesChecked);
    std::printf("largest file %lld bytes, widget.png %lld bytes, localsubor.txt %lld bytes\n", largestFile,
                pictureSize, configSize);
    const qint64 archiveSize = QFileInfo(QStringLiteral("archive.sqlite")).size();
    std::printf("archive %lld bytes, its journal at most %lld bytes\n", archiveSize, archiveJournal);
    if (withServerFaults)
        std::printf("faulty server: %d requests, %lld bytes sent, %d connections open\n", faulty.requestCount(),
                    faulty.bytesSent(), faulty.openConnections());

    const QMap<QString, int> printed = [] {
        QMutexLocker locked(&messagesLock());
        return messages();
    }();
    for (auto it = printed.cbegin(); it != printed.cend(); ++it)
        std::printf("message printed %d times: %s\n", it.value(), qPrintable(it.key()));

    // AddressSanitizer keeps freed memory in quarantine and ThreadSanitizer
    // maps shadow memory for all of it, so there the resident size says
    // nothing about leaks; their own checks do.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const bool memoryMeaningful = false;
#else
    const bool memoryMeaningful = true;
#endif
    if (memoryMeaningful && rssEnd - rssStart > 2048)
        fail(QStringLiteral("resident memory grew by %1 KiB").arg(rssEnd - rssStart));
    // The program's own target; a burst above it (say an endless answer
    // buffered whole) counts even when it was given back.
    const qint64 highWaterLimit = 80 * 1024;
    if (memoryMeaningful && highWater > highWaterLimit)
        fail(QStringLiteral("resident memory reached %1 KiB").arg(highWater));
    if (countsEnd.window > countsStart.window || countsEnd.panel > countsStart.panel
        || countsEnd.network > countsStart.network || countsEnd.webWindow > countsStart.webWindow
        || countsEnd.topLevel > countsStart.topLevel)
        fail(QStringLiteral("Qt objects piled up"));
    // The checks above must have had something to look at.
    if (!withServerFaults && cycles >= 60 && uploadsSeen == 0)
        fail(QStringLiteral("no upload reached the server"));
    if (cycles >= 120 && logLinesChecked == 0)
        fail(QStringLiteral("no log line was written"));
    if (countsEnd.replies != 0)
        fail(QStringLiteral("%1 requests still running after their time-outs").arg(countsEnd.replies));
    if (largestFile > 1024 * 1024 || pictureSize > 4 * 1024 * 1024 || configSize > 4096)
        fail(QStringLiteral("a file grew out of bounds"));
    // At most a row a cycle, and a journal that is folded back.
    if (archiveJournal > 2 * 1024 * 1024 || archiveSize > 256 * 1024 + qint64(cycles) * 1024)
        fail(QStringLiteral("the archive grew out of bounds"));

    delete window;
    delete panel;
    panel = nullptr;
    std::printf("%s (%d failures)\n", failures ? "FAILED" : "passed", failures);
    return failures ? 1 : 0;
}
