// Prints what the program costs, in one run, beside what the former design
// cost on the same machine: how long the GUI thread stalls while readings are
// taken (a 5 ms timer on the GUI thread notes how late each tick comes), with
// a quick simulated station and with one whose every transfer takes 900 ms;
// CPU per reading for the whole process; the PNG levels "widget.png" could be
// written at; idle CPU; resident memory. Figures only; nothing passes or
// fails.
//   orvanta-bench-app [--cycles N] [--slow-cycles N] [--idle-seconds S] [--png-quality Q]
// "Former" runs the cycle the way the window used to, on the GUI thread: the
// station read, the presentation and "widget.png" at PNG quality 1. Runs in a
// scratch directory of its own with the pictures linked in and every web
// address on a local server; use QT_QPA_PLATFORM=offscreen without a display.
#include "app/allocator.h"
#include "app/bearerpolling.h"
#include "app/rasteronly.h"
#include "app/mainwindow.h"
#include "common/safefile.h"
#include "engine/reading.h"
#include "panel/panel.h"
#include "station/simulatedstation.h"
#include "station/stationreader.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/faultystation.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * 4;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

QByteArray record(int step)
{
    QByteArray r = QByteArray::fromHex("052be000572500912622357a050d0000");
    r[5] = char(0x25 + step % 40);   // outdoor temperature walks
    r[9] = char(step % 60);          // wind speed
    r[12] = char(step % 16);         // direction
    return r;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One clock for the stall probe and the event log, so the two line up.
QElapsedTimer &benchClock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

double benchMs() { return benchClock().nsecsElapsed() / 1e6; }

// A 5 ms timer on the GUI thread; each tick notes how much later than due
// it came. A tick held up by work on the GUI thread comes late by that long.
class StallProbe : public QObject
{
public:
    void start()
    {
        lateness.clear();
        worstAt = 0;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            const double now = benchMs();
            const double late = std::max(0.0, now - last - 5.0);
            last = now;
            if (lateness.empty() || late > longest())
                worstAt = now;
            lateness.push_back(late);
        });
        last = benchMs();
        timer.start();
    }
    void stop() { timer.stop(); }
    double longest() const { return lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()); }
    double middle() const { return median(lateness); }
    // When the tick that came latest came (bench clock, ms).
    double longestEndedAt() const { return worstAt; }

private:
    QTimer timer;
    double last = 0;
    double worstAt = 0;
    std::vector<double> lateness;
};

// Times every event the GUI thread hands out (the outermost dispatch only,
// so nested event loops count once), to name what made the longest stall.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct Entry
    {
        double startMs;
        double durationMs;
        QString what;
    };

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++depth;
        const char *className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        const int type = int(event->type());
        const double start = benchMs();
        const bool result = QApplication::notify(receiver, event);
        const double duration = benchMs() - start;
        --depth;
        if (counting)
            counts[QStringLiteral("%1 \"%2\" event %3").arg(QLatin1String(className), name).arg(type)] += 1;
        if (duration >= 0.5)
            entries.push_back({start, duration,
                               QStringLiteral("%1 \"%2\" event %3").arg(QLatin1String(className), name).arg(type)});
        return result;
    }

    void clear() { entries.clear(); }
    // Counts the events handed out from here on, by receiver and type.
    void countEvents(bool on)
    {
        counting = on;
        if (on)
            counts.clear();
    }
    // The most frequent, with how many.
    QStringList mostCounted(int n) const
    {
        QVector<QPair<int, QString>> ordered;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            ordered.append({it.value(), it.key()});
        std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList out;
        for (int i = 0; i < qMin(n, ordered.size()); ++i)
            out << QStringLiteral("%1 x %2").arg(ordered.at(i).first).arg(ordered.at(i).second);
        return out;
    }
    QString longest() const
    {
        const auto it = std::max_element(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.durationMs < b.durationMs;
        });
        return it == entries.end() ? QStringLiteral("none over 0.5 ms")
                                   : QStringLiteral("%1 ms, %2").arg(it->durationMs, 0, 'f', 1).arg(it->what);
    }
    // The events of 0.5 ms or more that ran in the span (bench clock, ms).
    QStringList during(double fromMs, double toMs) const
    {
        QStringList found;
        for (const Entry &e : entries) {
            if (e.startMs + e.durationMs >= fromMs && e.startMs <= toMs)
                found << QStringLiteral("%1 ms at %2: %3")
                             .arg(e.durationMs, 0, 'f', 1)
                             .arg(e.startMs - fromMs, 0, 'f', 1)
                             .arg(e.what);
        }
        return found;
    }

private:
    int depth = 0;
    std::vector<Entry> entries;
    bool counting = false;
    QHash<QString, int> counts;
};

TimedApplication *timedApp() { return static_cast<TimedApplication *>(qApp); }

// Runs the event loop until done() or the limit.
void runUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

struct Figures
{
    double longestMs = 0;
    double medianMs = 0;
    double cpuPerReading = 0;
    double longestEndedAt = 0;
};

