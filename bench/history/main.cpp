// Prints what the history costs on a year of readings every minute (525 600
// records, in memory): the History window from its construction until its
// first chart is painted, each switch of range (from the click until the
// new chart is painted) for every view, the longest stall of the GUI thread
// meanwhile (a 5 ms timer notes how late each tick comes), the query alone,
// and "orvanta --plot" of a year: in this process (query, chart, PNG) and as
// a whole process with the demo station's year. Figures only.
//   QT_QPA_PLATFORM=offscreen orvanta-bench-history [--rounds N]
#include "archive/archivehistorysource.h"
#include "history/historychartview.h"
#include "history/historywindow.h"
#include "history/memoryhistorysource.h"
#include "history/plotrenderer.h"

#include "common/clock.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &now) : m_now(now) {}
    QDateTime now() const override { return m_now; }
    // A zone with summer time, as most users have.
    QTimeZone timeZone() const override { return QTimeZone(QByteArrayLiteral("Europe/Bratislava")); }

private:
    QDateTime m_now;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double maximum(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// A year of readings every minute up to now: daily and yearly swings, a
// little noise, showers now and then, and the odd hour without readings.
std::shared_ptr<MemoryHistorySource> yearOfMinutes(qint64 now)
{
    auto source = std::make_shared<MemoryHistorySource>();
    const int minutes = 365 * 24 * 60;
    source->reserve(minutes);
    quint32 noise = 12345;
    int rain = 0;
    for (int i = 0; i < minutes; ++i) {
        const qint64 t = now - qint64(minutes - i) * MinuteMs;
        if (i % 20000 < 60)
            continue;   // the program off for an hour
        noise = noise * 1664525u + 1013904223u;
        const double jitter = (noise >> 8) / double(1 << 24) - 0.5;
        const double day = std::sin(2 * M_PI * i / 1440.0);
        const double year = std::sin(2 * M_PI * i / double(minutes));
        if ((i / 180) % 9 == 0 && (noise & 0x700) == 0)
            ++rain;
        MemoryHistorySource::Record r(t);
        r.set(HistoryQuantity::OutdoorTemperature, float(10 + 10 * year + 5 * day + jitter))
            .set(HistoryQuantity::IndoorTemperature, float(21.5 + day * 0.5))
            .set(HistoryQuantity::OutdoorHumidity, float(70 - 20 * day + 5 * jitter))
            .set(HistoryQuantity::IndoorHumidity, float(45 + 2 * day))
            .set(HistoryQuantity::Pressure, float(1013 + 12 * std::sin(i / 3000.0) + jitter))
            .set(HistoryQuantity::WindSpeed, float(3 + 2 * day + jitter))
            .set(HistoryQuantity::WindGust, float(5 + 3 * day + jitter))
            .set(HistoryQuantity::Direction, float(22.5 * ((i / 97) % 16)))
            .setRain(quint16(rain & 0xFFFF), rain > 0xFFFF ? 0x80 : 0);
        source->add(r);
    }
    return source;
}

// Notes how late a 5 ms timer on the GUI thread comes while it runs.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const double late = m_clock.nsecsElapsed() / 1e6 - 5.0;
            m_longest = std::max(m_longest, late);
            m_clock.restart();
        });
    }
    void start()
    {
        m_longest = 0.0;
        m_clock.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(0.0, m_longest);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0.0;
};

