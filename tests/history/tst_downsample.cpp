/*
 * Checks downsample, which folds time-stamped float readings into columns of a time range, against
 * a brute-force recount of the same rows. It then checks statisticsOf over those columns, and
 * MemoryHistorySource, an in-memory HistorySource. Readings come from dayOfReadings, which gives
 * the same day for the same seed, or from records added by hand. Buckets are compared in the key
 * order of a QMap, so downsample must return them in time order and only for columns that hold at
 * least one row. A failure set on the source makes span and series return false, with the reason
 * in the error string.
 */
#include "history/downsample.h"
#include "history/memoryhistorysource.h"
#include "history/rangestatistics.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Marks a row that has a time but no measured value. Every check below skips it with std::isnan,
// because NaN compares false against everything.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Parallel arrays: index i of times belongs with index i of values, matching the pointer-and-count
// form that downsample takes.
struct Rows
{
    QVector<qint64> times;
    QVector<float> values;
};

// A day of readings every minute: a slow swing with noise, one spike up and
// one dip down that last a single reading each, and an hour where the sensor
// was lost (rows without a value).
Rows dayOfReadings(quint32 seed)
{
    Rows rows;
    // A fixed seed gives the same noise on every run, so a failure can be reproduced.
    QRandomGenerator random(seed);
    // 1440 rows one minute apart, from 0 to 1439 * MinuteMs, so all of them lie inside [0, DayMs).
    for (int minute = 0; minute < 24 * 60; ++minute) {
        rows.times.append(qint64(minute) * MinuteMs);
        // The sine swings by 5 around 10, and bounded(1.0) adds noise in [0, 1). Ordinary values
        // therefore stay between 5 and 16, and 41.5 and -22 are always the day's extremes.
        float value = float(10.0 + 5.0 * std::sin(minute / 200.0) + random.bounded(1.0));
        if (minute == 613)
            value = 41.5f;
        if (minute == 1001)
            value = -22.0f;
        // The lost hour keeps its rows with a NaN value, so its columns have rows but nothing to
        // count.
        if (minute >= 300 && minute < 360)
            value = NaN;
        rows.values.append(value);
    }
    return rows;
}

} // namespace

// Downsampling keeps what a chart of many readings must show: the true
// extremes of every column with their times, the counts, and columns where
// the station was there but measured nothing.
class TestDownsample : public QObject
{
    Q_OBJECT
private slots:
    void columnsKeepTrueExtremes_data();
    void columnsKeepTrueExtremes();
    void rowsWithoutValueGiveEmptyColumns();
    void statisticsAreThoseOfTheReadings();
    void memorySourceAnswersInOrder();
    void failingSourceSaysWhy();
};

void TestDownsample::columnsKeepTrueExtremes_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("one column") << 1;
    QTest::newRow("seven columns") << 7;
    QTest::newRow("a chart's width") << 800;
    QTest::newRow("more columns than readings") << 5000;
}

