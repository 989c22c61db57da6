// What the archive costs: one reading cycle's write (and its share of the
// cycle), and a synthetic year of readings a minute apart: its size on disk,
// the time to store it, to export it as CSV, to work out daily minimum,
// maximum and mean for the year, and to draw downsampled series of several
// ranges. Prints figures; it judges nothing.
//   orvanta-bench-archive [--rows N] [--cycles N] [--dir DIR]
#include "archive/csvexport.h"
#include "archive/readingarchive.h"
#include "engine/readingengine.h"
#include "station/demoweather.h"
#include "station/simulatedstation.h"
#include "tests/support/manualclock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Both the single-cycle write test and the year place their readings at YearStart + i * 60, so
// reading i is stored i minutes after this start.
constexpr qint64 YearStart = 1767225600;   // 2026-01-01 00:00 UTC

// Takes the vector by value, so sorting leaves the caller's times in the order they were measured.
// For an even count it returns the upper middle: four times give index 2, the third smallest. An
// empty vector gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Times a single call of work and converts nanoseconds to milliseconds, so 2 500 000 ns becomes
// 2.5 ms.
double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Keeps the median of runs timings, so one slow run does not set the figure. A runs of 0 leaves
// times empty and gives 0.
double medianOf(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(milliseconds(work));
    return median(times);
}