// Runs the event loop until the window has shown what was asked last, and
// painted it.
double untilPresented(HistoryWindow &window, const std::function<void()> &ask)
{
    QSignalSpy presented(&window, &HistoryWindow::presented);
    QElapsedTimer timer;
    timer.start();
    ask();
    while (presented.isEmpty() || window.isLoading())
        presented.wait(1);
    // Then the paint it asked for.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform says this of every window it shows.
    static QtMessageHandler standard = nullptr;
    standard = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (!message.contains(QLatin1String("propagateSizeHints")) && standard)
            standard(type, context, message);
    });
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("rounds of each figure"),
                                          QStringLiteral("N"), QStringLiteral("5"));
    parser.addOption(roundsOption);
    const QCommandLineOption archiveOption(QStringLiteral("archive"),
                                           QStringLiteral("an archive (orvanta-bench-scale --generate) in place of "
                                                          "the year in memory"),
                                           QStringLiteral("FILE"));
    parser.addOption(archiveOption);
    parser.process(app);
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    // Noon of 2026-06-15, or the hour after an archive's newest record.
    QDateTime fixedNow(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
    if (parser.isSet(archiveOption)) {
        TimeRange span;
        if (ArchiveHistorySource(parser.value(archiveOption)).span(&span, nullptr) && !span.isEmpty())
            fixedNow = QDateTime::fromMSecsSinceEpoch((span.toMs / HourMs + 1) * HourMs, Qt::UTC);
    }
    const FixedClock clock(fixedNow);
    const qint64 now = clock.now().toMSecsSinceEpoch();
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<const HistorySource> source;
    if (parser.isSet(archiveOption)) {
        source = std::make_shared<ArchiveHistorySource>(parser.value(archiveOption));
        std::printf("the archive %s, through ArchiveHistorySource\n\n", qPrintable(parser.value(archiveOption)));
    } else {
        const std::shared_ptr<MemoryHistorySource> memory = yearOfMinutes(now);
        std::printf("a year of readings every minute: %lld records, built in %lld ms\n\n", qint64(memory->size()),
                    timer.elapsed());
        source = memory;
    }

    StallMeter stalls;
    // Opening: construction, show, the first chart (the last 24 hours).
    std::vector<double> open, openStall;
    for (int i = 0; i < rounds; ++i) {
        stalls.start();
        QElapsedTimer t;
        t.start();
        auto *window = new HistoryWindow(source, clock);
        window->resize(1000, 560);
        untilPresented(*window, [window] { window->show(); });
        open.push_back(t.nsecsElapsed() / 1e6);
        QTest::qWait(20);
        openStall.push_back(stalls.stop());
        delete window;
    }
    std::printf("open the window until its first chart: median %.1f ms, longest %.1f ms; GUI stall longest %.1f ms\n\n",
                median(open), maximum(open), maximum(openStall));

    HistoryWindow window(source, clock);
    window.resize(1000, 560);
    untilPresented(window, [&window] { window.show(); });
    const char *const viewNames[] = {"temperature", "humidity", "pressure", "wind", "direction", "rain"};
    const RangeKind ranges[] = {RangeKind::Day, RangeKind::Week, RangeKind::Month, RangeKind::Year};
    std::printf("switch to range (ms, median of %d; GUI stall longest)\n", rounds);
    std::printf("%-12s %10s %10s %10s %10s %12s\n", "view", "24h", "7d", "30d", "1y", "GUI stall");
    double worstSwitch = 0.0, worstStall = 0.0;
    for (int view = 0; view < 6; ++view) {
        untilPresented(window, [&] { window.showView(HistoryWindow::View(view)); });
        std::printf("%-12s", viewNames[view]);
        double viewStall = 0.0;
        for (RangeKind range : ranges) {
            std::vector<double> times;
            for (int i = 0; i < rounds; ++i) {
                // From another range, so every switch asks anew.
                untilPresented(window, [&] { window.showRange(range == RangeKind::Day ? RangeKind::Week : RangeKind::Day); });
                stalls.start();
                times.push_back(untilPresented(window, [&] { window.showRange(range); }));
                QTest::qWait(20);   // the tick after a long paint tells how long it held the thread
                viewStall = std::max(viewStall, stalls.stop());
            }
            worstSwitch = std::max(worstSwitch, maximum(times));
            std::printf(" %10.1f", median(times));
        }
        worstStall = std::max(worstStall, viewStall);
        std::printf(" %12.1f\n", viewStall);
    }
    std::printf("slowest switch %.1f ms; GUI stall longest %.1f ms\n\n", worstSwitch, worstStall);
    // One paint of the chart of a year (what each frame of a pan costs).
    for (int view : {0, 3, 5}) {
        untilPresented(window, [&] { window.showView(HistoryWindow::View(view)); });
        untilPresented(window, [&] { window.showRange(RangeKind::Year); });
        std::vector<double> paints;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            window.chartView()->viewport()->repaint();
            paints.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("paint of the chart, a year, %-12s median %.1f ms\n", viewNames[view], median(paints));
    }
    std::printf("\n");

    // The query alone, as the worker runs it: the year in 1000 columns.
    for (HistoryQuantity q : {HistoryQuantity::OutdoorTemperature, HistoryQuantity::Rain, HistoryQuantity::Direction}) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) {
            ChartRequest request;
            request.quantities = {q};
            request.range = lastRange(RangeKind::Year, now);
            request.columns = 1000;
            request.nowMs = now;
            QElapsedTimer t;
            t.start();
            const ChartData data = loadChartData(*source, request);
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("query of a year, %-10s (with the rain totals): median %.1f ms\n", qPrintable(historyQuantityName(q)),
                    median(times));
    }

    // --plot of a year in this process: query, chart, PNG.
    std::vector<double> plots;
    for (int i = 0; i < rounds; ++i) {
        PlotOptions options;
        options.range = RangeKind::Year;
        QElapsedTimer t;
        t.start();
        QString error;
        const QImage image = renderPlot(*source, options, now, clock.timeZone(), app.palette(), app.font(), &error);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "png");
        plots.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("\n--plot tout --range 1y in this process (query, chart, PNG of 800x400): median %.1f ms\n", median(plots));

    // The whole program, with the demo station's year (made on the spot).
    QTemporaryDir dir;
    std::vector<double> whole;
    for (int i = 0; i < rounds; ++i) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        QElapsedTimer t;
        t.start();
        process.start(QStringLiteral(ORVANTA_EXECUTABLE),
                      {QStringLiteral("--demo"), QStringLiteral("--plot"), QStringLiteral("tout"), QStringLiteral("--range"),
                       QStringLiteral("1y"), QStringLiteral("--output"), dir.filePath(QStringLiteral("year.png"))});
        process.waitForFinished(60000);
        whole.push_back(t.nsecsElapsed() / 1e6);
        if (process.exitCode() != 0)
            std::printf("orvanta --plot failed: %s\n", process.readAllStandardError().constData());
    }
    std::printf("orvanta --demo --plot tout --range 1y, whole process: median %.0f ms, longest %.0f ms\n", median(whole),
                maximum(whole));
    return 0;
}