void TestDownsample::columnsKeepTrueExtremes()
{
    QFETCH(int, columns);
    const Rows rows = dayOfReadings(7);
    const TimeRange range{0, DayMs};
    const QVector<Bucket> buckets = downsample(rows.times.constData(), rows.values.constData(), rows.times.size(), range, columns);

    // Brute force: every reading, in the column the integer rule gives it.
    QMap<int, QVector<int>> byColumn;
    for (int i = 0; i < rows.times.size(); ++i)
        byColumn[int(rows.times.at(i) * columns / range.length())].append(i);
    QCOMPARE(buckets.size(), byColumn.size());

    int at = 0;
    for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it, ++at) {
        const Bucket &bucket = buckets.at(at);
        // The start is truncated the same way. Column 2 of 7 starts at 2 * 86400000 / 7 = 24685714
        // ms.
        QCOMPARE(bucket.startMs, range.fromMs + qint64(it.key()) * range.length() / columns);
        // The minimum starts at +inf and the maximum at -inf, so the first real value replaces
        // both. The strict < and > keep the earliest time among equal extremes.
        double min = qInf(), max = -qInf(), sum = 0.0;
        qint64 minTime = 0, maxTime = 0, first = -1, last = -1;
        int count = 0;
        for (int i : it.value()) {
            const float v = rows.values.at(i);
            if (std::isnan(v))
                continue;
            if (v < min) {
                min = v;
                minTime = rows.times.at(i);
            }
            if (v > max) {
                max = v;
                maxTime = rows.times.at(i);
            }
            if (first < 0)
                first = rows.times.at(i);
            last = rows.times.at(i);
            sum += v;
            ++count;
        }
        QCOMPARE(bucket.count, count);
        // A column holding only NaN rows must report count 0. Its other fields carry no meaning
        // and are not compared.
        if (count == 0)
            continue;
        QCOMPARE(bucket.min, min);
        QCOMPARE(bucket.max, max);
        QCOMPARE(bucket.minTimeMs, minTime);
        QCOMPARE(bucket.maxTimeMs, maxTime);
        QCOMPARE(bucket.firstTimeMs, first);
        QCOMPARE(bucket.lastTimeMs, last);
        // The mean is checked within a tolerance, not exactly, because downsample may add the
        // values in a different order or precision.
        QVERIFY(qAbs(bucket.mean - sum / count) < 1e-9);
    }

    // The single-reading spike and dip survive whatever the width.
    double highest = -qInf(), lowest = qInf();
    for (const Bucket &bucket : buckets) {
        if (bucket.count > 0) {
            highest = std::max(highest, bucket.max);
            lowest = std::min(lowest, bucket.min);
        }
    }
    // Exact comparison works here because 41.5 and -22 are exact in float.
    QCOMPARE(highest, 41.5);
    QCOMPARE(lowest, -22.0);
}

void TestDownsample::rowsWithoutValueGiveEmptyColumns()
{
    const Rows rows = dayOfReadings(3);
    // 96 columns of 15 minutes: the lost hour (05:00 to 06:00) is four of them.
    const QVector<Bucket> buckets = downsample(rows.times.constData(), rows.values.constData(), rows.times.size(),
                                               TimeRange{0, DayMs}, 96);
    // Each 15-minute column holds 15 rows, NaN rows included, so all 96 are returned. The four
    // columns of the lost hour report count 0.
    QCOMPARE(buckets.size(), 96);
    for (const Bucket &bucket : buckets) {
        const bool lost = bucket.startMs >= 5 * HourMs && bucket.startMs < 6 * HourMs;
        QCOMPARE(bucket.count, lost ? 0 : 15);
    }
    // Rows outside the range are not counted.
    const QVector<Bucket> part = downsample(rows.times.constData(), rows.values.constData(), rows.times.size(),
                                            TimeRange{HourMs, 2 * HourMs}, 2);
    QCOMPARE(part.size(), 2);
    // Ranges are half-open: minutes 60 to 119 are counted, and the row at exactly two hours is
    // not. That gives 60 rows over the two columns.
    QCOMPARE(part.at(0).count + part.at(1).count, 60);
}

void TestDownsample::statisticsAreThoseOfTheReadings()
{
    const Rows rows = dayOfReadings(11);
    const QVector<Bucket> buckets = downsample(rows.times.constData(), rows.values.constData(), rows.times.size(),
                                               TimeRange{0, DayMs}, 13);
    // Statistics folded from 13 coarse columns must equal those of the raw readings, times of the
    // extremes included.
    const RangeStatistics stats = statisticsOf(buckets);
    QVERIFY(stats.valid);
    QCOMPARE(stats.max, 41.5);
    QCOMPARE(stats.maxTimeMs, 613 * MinuteMs);
    QCOMPARE(stats.min, -22.0);
    QCOMPARE(stats.minTimeMs, 1001 * MinuteMs);
    double sum = 0.0;
    int count = 0;
    for (float v : rows.values) {
        if (!std::isnan(v)) {
            sum += v;
            ++count;
        }
    }
    QCOMPARE(stats.count, count);
    QVERIFY(qAbs(stats.mean - sum / count) < 1e-9);

    // The earliest of equal extremes.
    const QVector<qint64> times{0, MinuteMs, 2 * MinuteMs, 3 * MinuteMs};
    const QVector<float> values{5.0f, 9.0f, 1.0f, 9.0f};
    // The value 9 occurs at 1 and at 3 minutes. The 60 one-minute columns put each in its own
    // bucket, and the earlier one must win.
    const RangeStatistics ties = statisticsOf(downsample(times.constData(), values.constData(), 4, TimeRange{0, HourMs}, 60));
    QCOMPARE(ties.maxTimeMs, MinuteMs);
    // A single default bucket has no readings, so the statistics are not valid.
    QVERIFY(!statisticsOf(QVector<Bucket>{Bucket()}).valid);
}