// The engine's cycle over a simulated station, with and without its archive:
// the station moves on to a new record every fifth cycle, as one storing
// every five minutes does when read every minute.
std::vector<double> cycleTimes(int cycles, bool withArchive)
{
    // The manual clock moves only when advanceSecs is called below, so each cycle happens exactly
    // 60 s after the one before.
    ManualClock clock(QDateTime(QDate(2026, 6, 21), QTime(12, 0), Qt::UTC));
    DemoWeather weather(7);
    auto simulated = std::make_unique<SimulatedStation>();
    // The raw pointer stays valid after the unique_ptr is moved into the engine. The loop uses it
    // to hand the station each new record while the engine owns it.
    SimulatedStation *station = simulated.get();
    SettingsData settings;
    settings.readingTime = 1;
    ReadingEngine engine(std::move(simulated), clock, settings);
    engine.setTimedReadings(false);
    // An empty archive path sets up the run without the archive. The run with the archive leaves
    // the engine's default untouched.
    if (!withArchive)
        engine.setArchivePath(QString());
    std::vector<double> times;
    for (int i = 0; i < cycles; ++i) {
        // i / 5 keeps the same record for five cycles, and its first byte counts 0 to 4. The
        // pointer moves 16 every fifth cycle: cycles 0–4 use 0x0100, cycles 5–9 use 0x0110.
        QByteArray record = weather.record(i / 5, quint16(i));
        record[0] = char(i % 5);
        station->setCurrentRecord(quint16(0x0100 + (i / 5) * 16), record);
        // Only runCycle is inside the timed lambda; advancing the clock is not measured.
        times.push_back(milliseconds([&engine] { engine.runCycle(); }));
        clock.advanceSecs(60);
    }
    return times;
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Readings of the synthetic year."),
                                        QStringLiteral("N"), QStringLiteral("525600"));
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"), QStringLiteral("Reading cycles timed."),
                                          QStringLiteral("N"), QStringLiteral("300"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Where the files go (a scratch folder)."),
                                       QStringLiteral("DIR"));
    parser.addOptions({rowsOption, cyclesOption, dirOption});
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    const int cycles = parser.value(cyclesOption).toInt();

    // QTemporaryDir fills in the XXXXXX itself and removes the folder and everything in it when
    // scratch is destroyed at the end of main.
    QTemporaryDir scratch(parser.isSet(dirOption) ? parser.value(dirOption) + QStringLiteral("/bench-XXXXXX")
                                                  : QDir::tempPath() + QStringLiteral("/orvanta-bench-XXXXXX"));
    // The current directory must be the scratch folder, because every file below is named by a
    // relative path such as archive.sqlite or year.sqlite.
    if (!scratch.isValid() || !QDir::setCurrent(scratch.path())) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }

    // --- one reading cycle ---------------------------------------------------
    {
        const std::vector<double> with = cycleTimes(cycles, true);
        // Removing the file between runs means the run without the archive, and then the
        // write-only test, each start with no file left over from the run before.
        QFile::remove(QStringLiteral("archive.sqlite"));
        const std::vector<double> without = cycleTimes(cycles, false);
        QFile::remove(QStringLiteral("archive.sqlite"));

        // The archive's write alone, the same pattern of records.
        ReadingArchive archive;
        DemoWeather weather(7);
        std::vector<double> writes;
        for (int i = 0; i < cycles; ++i) {
            ReadingArchive::LiveRecord live;
            live.time = YearStart + i * 60;
            live.pointer = quint16(0x0100 + (i / 5) * 16);
            live.current = weather.record(i / 5, quint16(i));
            live.current[0] = char(i % 5);
            // Every fifth write after the first also carries the record just finished. At i = 5,
            // previous is record 0 with its first byte set to 5, one past the 0–4 the current
            // records use.
            if (i % 5 == 0 && i > 0) {
                live.previous = weather.record(i / 5 - 1, quint16(i - 1));
                live.previous[0] = char(5);
            }
            writes.push_back(milliseconds([&archive, &live] { archive.storeLive(live); }));
        }
        const double cycleWith = median(with);
        const double cycleWithout = median(without);
        const double write = median(writes);
        std::printf("reading cycle (simulated station, %d cycles): median %.3f ms with the archive, %.3f ms without\n",
                    cycles, cycleWith, cycleWithout);
        // The second share divides by 60000 ms, one minute, the interval the cycles are a minute
        // apart in.
        std::printf("one cycle's archive write: median %.3f ms (%.0f %% of the cycle; %.4f %% of a 1-minute interval)\n",
                    write, 100.0 * write / cycleWith, 100.0 * write / 60000.0);
        QFile::remove(QStringLiteral("archive.sqlite"));
    }

    // --- a year of readings a minute apart -----------------------------------
    const QString path = QStringLiteral("year.sqlite");
    {
        // The readings are made first: only storing them is timed.
        DemoWeather weather(11);
        QVector<HistoryRecord> year;
        year.reserve(rows);
        // The whole year is built before the timer starts, so only storing is measured.
        for (int i = 0; i < rows; ++i) {
            QByteArray record = weather.record(i, quint16(i / 50));
            record[0] = char(1);
            // The pointer wraps every 4080 readings. The highest is 0x0100 + 4079 * 16 = 65520,
            // which still fits in a quint16, and reading 4080 gets 0x0100 again.
            year << HistoryRecord{quint16(0x0100 + (i % 4080) * 16), YearStart + qint64(i) * 60, record};
        }
        ReadingArchive archive(path);
        const double insert = milliseconds([&] {
            // mid returns a shorter last batch when rows is not a multiple of 500. The default
            // 525600 rows give 1051 full batches and a last one of 100.
            for (int i = 0; i < rows; i += 500) {
                if (!archive.storeHistory(year.mid(i, 500), 305.0, false)) {
                    std::fprintf(stderr, "store failed\n");
                    std::exit(1);
                }
            }
        });
        // insert is in milliseconds, so insert * 1000 / rows is microseconds per reading.
        std::printf("year of %d readings: stored in %.1f s (batches of 500, as the backfill stores), %.1f µs a reading\n",
                    rows, insert / 1000.0, insert * 1000.0 / rows);
        // This is measured while the archive object is still alive, so the -wal file is reported
        // separately from the main file.
        std::printf("  size while open: %.1f MB file + %.1f MB WAL\n", sizeOf(path) / 1e6,
                    sizeOf(path + QStringLiteral("-wal")) / 1e6);
    }
    // This is measured after the block has closed and the writing archive has been destroyed.
    std::printf("  size on disk: %.1f MB (%.0f bytes a reading)\n", sizeOf(path) / 1e6, double(sizeOf(path)) / rows);

    ReadingArchive reader(path, ReadingArchive::Mode::ReadOnly);
    // The reader is constructed before the timer starts, so only open is timed.
    const double open = milliseconds([&reader] { reader.open(); });
    std::printf("  opening it: %.1f ms\n", open);

    const double exportTime = milliseconds([&path] {
        if (!CsvExport::exportFile(path, QStringLiteral("year.csv"), QDate(), QDate()))
            std::fprintf(stderr, "export failed\n");
    });
    std::printf("  CSV export: %.1f s, %.1f MB\n", exportTime / 1000.0, sizeOf(QStringLiteral("year.csv")) / 1e6);
    QFile::remove(QStringLiteral("year.csv"));

    const QDate first(2026, 1, 1);
    // 2026 is not a leap year, so addDays(364) gives 31 December, and first to last spans 365 days
    // inclusive.
    const QDate last = first.addDays(364);
    int days = 0;
    // days is overwritten on every run and keeps the count from the last run.
    const double dailyUtc = medianOf(7, [&] {
        days = reader.dailySummaries(Quantity::OutdoorTemperature, first, last).size();
    });
    const double dailyLocal = medianOf(7, [&] {
        reader.dailySummaries(Quantity::OutdoorTemperature, first, last, QTimeZone(QByteArrayLiteral("Europe/Bratislava")));
    });
    const double dailyHalfHour = medianOf(7, [&] {
        // Europe/Bratislava has summer time, and Asia/Kolkata is offset by a half hour. Each is
        // timed against the UTC figure.
        reader.dailySummaries(Quantity::OutdoorTemperature, first, last, QTimeZone(QByteArrayLiteral("Asia/Kolkata")));
    });
    std::printf("  daily min/max/mean for the year (%d days): %.1f ms UTC, %.1f ms Europe/Bratislava, "
                "%.1f ms Asia/Kolkata (target below 100 ms)\n",
                days, dailyUtc, dailyLocal, dailyHalfHour);

    struct Range
    {
        const char *name;
        qint64 seconds;
    };
    // The two odd spans are 1000 times a bucket width. Asked for 1000 buckets, 599 * 1000 s gives
    // buckets of 599 s, as the entry's name states.
    const Range ranges[] = {
        {"an hour", 3600},
        {"a day", 86400},
        {"6.9 days (buckets of 599 s, from the rows: the slowest)", 599 * 1000},
        {"a week", 7 * 86400},
        {"41 days (buckets of 3599 s, from the 10-minute sums)", 3599 * 1000},
        {"a month", 30 * 86400},
        {"a year", 365 * 86400},
    };
    double slowest = 0.0;
    for (const Range &range : ranges) {
        const QDateTime from = QDateTime::fromSecsSinceEpoch(YearStart + 90 * 86400, Qt::UTC);
        // Ranges shorter than 300 days start 90 days into the year and are capped at 275 days, so
        // they end within the year. A month runs from day 90 to day 120.
        const QDateTime to = from.addSecs(std::min<qint64>(range.seconds, 365 * 86400 - 90 * 86400));
        // Ranges of 300 days or more, here only the year, start at YearStart and run for their
        // full length.
        const QDateTime start = range.seconds >= 300 * 86400 ? QDateTime::fromSecsSinceEpoch(YearStart, Qt::UTC) : from;
        const QDateTime end = range.seconds >= 300 * 86400 ? start.addSecs(range.seconds) : to;
        int buckets = 0;
        const double t = medianOf(7, [&] {
            // buckets keeps the size from the last of the seven runs.
            buckets = reader.series(Quantity::OutdoorTemperature, start, end, 1000).buckets.size();
        });
        // slowest is the largest median over all ranges, which the final line reports.
        slowest = std::max(slowest, t);
        std::printf("  series of %s in up to 1000 buckets: %.1f ms (%d buckets)\n", range.name, t, buckets);
    }
    std::printf("  slowest series: %.1f ms (target below 50 ms)\n", slowest);
    return 0;
}
