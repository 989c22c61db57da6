// What the archive costs at scale, on archives this program writes itself:
//   orvanta-bench-scale --generate FILE --days N --interval MINUTES
//       a station's records every MINUTES for N days up to the last full hour
//       (or --now SECONDS; daily and yearly swings, showers, the odd hour without records),
//       stored as the backfill stores them
//   orvanta-bench-scale --measure FILE [--rounds N]
//       its size a record, and what the History window's worker, "--plot"
//       and the rain totals cost on it: the span, and loadChartData() of
//       each view for 24 hours, 7, 30 days and a year, through
//       ArchiveHistorySource as the program uses it
//   orvanta-bench-scale --chart FILE QUANTITY RANGE
//       one chart's data alone (for the peak memory: /usr/bin/time -v)
// Figures only, never a pass/fail.
#include "archive/archivehistorysource.h"
#include "archive/readingarchive.h"
#include "history/chartdata.h"
#include "history/historyrange.h"
#include "tests/support/stationrecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Up to the last full hour (so that "orvanta --plot" of the last 24 hours
// finds the records), or as --now says; --measure takes the newest record's.
qint64 Now = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;

// A station record as the tests build it, with its delay byte.
QByteArray record(int inHum, int inTemp, int outHum, int outTemp, int pressure, int speed, int gust, int sector,
                  int rain, int status, int delay)
{
    QByteArray r = stationRecord(inHum, inTemp, outHum, outTemp, pressure, speed, gust, sector, rain, status);
    r[0] = char(delay);
    return r;
}