// The window as it is: the engine on its thread, the picture on the writer's.
Figures runThreaded(MainWindow *window, SimulatedStation *station, int cycles, int firstStep)
{
    StallProbe probe;
    const double cpuBefore = processCpuSeconds();
    probe.start();
    for (int i = 0; i < cycles; ++i) {
        station->setCurrentRecord(quint16(0x0100 + 16 * ((firstStep + i) % 100)), record(firstStep + i));
        QSignalSpy shown(window, &MainWindow::readingShown);
        QSignalSpy saved(window, &MainWindow::snapshotSaved);
        QMetaObject::invokeMethod(window, "readfromUSB", Qt::DirectConnection);
        runUntil([&] { return !shown.isEmpty() && !saved.isEmpty(); }, 120000);
    }
    probe.stop();
    return {probe.longest(), probe.middle(), (processCpuSeconds() - cpuBefore) / cycles, probe.longestEndedAt()};
}

// The cycle the way the window used to run it: everything on the GUI thread.
Figures runInline(MainWindow *window, SimulatedStation *station, StationTransport *transport, int cycles,
                  int firstStep)
{
    StationReader reader(transport);
    CurrentReadings values;
    StallProbe probe;
    int done = 0;
    const double cpuBefore = processCpuSeconds();
    probe.start();
    std::function<void()> cycle = [&] {
        station->setCurrentRecord(quint16(0x0100 + 16 * ((firstStep + done) % 100)), record(firstStep + done));
        Reading r;
        r.time = QDateTime::currentDateTime();
        r.stationConnected = reader.readCycle(305.0, 12, 0, values);
        r.fresh = reader.lastCycleDecoded();
        r.values = values;
        r.currentFields = reader.lastRecordFields();
        // What showReading does on the GUI thread, but with the picture
        // encoded here at quality 1, as it was.
        QMetaObject::invokeMethod(window, "pridaj", Qt::DirectConnection);
        QMetaObject::invokeMethod(window, "setNewValue", Qt::DirectConnection);
        QImage image(1000, 715, QImage::Format_RGB16);
        window->render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        SafeFile::writeImage(QStringLiteral("widget-former.png"), image, "png", 1);
        if (++done < cycles)
            QTimer::singleShot(1, cycle);
    };
    QTimer::singleShot(1, cycle);
    runUntil([&] { return done >= cycles; }, 600000);
    QCoreApplication::processEvents();
    probe.stop();
    return {probe.longest(), probe.middle(), (processCpuSeconds() - cpuBefore) / cycles, probe.longestEndedAt()};
}

} // namespace