void TestDownsample::memorySourceAnswersInOrder()
{
    MemoryHistorySource source;
    TimeRange span;
    QString error;
    QVERIFY(source.span(&span, &error));
    // An empty source still answers successfully, with an empty span. any starts true so that the
    // false result shows hasReadings wrote it.
    QVERIFY(span.isEmpty());
    bool any = true;
    QVERIFY(source.hasReadings(&any, &error));
    QVERIFY(!any);

    // Added out of order, answered in time order.
    source.add(MemoryHistorySource::Record(3 * MinuteMs).set(HistoryQuantity::OutdoorTemperature, 3.0f).setRain(12, 0x80));
    source.add(MemoryHistorySource::Record(1 * MinuteMs).set(HistoryQuantity::OutdoorTemperature, 1.0f).set(HistoryQuantity::Direction, 90.0f));
    source.add(MemoryHistorySource::Record(2 * MinuteMs).setRain(11));
    QVERIFY(source.span(&span, &error));
    // The span ends one millisecond past the last record, keeping the half-open rule.
    QCOMPARE(span, (TimeRange{MinuteMs, 3 * MinuteMs + 1}));

    QVector<Bucket> buckets;
    QVERIFY(source.series(HistoryQuantity::OutdoorTemperature, TimeRange{0, 4 * MinuteMs}, 4, &buckets, &error));
    // Four one-minute columns, but column 0 has no record and is left out, leaving 3 buckets.
    QCOMPARE(buckets.size(), 3);
    QCOMPARE(buckets.at(0).min, 1.0);
    QCOMPARE(buckets.at(1).count, 0);   // the record at 2 min holds no temperature
    QCOMPARE(buckets.at(2).max, 3.0);

    QVector<RainCount> rain;
    QVERIFY(source.rainCounts(TimeRange{0, 4 * MinuteMs}, &rain, &error));
    // Only records given setRain appear, in time order, so the record at 2 minutes comes first.
    QCOMPARE(rain.size(), 2);
    QCOMPARE(rain.at(0).count, quint16(11));
    QCOMPARE(rain.at(1).status, quint8(0x80));

    QVector<WindDirectionSample> directions;
    QVERIFY(source.windDirections(TimeRange{0, 4 * MinuteMs}, &directions, &error));
    // Only the record at 1 minute has a Direction value.
    QCOMPARE(directions.size(), 1);
    QCOMPARE(directions.at(0).degrees, 90.0);
}

void TestDownsample::failingSourceSaysWhy()
{
    MemoryHistorySource source;
    source.add(MemoryHistorySource::Record(MinuteMs).set(HistoryQuantity::Pressure, 1013.0f));
    // Set after a record is added, so a failure must win even when data exists.
    source.setFailure(QStringLiteral("file is not a database"));
    QString error;
    TimeRange span;
    QVERIFY(!source.span(&span, &error));
    QCOMPARE(error, QStringLiteral("file is not a database"));
    QVector<Bucket> buckets;
    // Cleared first so that the check below proves series itself wrote a reason.
    error.clear();
    QVERIFY(!source.series(HistoryQuantity::Pressure, TimeRange{0, HourMs}, 10, &buckets, &error));
    QVERIFY(buckets.isEmpty());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestDownsample)
#include "tst_downsample.moc"