int generate(const QString &path, int days, int interval)
{
    ReadingArchive archive(path);
    const int count = days * 1440 / interval;
    quint32 noise = 12345;
    int rain = 0;
    QVector<HistoryRecord> batch;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const qint64 t = Now - qint64(count - i) * interval * 60;
        const int minute = i * interval;
        if (minute % 20000 < 60)
            continue;   // the program off for an hour
        noise = noise * 1664525u + 1013904223u;
        const double jitter = (noise >> 8) / double(1 << 24) - 0.5;
        const double day = std::sin(2 * M_PI * minute / 1440.0);
        const double year = std::sin(2 * M_PI * minute / (365.0 * 1440));
        if ((minute / 180) % 9 == 0 && (noise & 0x700) == 0)
            rain += interval;
        const int out = int(std::lround(10 * (10 + 12 * year + 6 * day + jitter)));
        batch << HistoryRecord{quint16(0x0100 + (i % 4080) * 16), t,
                               record(45 + int(2 * day), int(215 + 5 * day), int(70 - 20 * day + 5 * jitter), out,
                                      int(10130 + 120 * std::sin(minute / 3000.0) + 10 * jitter),
                                      int(30 + 20 * day + 10 * jitter), int(50 + 30 * day + 10 * jitter),
                                      (minute / 97) % 16, rain & 0xFFFF, rain > 0xFFFF ? 0x80 : 0, interval)};
        if (batch.size() == 5000) {
            QString error;
            if (!archive.storeHistory(batch, 300.0, false, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            batch.clear();
        }
    }
    QString error;
    if (!archive.storeHistory(batch, 300.0, false, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d records every %d minutes written in %.1f s\n", archive.recordCount(), interval,
                timer.elapsed() / 1000.0);
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

ChartRequest request(const QVector<HistoryQuantity> &quantities, RangeKind range)
{
    ChartRequest r;
    r.quantities = quantities;
    r.range = lastRange(range, Now * 1000);
    r.columns = 920;   // the History window of 1000x560
    r.zone = QTimeZone(QByteArrayLiteral("Europe/Bratislava"));
    r.nowMs = Now * 1000;
    return r;
}

int measure(const QString &path, int rounds)
{
    ReadingArchive archive(path, ReadingArchive::Mode::ReadOnly);
    qint64 oldest = 0;
    qint64 newest = 0;
    if (archive.timeSpan(&oldest, &newest))
        Now = newest / 1000 / 3600 * 3600 + 3600;
    const int records = archive.recordCount();
    const qint64 size = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    std::printf("%s: %d records, %.1f MB, %.1f bytes a record\n", qPrintable(QFileInfo(path).fileName()), records,
                size / 1e6, double(size) / std::max(1, records));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT name, sum(pgsize) FROM dbstat GROUP BY name ORDER BY 2 DESC"));
        while (q.next())
            std::printf("  %-22s %6.1f MB\n", qPrintable(q.value(0).toString()), q.value(1).toDouble() / 1e6);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    archive.close();

    const ArchiveHistorySource source(path);
    std::vector<double> spans;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        TimeRange span;
        source.span(&span, nullptr);
        spans.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("span of the archive: median %.2f ms\n", median(spans));
    const struct
    {
        const char *name;
        QVector<HistoryQuantity> quantities;
    } views[] = {
        {"temperature", {HistoryQuantity::OutdoorTemperature, HistoryQuantity::IndoorTemperature}},
        {"feels like", {HistoryQuantity::FeelsLike, HistoryQuantity::DewPoint}},
        {"pressure", {HistoryQuantity::Pressure}},
        {"wind", {HistoryQuantity::WindSpeed, HistoryQuantity::WindGust}},
        {"direction", {HistoryQuantity::Direction}},
        {"rain", {HistoryQuantity::Rain}},
    };
    std::printf("chart data as the window's worker loads it (ms, median of %d, with the rain totals)\n", rounds);
    std::printf("%-12s %9s %9s %9s %9s\n", "view", "24h", "7d", "30d", "1y");
    for (const auto &view : views) {
        std::printf("%-12s", view.name);
        for (RangeKind range : {RangeKind::Day, RangeKind::Week, RangeKind::Month, RangeKind::Year}) {
            std::vector<double> times;
            for (int i = 0; i < rounds; ++i) {
                QElapsedTimer t;
                t.start();
                const ChartData data = loadChartData(source, request(view.quantities, range));
                times.push_back(t.nsecsElapsed() / 1e6);
                if (!data.error.isEmpty())
                    std::printf("\n%s\n", qPrintable(data.error));
            }
            std::printf(" %9.1f", median(times));
        }
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--now")))
        Now = args.at(args.indexOf(QStringLiteral("--now")) + 1).toLongLong();
    auto value = [&args](const char *name, const QString &fallback = QString()) {
        const int at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    if (args.contains(QStringLiteral("--generate")))
        return generate(value("--generate"), value("--days", QStringLiteral("365")).toInt(),
                        value("--interval", QStringLiteral("1")).toInt());
    if (args.contains(QStringLiteral("--measure")))
        return measure(value("--measure"), value("--rounds", QStringLiteral("5")).toInt());
    const int chart = args.indexOf(QStringLiteral("--chart"));
    if (chart > 0 && chart + 3 < args.size()) {
        const ArchiveHistorySource source(args.at(chart + 1));
        {
            ReadingArchive archive(args.at(chart + 1), ReadingArchive::Mode::ReadOnly);
            qint64 oldest = 0;
            qint64 newest = 0;
            if (archive.timeSpan(&oldest, &newest))
                Now = newest / 1000 / 3600 * 3600 + 3600;
        }
        const auto quantity = historyQuantityFromName(args.at(chart + 2));
        const auto range = rangeKindFromName(args.at(chart + 3));
        if (!quantity || !range)
            return 2;
        QElapsedTimer t;
        t.start();
        const ChartData data = loadChartData(source, request({*quantity}, *range));
        std::printf("%s %s: %.1f ms%s\n", qPrintable(args.at(chart + 2)), qPrintable(args.at(chart + 3)),
                    t.nsecsElapsed() / 1e6, data.error.isEmpty() ? "" : qPrintable(data.error));
        return 0;
    }
    std::fprintf(stderr, "orvanta-bench-scale --generate FILE --days N --interval MINUTES | --measure FILE | "
                         "--chart FILE QUANTITY RANGE\n");
    return 2;
}