int main(int argc, char *argv[])
{
    shareOneMallocArena();   // as the program does
    stopBearerPolling();
    skipOpenGlSetup();
    TimedApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"), QStringLiteral("Quick cycles to time."),
                                          QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption slowOption(QStringLiteral("slow-cycles"),
                                        QStringLiteral("Cycles with 900 ms transfers (about 17 s each)."),
                                        QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption idleOption(QStringLiteral("idle-seconds"), QStringLiteral("Idle time to measure."),
                                        QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption qualityOption(QStringLiteral("png-quality"),
                                           QStringLiteral("PNG quality of \"widget.png\" (the program's own by default)."),
                                           QStringLiteral("Q"));
    parser.addOptions({cyclesOption, slowOption, idleOption, qualityOption});
    parser.process(app);
    const int cycles = qMax(1, parser.value(cyclesOption).toInt());
    const int slowCycles = qMax(0, parser.value(slowOption).toInt());
    const int idleSeconds = qMax(1, parser.value(idleOption).toInt());
    if (parser.isSet(qualityOption))
        MainWindow::setSnapshotQuality(parser.value(qualityOption).toInt());

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    const QDir source(QStringLiteral(ORVANTA_SOURCE_DIR));
    for (const char *dir : {"obr", "images"})
        QFile::link(source.filePath(QLatin1String(dir)), QLatin1String(dir));

    FakeHttpServer server;
    server.listen();
    server.setDefaultResponse(FakeHttpServer::makeResponse(200, "ok\n"));
    {
        // A reading interval of an hour: the idle measurement sees the clocks only.
        QFile settingsFile(QStringLiteral("settings.txt"));
        settingsFile.open(QIODevice::WriteOnly);
        settingsFile.write(QStringLiteral("305\n60\n1\n48 612016\n19 131768\nobr/background/desktop.jpg\n10\n10\n"
                                          "Gtk+ Style\n0 255 0\n0 0 0\n50\n0\nno_proxy\n0\n%1\ntqlemin\n%2/picture.png\n")
                               .arg(server.hostAndPort(), server.baseUrl())
                               .toUtf8());
    }
    MainWindow::setTrayAvailableOverride(0);
    MainWindow::setTimedReadings(false);
    const qint64 rssBefore = residentKiB();

    auto simulated = std::make_unique<SimulatedStation>();
    SimulatedStation *station = simulated.get();
    station->setCurrentRecord(0x0100, record(0));
    auto faulty = std::make_unique<FaultyStation>(std::move(simulated));
    FaultyStation *link = faulty.get();

    QElapsedTimer startup;
    startup.start();
    auto *window = new MainWindow(std::move(faulty));
    window->setExitHandler([](int) {});
    QSignalSpy firstShown(window, &MainWindow::readingShown);
    const double windowMs = startup.nsecsElapsed() / 1e6;
    runUntil([&] { return !firstShown.isEmpty(); }, 30000);
    const double firstReadingMs = startup.nsecsElapsed() / 1e6;
    runUntil([] { return false; }, 300);
    const qint64 rssStarted = residentKiB();

    // PNG levels for "widget.png": CPU of one encode and the file's size.
    QImage shot(1000, 715, QImage::Format_RGB16);
    window->render(&shot, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    std::printf("\"widget.png\" at each PNG level (median of 5 encodes on one thread):\n");
    std::printf("  %-22s %10s %10s\n", "quality", "CPU ms", "KiB");
    for (int quality : {1, -1, 40, 50, 80}) {
        std::vector<double> times;
        qint64 size = 0;
        for (int i = 0; i < 5; ++i) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            const double t0 = threadCpuSeconds();
            shot.save(&buffer, "png", quality);
            times.push_back((threadCpuSeconds() - t0) * 1000.0);
            size = bytes.size();
        }
        std::printf("  %-22s %10.1f %10.1f\n",
                    qPrintable(quality == -1 ? QStringLiteral("-1 (Qt's default)") : QString::number(quality)),
                    median(times), size / 1024.0);
    }
    std::printf("  the program writes it at quality %d\n\n", MainWindow::snapshotQualityInUse());

    std::printf("GUI thread stalls while readings are taken (5 ms timer lateness, ms) and CPU per reading:\n");
    std::printf("  %-44s %8s %8s %12s\n", "", "longest", "median", "CPU s/read");
    timedApp()->clear();
    const Figures now = runThreaded(window, station, cycles, 1);
    const QString nowLongest = timedApp()->longest();
    const QStringList nowWorst = timedApp()->during(now.longestEndedAt - now.longestMs - 5.0, now.longestEndedAt);
    const Figures former = runInline(window, station, link, cycles, 1 + cycles);
    std::printf("  %-44s %8.1f %8.2f %12.3f\n", qPrintable(QStringLiteral("now, quick station, %1 cycles").arg(cycles)),
                now.longestMs, now.medianMs, now.cpuPerReading);
    std::printf("  %-44s %8.1f %8.2f %12.3f\n",
                qPrintable(QStringLiteral("former, quick station, %1 cycles").arg(cycles)), former.longestMs,
                former.medianMs, former.cpuPerReading);
    std::printf("    longest event on the GUI thread, now, quick station: %s\n", qPrintable(nowLongest));
    std::printf("    events in its longest stall: %s\n", qPrintable(nowWorst.join(QStringLiteral("; "))));
    if (slowCycles > 0) {
        link->setTransferDelay(900);
        timedApp()->clear();
        const Figures slowNow = runThreaded(window, station, slowCycles, 1000);
        const QString slowLongest = timedApp()->longest();
        const QStringList slowWorst = timedApp()->during(slowNow.longestEndedAt - slowNow.longestMs - 5.0,
                                                         slowNow.longestEndedAt);
        const Figures slowFormer = runInline(window, station, link, 1, 2000);
        link->setTransferDelay(0);
        std::printf("  %-44s %8.1f %8.2f %12s\n",
                    qPrintable(QStringLiteral("now, 900 ms a transfer, %1 cycles").arg(slowCycles)), slowNow.longestMs,
                    slowNow.medianMs, "-");
        std::printf("  %-44s %8.1f %8.2f %12s\n", "former, 900 ms a transfer, 1 cycle", slowFormer.longestMs,
                    slowFormer.medianMs, "-");
        std::printf("    longest event on the GUI thread, now, 900 ms a transfer: %s\n", qPrintable(slowLongest));
        std::printf("    events in its longest stall: %s\n", qPrintable(slowWorst.join(QStringLiteral("; "))));
    }
    std::printf("Window built in %.0f ms; first reading shown %.0f ms after the start\n", windowMs, firstReadingMs);

    // Idle: the event loop with the clocks and nothing else.
    runUntil([] { return false; }, 500);
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;
    QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
    timedApp()->countEvents(true);
    idle.exec();
    timedApp()->countEvents(false);
    const double cpuUsed = processCpuSeconds() - cpuBefore;
    const double wallSeconds = wall.elapsed() / 1000.0;
    std::printf("Idle over %.0f s: %.3f s CPU = %.3f %% of one core\n", wallSeconds, cpuUsed,
                100.0 * cpuUsed / wallSeconds);
    std::printf("  the GUI thread's most frequent events meanwhile: %s\n",
                qPrintable(timedApp()->mostCounted(6).join(QStringLiteral("; "))));
    std::printf("Resident memory: %lld KiB before the window, %lld KiB after the first reading, %lld KiB at the end\n",
                rssBefore, rssStarted, residentKiB());

    delete window;
    delete panel;
    panel = nullptr;
    return 0;
}
