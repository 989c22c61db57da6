// The archive as the History window reads it: columns with their true
// extremes and times, lost values as gaps, the raw rain counts.
#include "archive/archivehistorysource.h"
#include "archive/readingarchive.h"
#include "tests/support/stationrecord.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 T0 = 1782043200;   // 2026-06-21 12:00 UTC
constexpr qint64 T0Ms = T0 * 1000;
constexpr int NotMeasured = 0xFFFF;

// Outdoor temperatures (tenths) a minute apart; NotMeasured is the lost sensor's marker.
const int Temperatures[] = {100, 120, -35, 80, NotMeasured, NotMeasured, 95, 97, 140, 60};

QByteArray recordAt(int i, int rain = 0, int status = 0)
{
    QByteArray r = stationRecord(45, 215, 70, Temperatures[i], 10100, 20 + i, 30 + i, i % 16, rain, status);
    r[0] = 0;
    return r;
}

} // namespace

class TestArchiveHistorySource : public QObject
{
    Q_OBJECT

private:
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

    void noArchiveIsNoReading()
    {
        const ArchiveHistorySource source(scratch.filePath(QStringLiteral("none.sqlite")));
        TimeRange span{1, 2};
        QString error;
        QVERIFY(source.span(&span, &error));
        QVERIFY(span.isEmpty());
        QVector<Bucket> buckets;
        QVERIFY(source.series(HistoryQuantity::OutdoorTemperature, TimeRange{T0Ms, T0Ms + 600000}, 5, &buckets, &error));
        QVERIFY(buckets.isEmpty());
        QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("none.sqlite"))));
    }

    void spanCoversEveryRecord()
    {
        const ArchiveHistorySource source(path);
        TimeRange span;
        QString error;
        QVERIFY2(source.span(&span, &error), qPrintable(error));
        QCOMPARE(span.fromMs, T0Ms);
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
        QVERIFY(source.windDirections(TimeRange{T0Ms, T0Ms + 180000}, &directions, &error));
        QCOMPARE(directions.size(), 3);
        QCOMPARE(directions[2].degrees, 45.0);
        QCOMPARE(directions[2].timeMs, T0Ms + 120000);
    }
};

QTEST_GUILESS_MAIN(TestArchiveHistorySource)
#include "tst_archivehistorysource.moc"
