// The archive as the History window reads it: columns with their true
// extremes and times, lost values as gaps, the raw rain counts.
#include "archive/archivehistorysource.h"
#include "archive/readingarchive.h"
#include "tests/support/stationrecord.h"
#include "history/chartdata.h"
#include "history/raintotals.h"
#include "history/windrose.h"

#include <QFile>
#include <QTextStream>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 T0 = 1782043200;   // 2026-06-21 12:00 UTC
// Milliseconds since the epoch, the unit that TimeRange, Bucket and RainCount use.
constexpr qint64 T0Ms = T0 * 1000;
constexpr int NotMeasured = 0xFFFF;

// Outdoor temperatures (tenths) a minute apart; NotMeasured is the lost sensor's marker.
const int Temperatures[] = {100, 120, -35, 80, NotMeasured, NotMeasured, 95, 97, 140, 60};

// Only the outdoor temperature, wind, gust and direction vary with i. i must stay within 0 to 9,
// the size of Temperatures. For example, recordAt(2) stores -35 tenths, which the tests read as
// -3.5. The wind direction i % 16 gives 45 degrees at i = 2.
QByteArray recordAt(int i, int rain = 0, int status = 0)
{
    QByteArray r = stationRecord(45, 215, 70, Temperatures[i], 10100, 20 + i, 30 + i, i % 16, rain, status);
    r[0] = 0;
    return r;
}

// Three days of a record a minute: weather that moves every minute, the odd
// lost outdoor sensor, an afternoon without records, showers, a count that
// runs over and a reset.
QVector<HistoryRecord> threeDays(qint64 start)
{
    // Times are start + i * 60, one record a minute. The 200 minutes from 1500 to 1699 are
    // skipped, which leaves 4120 of the 4320.
    QVector<HistoryRecord> records;
    int rain = 65000;
    int status = 0;
    for (int i = 0; i < 3 * 1440; ++i) {
        if (i >= 1500 && i < 1700)
            continue;   // the program was off
        // Rain falls in every 90-minute block whose index gives 2 modulo 7, on every third minute.
        // It adds 2 when the minute is also a multiple of 5, otherwise 1.
        if ((i / 90) % 7 == 2 && i % 3 == 0)
            rain += 1 + (i % 5 == 0);
        if (rain > 65535) {
            rain -= 65536;
            status = 0x80;
        }
        // From minute 3000 the count restarts at (i - 3000) / 20 with status 0. For example, i =
        // 3000 gives 0 and i = 3059 gives 2.
        const int count = i >= 3000 ? (i - 3000) / 20 : rain;   // batteries changed
        // Minutes 0, 997, 1994, 2991 and 3988 carry the lost-sensor marker. All other temperatures
        // fall between 31 and 309 tenths.
        const int temperature = (i % 997 == 0) ? NotMeasured : 50 + (i * 37) % 260 - (i / 60) % 20;
        QByteArray r = stationRecord(40 + i % 11, 200 + i % 30, 50 + (i * 7) % 45, temperature, 10000 + i % 150,
                                     (i * 13) % 90, (i * 17) % 150, i % 16, count, i >= 3000 ? 0 : status);
        r[0] = char(1);
        records << HistoryRecord{quint16(0x0100 + (i % 4000) * 16), start + i * 60, r};
    }
    return records;
}

} // namespace

