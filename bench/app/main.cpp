// Prints what the program costs: one reading cycle split into its steps,
// start-up time until the panel shows, idle CPU with the clock running, and
// resident memory. Figures only; nothing passes or fails.
//   orvanta-bench-app [--cycles N] [--idle-seconds S]
// Runs in a scratch directory of its own with the pictures linked in and
// every web address on a local server; use QT_QPA_PLATFORM=offscreen
// without a display.
#include "app/mainwindow.h"
#include "panel/panel.h"
#include "station/simulatedstation.h"
#include "station/stationreader.h"
#include "tests/support/fakehttpserver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * 4;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QByteArray record(int step)
{
    QByteArray r = QByteArray::fromHex("052be000572500912622357a050d0000");
    r[5] = char(0x25 + step % 40);   // outdoor temperature walks
    r[9] = char(step % 60);          // wind speed
    r[12] = char(step % 16);         // direction
    return r;
}

struct Step
{
    const char *name;
    std::vector<double> ms;
    void add(qint64 ns) { ms.push_back(ns / 1e6); }
    double median()
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0.0 : ms[ms.size() / 2];
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"), QStringLiteral("Cycles to time."), QStringLiteral("N"),
                                          QStringLiteral("20"));
    const QCommandLineOption idleOption(QStringLiteral("idle-seconds"), QStringLiteral("Idle time to measure."),
                                        QStringLiteral("S"), QStringLiteral("60"));
    parser.addOptions({cyclesOption, idleOption});
    parser.process(app);
    const int cycles = qMax(1, parser.value(cyclesOption).toInt());
    const int idleSeconds = qMax(1, parser.value(idleOption).toInt());

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    const QDir source(QStringLiteral(ORVANTA_SOURCE_DIR));
    for (const char *dir : {"obr", "images"})
        QFile::link(source.filePath(QLatin1String(dir)), QLatin1String(dir));

    FakeHttpServer server;
    server.listen();
    server.setDefaultResponse(FakeHttpServer::makeResponse(200, "ok\n"));
    {
        // A reading interval of an hour: the idle measurement sees the clock only.
        QFile settingsFile(QStringLiteral("settings.txt"));
        settingsFile.open(QIODevice::WriteOnly);
        settingsFile.write(QStringLiteral("305\n60\n1\n48 612016\n19 131768\nobr/background/desktop.jpg\n10\n10\n"
                                          "Gtk+ Style\n0 255 0\n0 0 0\n50\n0\nno_proxy\n0\n%1\ntqlemin\n%2/picture.png\n")
                               .arg(server.hostAndPort(), server.baseUrl())
                               .toUtf8());
    }
    MainWindow::setTrayAvailableOverride(0);
    const qint64 rssBefore = residentKiB();

    auto simulated = std::make_unique<SimulatedStation>();
    SimulatedStation *station = simulated.get();
    station->setCurrentRecord(0x0100, record(0));

    // Start-up: from the window's construction (which runs the first cycle)
    // until the panel is on the screen.
    QElapsedTimer startup;
    startup.start();
    auto *window = new MainWindow(std::move(simulated));
    window->setExitHandler([](int) {});
    while (!(panel->windowHandle() && panel->windowHandle()->isExposed()) && startup.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double startupMs = startup.nsecsElapsed() / 1e6;
    const qint64 rssStarted = residentKiB();

    // One cycle, step by step, the way readfromUSB runs them.
    Step stationStep{"station reads and decoding", {}};
    Step gaugesStep{"gauges and tooltip", {}};
    Step panelStep{"panel (with its upload every 30th call)", {}};
    Step paintStep{"window paint (render)", {}};
    Step pngStep{"render and save widget.png", {}};
    Step wholeStep{"whole cycle (readfromUSB)", {}};
    StationReader reader(station);
    CurrentReadings readings;
    QImage canvas(1000, 715, QImage::Format_RGB16);
    QElapsedTimer t;
    for (int i = 1; i <= cycles; ++i) {
        station->setCurrentRecord(quint16(0x0100 + 16 * (i % 100)), record(i));
        t.start();
        reader.readCycle(305.0, 12, 0, readings);
        stationStep.add(t.nsecsElapsed());
        t.start();
        QMetaObject::invokeMethod(window, "pridaj", Qt::DirectConnection);
        gaugesStep.add(t.nsecsElapsed());
        t.start();
        QMetaObject::invokeMethod(window, "setNewValue", Qt::DirectConnection);
        panelStep.add(t.nsecsElapsed());
        t.start();
        window->render(&canvas, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        paintStep.add(t.nsecsElapsed());
        t.start();
        QMetaObject::invokeMethod(window, "savePNG", Qt::DirectConnection);
        pngStep.add(t.nsecsElapsed());
        t.start();
        QMetaObject::invokeMethod(window, "readfromUSB", Qt::DirectConnection);
        wholeStep.add(t.nsecsElapsed());
        QCoreApplication::processEvents();
    }

    std::printf("Reading cycle, median of %d (ms):\n", cycles);
    for (Step *s : {&stationStep, &gaugesStep, &panelStep, &paintStep, &pngStep, &wholeStep})
        std::printf("  %-42s %9.2f\n", s->name, s->median());
    std::printf("Start-up to the panel shown: %.0f ms\n", startupMs);

    // Idle: the event loop with the 500 ms clock and nothing else.
    QCoreApplication::processEvents();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;
    QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpuUsed = cpuSeconds() - cpuBefore;
    const double wallSeconds = wall.elapsed() / 1000.0;
    std::printf("Idle over %.0f s with the clock running: %.3f s CPU = %.3f %% of one core\n", wallSeconds, cpuUsed,
                100.0 * cpuUsed / wallSeconds);
    std::printf("Resident memory: %lld KiB before the window, %lld KiB after start-up, %lld KiB after the idle time\n",
                rssBefore, rssStarted, residentKiB());

    delete window;
    delete panel;
    panel = nullptr;
    return 0;
}
