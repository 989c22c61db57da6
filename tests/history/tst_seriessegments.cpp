#include "history/downsample.h"
#include "history/seriessegments.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Readings described by stretches: {from minute, to minute, every minutes, with a value}.
struct Stretch
{
    int from;
    int to;
    int every;
    bool valued;
};

SeriesSegments segmentsOf(const QVector<Stretch> &stretches, int columns, qint64 continuity = 45 * MinuteMs)
{
    QVector<qint64> times;
    QVector<float> values;
    for (const Stretch &s : stretches) {
        for (int minute = s.from; minute < s.to; minute += s.every) {
            times.append(minute * MinuteMs);
            values.append(s.valued ? float(20.0 + std::sin(minute / 50.0)) : NaN);
        }
    }
    const QVector<Bucket> buckets = downsample(times.constData(), values.constData(), times.size(), TimeRange{0, DayMs}, columns);
    return segmentsFromBuckets(buckets, continuity);
}

} // namespace

Q_DECLARE_METATYPE(QVector<Stretch>)

// Gaps stay gaps: a line is never drawn across a stretch without readings,
// whatever the width of the chart.
class TestSeriesSegments : public QObject
{
    Q_OBJECT
private slots:
    void gapsCutTheLine_data();
    void gapsCutTheLine();
    void peaksAreOnTheLine();
};

void TestSeriesSegments::gapsCutTheLine_data()
{
    QTest::addColumn<QVector<Stretch>>("stretches");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("isolated");
    QTest::addColumn<int>("holeFrom");   // minutes where no point may be; -1: none
    QTest::addColumn<int>("holeTo");

    const QVector<Stretch> programOff{{0, 360, 1, true}, {540, 1440, 1, true}};
    QTest::newRow("program off, narrow chart") << programOff << 200 << 2 << 0 << 360 << 540;
    QTest::newRow("program off, a column a minute") << programOff << 1440 << 2 << 0 << 360 << 540;
    QTest::newRow("program off, more columns than minutes") << programOff << 4000 << 2 << 0 << 360 << 540;

    // The sensor was lost: rows without a value.
    const QVector<Stretch> sensorLost{{0, 600, 1, true}, {600, 640, 1, false}, {640, 1440, 1, true}};
    QTest::newRow("sensor lost 40 minutes") << sensorLost << 800 << 2 << 0 << 600 << 640;

    // The station's own records every 30 minutes, then readings every minute:
    // that is no gap, even where the columns are narrower than the spacing.
    const QVector<Stretch> backfilled{{0, 720, 30, true}, {720, 1440, 1, true}};
    QTest::newRow("station records, then readings") << backfilled << 1440 << 1 << 0 << -1 << -1;
    QTest::newRow("a missed reading is no gap") << QVector<Stretch>{{0, 700, 1, true}, {702, 1440, 1, true}} << 1440 << 1
                                                << 0 << -1 << -1;

    // One reading alone between two gaps is a dot, not lost.
    QTest::newRow("a reading alone") << QVector<Stretch>{{0, 300, 1, true}, {700, 701, 1, true}, {1100, 1440, 1, true}}
                                     << 1440 << 2 << 1 << 301 << 699;
    QTest::newRow("nothing at all") << QVector<Stretch>{} << 800 << 0 << 0 << -1 << -1;
    QTest::newRow("only lost readings") << QVector<Stretch>{{0, 1440, 5, false}} << 800 << 0 << 0 << 0 << 1440;
}

void TestSeriesSegments::gapsCutTheLine()
{
    QFETCH(QVector<Stretch>, stretches);
    QFETCH(int, columns);
    QFETCH(int, holeFrom);
    QFETCH(int, holeTo);

    const SeriesSegments segments = segmentsOf(stretches, columns);
    QTEST(int(segments.lines.size()), "lines");
    QTEST(int(segments.isolated.size()), "isolated");
    if (holeFrom < 0)
        return;
    auto inHole = [&](const QPointF &p) { return p.x() > holeFrom * MinuteMs && p.x() < holeTo * MinuteMs; };
    for (const QVector<QPointF> &line : segments.lines) {
        for (const QPointF &p : line)
            QVERIFY2(!inHole(p), qPrintable(QStringLiteral("a point at minute %1").arg(p.x() / MinuteMs)));
        // No line crosses the hole either.
        QVERIFY(line.first().x() >= holeTo * MinuteMs || line.last().x() <= holeFrom * MinuteMs);
    }
}

void TestSeriesSegments::peaksAreOnTheLine()
{
    QVector<qint64> times;
    QVector<float> values;
    for (int minute = 0; minute < 1440; ++minute) {
        times.append(minute * MinuteMs);
        values.append(minute == 777 ? 35.0f : 20.0f);
    }
    const QVector<Bucket> buckets = downsample(times.constData(), values.constData(), times.size(), TimeRange{0, DayMs}, 50);
    const SeriesSegments segments = segmentsFromBuckets(buckets, 45 * MinuteMs);
    QCOMPARE(segments.lines.size(), 1);
    QVERIFY(segments.lines.first().contains(QPointF(777.0 * MinuteMs, 35.0)));
    // In time order, so the line does not turn back on itself.
    const QVector<QPointF> &line = segments.lines.first();
    for (int i = 1; i < line.size(); ++i)
        QVERIFY(line.at(i).x() > line.at(i - 1).x());
}

QTEST_GUILESS_MAIN(TestSeriesSegments)
#include "tst_seriessegments.moc"