// initTestCase builds the shared ten-record archive at path. The larger tests build their own
// files in scratch on first use and reuse them for later data rows, since each build first checks
// whether its file exists.
class TestArchiveHistorySource : public QObject
{
    Q_OBJECT

private:
    // Deletes every archive created in it when the test object is destroyed.
    QTemporaryDir scratch;
    QString path;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        path = scratch.filePath(QStringLiteral("archive.sqlite"));
        ReadingArchive archive(path);
        for (int i = 0; i < 10; ++i) {
            ReadingArchive::LiveRecord r;
            r.time = T0 + i * 60;
            r.pointer = quint16(0x0100 + i * 16);
            // The count runs over between the last two records.
            r.current = recordAt(i, i < 9 ? 65530 + i : 2, i < 9 ? 0 : 0x80);
            QString error;
            QVERIFY2(archive.storeLive(r, &error), qPrintable(error));
        }
    }

    // The range is three days minus 777 s, 258,423,000 ms. Seventy-two columns are therefore just
    // under an hour wide, while 700 columns are about 6.2 minutes each, narrower than an hour.
    void wideColumnsFromTheSumsMatchTheRows_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<qint64>("fromOffset");
        QTest::newRow("hours, aligned") << 72 << qint64(0);
        QTest::newRow("hours, ragged ends") << 50 << qint64(1234);
        QTest::newRow("rows only (narrow columns)") << 700 << qint64(0);
    }

    // Checks series() against figures recomputed here from every row that forEachRecord returns,
    // for four quantities over the same range.
    void wideColumnsFromTheSumsMatchTheRows()
    {
        QFETCH(int, columns);
        QFETCH(qint64, fromOffset);
        const QString file = scratch.filePath(QStringLiteral("days.sqlite"));
        if (!QFile::exists(file)) {
            ReadingArchive archive(file);
            const QVector<HistoryRecord> records = threeDays(T0);
            // Stored in pieces, each a transaction of its own, as the
            // backfill stores them.
            for (int from = 0; from < records.size(); from += 500)
                QVERIFY(archive.storeHistory(records.mid(from, 500), 0.0, false));
        }
        const ArchiveHistorySource source(file);
        ReadingArchive archive(file, ReadingArchive::Mode::ReadOnly);
        const TimeRange range{T0Ms + fromOffset * 1000, T0Ms + 3 * 86400000LL - 777000};
        for (HistoryQuantity q : {HistoryQuantity::OutdoorTemperature, HistoryQuantity::Pressure,
                                  HistoryQuantity::DewPoint, HistoryQuantity::FeelsLike}) {
            // Maps each chart quantity to the archive column it is read from; pressure comes from
            // the relative-pressure column.
            const Quantity column = q == HistoryQuantity::OutdoorTemperature ? Quantity::OutdoorTemperature
                                    : q == HistoryQuantity::Pressure        ? Quantity::RelativePressure
                                    : q == HistoryQuantity::DewPoint        ? Quantity::DewPoint
                                                                            : Quantity::FeelsLike;
            // The same worked out here from every record.
            QVector<double> minimum(columns, 1e9), maximum(columns, -1e9), sum(columns, 0.0);
            QVector<int> count(columns, 0);
            double lowest = 1e9;
            qint64 lowestAt = 0;
            QVERIFY(archive.forEachRecord(QDateTime::fromMSecsSinceEpoch(range.fromMs, Qt::UTC),
                                          QDateTime::fromMSecsSinceEpoch(range.toMs, Qt::UTC), [&](const ArchivedRecord &r) {
                const std::optional<double> v = r.value(column);
                // A record with no value for this quantity, such as a lost sensor, adds nothing to
                // any column, just as the chart leaves a gap.
                if (!v)
                    return true;
                // Rounds down in 64-bit arithmetic. For example, with 72 columns a record 90
                // minutes in gives 5,400,000 * 72 / 258,423,000 = 1.5, which is column 1.
                const int c = int((r.time * 1000 - range.fromMs) * columns / range.length());
                minimum[c] = std::min(minimum[c], *v);
                maximum[c] = std::max(maximum[c], *v);
                sum[c] += *v;
                ++count[c];
                // The strict comparison keeps the earliest time when the lowest value occurs more
                // than once.
                if (*v < lowest) {
                    lowest = *v;
                    lowestAt = r.time * 1000;
                }
                return true;
            }));
            QVector<Bucket> buckets;
            QString error;
            QVERIFY2(source.series(q, range, columns, &buckets, &error), qPrintable(error));
            int values = 0;
            for (const Bucket &b : buckets) {
                values += b.count;
                // Empty buckets are skipped for the checks below, but their zero counts have
                // already been added.
                if (b.count == 0)
                    continue;
                // A slot belongs to the column it starts in: a column's
                // neighbour may hold the hour that straddles their border.
                const int c = int(((b.startMs - range.fromMs) * columns + range.length() - 1) / range.length());
                QVERIFY(c >= 0 && c < columns);
                // Pressure, at 1000.0 to 1014.9 hPa here, and the temperatures all fit inside
                // these wide bounds.
                QVERIFY2(b.min <= b.max && b.min >= -60 && b.max < 1100, qPrintable(historyQuantityName(q)));
            }
            int expectedValues = 0;
            for (int c = 0; c < columns; ++c)
                expectedValues += count[c];
            // The same number of values overall: none is dropped or counted twice between columns.
            QCOMPARE(values, expectedValues);
            const RangeStatistics stats = statisticsOf(buckets);
            QCOMPARE(stats.min, lowest);
            // The time of the lowest value, looked up in its hour.
            QCOMPARE(stats.minTimeMs, lowestAt);
            double total = 0.0;
            for (int c = 0; c < columns; ++c)
                total += sum[c];
            // Allows for a tolerance, because sums taken in a different order can differ in their
            // last bits.
            QVERIFY(std::abs(stats.mean - total / expectedValues) < 1e-6);
            // Only the "hours, aligned" row passes this check, since the other rows have a start
            // offset or more than 72 columns.
            if (columns <= 72 && fromOffset == 0) {
                // Whole hours: each column is the hour's own figures.
                for (const Bucket &b : buckets) {
                    const int c = int(((b.startMs - range.fromMs) * columns + range.length() - 1) / range.length());
                    if (b.count == 0)
                        continue;
                    QCOMPARE(b.count, count[c]);
                    QCOMPARE(b.min, minimum[c]);
                    QCOMPARE(b.max, maximum[c]);
                    QVERIFY(std::abs(b.mean - sum[c] / count[c]) < 1e-6);
                }
            }
        }
    }

    void rainIsSummedAsTheCountsBookIt_data()
    {
        QTest::addColumn<QString>("bins");
        QTest::newRow("hours") << "hour";
        QTest::newRow("days in a zone with summer time") << "day";
        QTest::newRow("odd periods") << "odd";
        QTest::newRow("another slack") << "slack";
    }

    // Compares ArchiveHistorySource's rainInPeriods with the HistorySource version over the same
    // periods and slack. Both the known flag and the counts must match for every period.
    void rainIsSummedAsTheCountsBookIt()
    {
        QFETCH(QString, bins);
        const QString file = scratch.filePath(QStringLiteral("rain.sqlite"));
        if (!QFile::exists(file)) {
            ReadingArchive archive(file);
            QVector<HistoryRecord> records = threeDays(T0);
            // Hours between some records, and a loss.
            records.remove(2000, 80);
            QVERIFY(archive.storeHistory(records.mid(0, 2500), 0.0, false));
            // The later 1540 records are stored with the flag set to true, the value the fixture
            // programs pass for records that follow a loss.
            QVERIFY(archive.storeHistory(records.mid(2500), 0.0, true));
        }
        const ArchiveHistorySource source(file);
        QVector<TimeRange> periods;
        qint64 slack = HistorySource::DefaultContinuityMs;
        // Day bins are framed in this zone rather than in UTC.
        const QTimeZone zone(QByteArrayLiteral("Europe/Bratislava"));
        const TimeRange all{T0Ms - DayMs, T0Ms + 4 * DayMs};
        if (bins == QLatin1String("hour"))
            periods = rainBinPeriods(rainBinFrames(all, RainBinSize::Hour, zone));
        else if (bins == QLatin1String("day") || bins == QLatin1String("slack"))
            periods = rainBinPeriods(rainBinFrames(all, RainBinSize::Day, zone));
        // Forty overlapping periods. Each starts 7,654,321 ms after the previous one and runs for
        // (i + 1) * 2,345,678 ms. Period 0 covers T0 to T0 + 2,345,678 ms, and period 39 starts
        // 298,518,519 ms in, beyond the last record.
        for (int i = 0; bins == QLatin1String("odd") && i < 40; ++i)
            periods << TimeRange{T0Ms + i * 7654321LL, T0Ms + i * 7654321LL + (i + 1) * 2345678LL};
        // Every kind of row also compares the whole span, which runs from a day before the first
        // record to a day after the last.
        periods << all;
        if (bins == QLatin1String("slack"))
            slack = 2 * HourMs;
        QVector<RainTotal> summed;
        QVector<RainTotal> counted;
        QString error;
        QVERIFY2(source.rainInPeriods(periods, slack, &summed, &error), qPrintable(error));
        // The qualified call runs HistorySource's own rainInPeriods rather than
        // ArchiveHistorySource's.
        QVERIFY2(source.HistorySource::rainInPeriods(periods, slack, &counted, &error), qPrintable(error));
        QCOMPARE(summed.size(), periods.size());
        int known = 0;
        for (int i = 0; i < periods.size(); ++i) {
            QCOMPARE(summed.at(i).known, counted.at(i).known);
            QCOMPARE(summed.at(i).counts, counted.at(i).counts);
            known += counted.at(i).counts > 0;
        }
        // At least three periods with rain, so the comparison covers more than empty totals.
        QVERIFY(known > 2);   // rain fell in several of them
    }

    void windRoseFromTheSumsMatchesTheRows_data()
    {
        QTest::addColumn<qint64>("fromMs");
        QTest::addColumn<qint64>("toMs");
        QTest::newRow("three days and more") << T0Ms - DayMs << T0Ms + 4 * DayMs;
        QTest::newRow("ragged ends over days") << T0Ms + 1234567 << T0Ms + 2 * DayMs + 7654321;
        QTest::newRow("within an hour") << T0Ms + 60000 << T0Ms + 1800000;
    }

    void windRoseFromTheSumsMatchesTheRows()
    {
        QFETCH(qint64, fromMs);
        QFETCH(qint64, toMs);
        const QString file = scratch.filePath(QStringLiteral("rose.sqlite"));
        if (!QFile::exists(file)) {
            ReadingArchive archive(file);
            // All 4120 records are stored in a single transaction.
            QVERIFY(archive.storeHistory(threeDays(T0), 0.0, false));
        }
        const ArchiveHistorySource source(file);
        WindRose summed;
        WindRose counted;
        QString error;
        QVERIFY2(source.windRose(TimeRange{fromMs, toMs}, &summed, &error), qPrintable(error));
        // The same qualified call as in the rain test: HistorySource's version of windRose on the
        // same range.
        QVERIFY2(source.HistorySource::windRose(TimeRange{fromMs, toMs}, &counted, &error), qPrintable(error));
        // Without this the comparison could pass between two empty roses.
        QVERIFY(counted.total > 0);
        QCOMPARE(summed.total, counted.total);
        QVERIFY(summed.counts == counted.counts);
    }

    void schemaOneArchiveChartsTheSameValues()
    {
        // An archive the previous version wrote, with what it charted then.
        const QString file = scratch.filePath(QStringLiteral("schema1.sqlite"));
        QFile::remove(file);
        QVERIFY(QFile::copy(QStringLiteral(ORVANTA_FIXTURES_DIR "/archive-schema1.sqlite"), file));
        // Owner read and write, so the copy can be opened for writing, which bringing the archive
        // forward needs.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        {
            ReadingArchive monitor(file);   // the monitor brings it forward
            QString error;
            QVERIFY2(monitor.open(&error), qPrintable(error));
        }
        QFile expected(QStringLiteral(ORVANTA_FIXTURES_DIR "/archive-schema1.chart.txt"));
        QVERIFY(expected.open(QIODevice::ReadOnly | QIODevice::Text));
        QString now;
        QTextStream s(&now);
        // Writes the same lines in the same format as the fixture program, so any change in a
        // bucket or rain figure shows up as a text difference.
        const ArchiveHistorySource source(file);
        const TimeRange range{T0Ms, T0Ms + 6 * HourMs};
        for (HistoryQuantity q : {HistoryQuantity::OutdoorTemperature, HistoryQuantity::OutdoorHumidity,
                                  HistoryQuantity::Pressure, HistoryQuantity::WindGust}) {
            QVector<Bucket> buckets;
            // Twenty-four columns over six hours, 15 minutes each, as the fixture used.
            QVERIFY(source.series(q, range, 24, &buckets, nullptr));
            for (const Bucket &b : buckets)
                s << historyQuantityName(q) << ' ' << b.startMs << ' ' << b.count << ' ' << b.min << ' ' << b.max
                  << ' ' << b.mean << '\n';
        }
        QVector<RainCount> counts;
        QVERIFY(source.rainCounts(range, &counts, nullptr));
        for (const RainCount &c : counts)
            s << "rain " << c.timeMs << ' ' << c.count << ' ' << c.status << ' ' << c.breakBefore << '\n';
        s.flush();
        QCOMPARE(now, QString::fromUtf8(expected.readAll()));
    }

    void noArchiveIsNoReading()
    {
        const ArchiveHistorySource source(scratch.filePath(QStringLiteral("none.sqlite")));
        // Preset to a non-empty range, so the check below shows that span() overwrote it.
        TimeRange span{1, 2};
        QString error;
        QVERIFY(source.span(&span, &error));
        QVERIFY(span.isEmpty());
        QVector<Bucket> buckets;
        QVERIFY(source.series(HistoryQuantity::OutdoorTemperature, TimeRange{T0Ms, T0Ms + 600000}, 5, &buckets, &error));
        QVERIFY(buckets.isEmpty());
        // Reading a missing archive must not create the file.
        QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("none.sqlite"))));
    }

    void spanCoversEveryRecord()
    {
        const ArchiveHistorySource source(path);
        TimeRange span;
        QString error;
        QVERIFY2(source.span(&span, &error), qPrintable(error));
        QCOMPARE(span.fromMs, T0Ms);
        // The last record is at +540 s. One millisecond more puts it inside the range, whose end
        // is excluded, as rangeEndsAreKept shows.
        QCOMPARE(span.toMs, T0Ms + 9 * 60000 + 1);
    }

    void columnsKeepExtremesTimesAndGaps()
    {
        const ArchiveHistorySource source(path);
        QVector<Bucket> buckets;
        QString error;
        // Five columns of two minutes each.
        QVERIFY2(source.series(HistoryQuantity::OutdoorTemperature, TimeRange{T0Ms, T0Ms + 600000}, 5, &buckets, &error),
                 qPrintable(error));
        QCOMPARE(buckets.size(), 5);
        for (int c = 0; c < 5; ++c)
            QCOMPARE(buckets[c].startMs, T0Ms + c * 120000);
        // Column 0: 10.0 and 12.0; column 1: -3.5 at +2 min and 8.0 at +3 min.
        QCOMPARE(buckets[0].count, 2);
        QCOMPARE(buckets[0].min, 10.0);
        QCOMPARE(buckets[0].max, 12.0);
        QCOMPARE(buckets[0].minTimeMs, T0Ms);
        QCOMPARE(buckets[0].maxTimeMs, T0Ms + 60000);
        QCOMPARE(buckets[1].min, -3.5);
        QCOMPARE(buckets[1].minTimeMs, T0Ms + 120000);
        QCOMPARE(buckets[1].max, 8.0);
        QCOMPARE(buckets[1].mean, 2.25);
        // Two records whose sensor was lost: a column with records but no value.
        QCOMPARE(buckets[2].count, 0);
        // The last column: 14.0 at +8 min, 6.0 at +9 min.
        QCOMPARE(buckets[4].max, 14.0);
        QCOMPARE(buckets[4].maxTimeMs, T0Ms + 8 * 60000);
        QCOMPARE(buckets[4].minTimeMs, T0Ms + 9 * 60000);
        QCOMPARE(buckets[4].firstTimeMs, T0Ms + 8 * 60000);
        QCOMPARE(buckets[4].lastTimeMs, T0Ms + 9 * 60000);

        // Other quantities come from their own columns.
        QVERIFY(source.series(HistoryQuantity::WindGust, TimeRange{T0Ms, T0Ms + 600000}, 1, &buckets, &error));
        QCOMPARE(buckets.size(), 1);
        QCOMPARE(buckets[0].count, 10);
        QCOMPARE(buckets[0].min, 3.0);
        QCOMPARE(buckets[0].max, 3.9);
    }

    void rangeEndsAreKept()
    {
        const ArchiveHistorySource source(path);
        QVector<Bucket> buckets;
        QString error;
        // From +1 min to +3 min: the records at +1 and +2 min only.
        QVERIFY(source.series(HistoryQuantity::OutdoorTemperature, TimeRange{T0Ms + 60000, T0Ms + 180000}, 1, &buckets,
                              &error));
        // The record at +3 min, 8.0, lies on the excluded end. Only 12.0 and -3.5 remain.
        QCOMPARE(buckets.size(), 1);
        QCOMPARE(buckets[0].count, 2);
        QCOMPARE(buckets[0].max, 12.0);
        QCOMPARE(buckets[0].min, -3.5);
    }

    void rainCountsAreTheStationsOwn()
    {
        const ArchiveHistorySource source(path);
        QVector<RainCount> counts;
        QString error;
        QVERIFY2(source.rainCounts(TimeRange{T0Ms, T0Ms + 600000}, &counts, &error), qPrintable(error));
        // Every record measured the rain, the lost temperature sensor notwithstanding.
        QCOMPARE(counts.size(), 10);
        QCOMPARE(counts.first().timeMs, T0Ms);
        QCOMPARE(int(counts.first().count), 65530);
        QCOMPARE(int(counts.last().count), 2);
        QCOMPARE(int(counts.last().status), 0x80);
        QVERIFY(std::is_sorted(counts.cbegin(), counts.cend(),
                               [](const RainCount &a, const RainCount &b) { return a.timeMs < b.timeMs; }));
    }

    void windDirectionsInDegrees()
    {
        const ArchiveHistorySource source(path);
        QVector<WindDirectionSample> directions;
        QString error;
        // The end at +3 min is excluded, leaving three records. Direction index 2 times 22.5
        // degrees gives 45.
        QVERIFY(source.windDirections(TimeRange{T0Ms, T0Ms + 180000}, &directions, &error));
        QCOMPARE(directions.size(), 3);
        QCOMPARE(directions[2].degrees, 45.0);
        QCOMPARE(directions[2].timeMs, T0Ms + 120000);
    }
};

QTEST_GUILESS_MAIN(TestArchiveHistorySource)
#include "tst_archivehistorysource.moc"
