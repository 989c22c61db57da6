#include "history/raintotals.h"
#include "history/zonecalendar.h"

#include <QDateTime>
#include <QtTest>

namespace {

qint64 utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

RainCount rc(qint64 time, int count, int status = 0)
{
    return RainCount{time, quint16(count), quint8(status)};
}

// -1 stands for "not known" (shown as --, never as 0 mm).
int countsOf(const RainTotal &total)
{
    return total.known ? total.counts : -1;
}

// A zone whole hours east of UTC, all year.
QTimeZone hoursEast(int hours)
{
    return QTimeZone(hours * 3600);
}

const QTimeZone Bratislava(QByteArrayLiteral("Europe/Bratislava"));

} // namespace

Q_DECLARE_METATYPE(QVector<RainCount>)

// Rain from the station's 16-bit count: the wrap, a reset, and days and
// months that begin at midnight of the zone, summer time included.
class TestRainTotals : public QObject
{
    Q_OBJECT
private slots:
    void totals_data();
    void totals();
    void todayBeginsAtLocalMidnight_data();
    void todayBeginsAtLocalMidnight();
    void bins_data();
    void bins();
    void dayBinsAcrossAClockChange_data();
    void dayBinsAcrossAClockChange();
    void monthBinsWithTheRunningTotal();
};

void TestRainTotals::totals_data()
{
    QTest::addColumn<QVector<RainCount>>("counts");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("lastHour");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("month");

    const qint64 noon = utc(2026, 6, 15, 12, 0);
    QTest::newRow("nothing recorded") << QVector<RainCount>{} << noon << 0 << -1 << -1 << -1;
    QTest::newRow("one record: no interval") << QVector<RainCount>{rc(noon - 600000, 40)} << noon << 0 << -1 << -1 << -1;
    QTest::newRow("dry but recorded") << QVector<RainCount>{rc(noon - 600000, 40), rc(noon - 300000, 40)} << noon << 0
                                      << 0 << 0 << 0;
    QTest::newRow("steady rain") << QVector<RainCount>{rc(utc(2026, 6, 15, 9, 0), 100), rc(utc(2026, 6, 15, 9, 30), 103),
                                                       rc(utc(2026, 6, 15, 11, 30), 103), rc(utc(2026, 6, 15, 11, 40), 105)}
                                 << noon << 0 << 2 << 5 << 5;

    // The count runs past 65535: the station sets bit 7 of the status byte.
    QTest::newRow("wrap") << QVector<RainCount>{rc(noon - 1200000, 65533), rc(noon - 600000, 2, 0x80)} << noon << 0 << 5
                          << 5 << 5;
    QTest::newRow("wrap, the bit already set") << QVector<RainCount>{rc(noon - 1200000, 65535, 0x80), rc(noon - 600000, 1, 0x80),
                                                                     rc(noon - 300000, 4, 0x80)}
                                               << noon << 0 << 5 << 5 << 5;
    QTest::newRow("over the wrap and on") << QVector<RainCount>{rc(noon - 3000000, 65500), rc(noon - 1800000, 65530),
                                                                rc(noon - 600000, 20, 0x80)}
                                          << noon << 0 << 26 + 30 << 56 << 56;

    // A reset (batteries, cleared memory): a drop without the bit is no
    // negative rain; counting goes on from the new count.
    QTest::newRow("reset") << QVector<RainCount>{rc(noon - 3000000, 500), rc(noon - 2400000, 510), rc(noon - 1800000, 3),
                                                 rc(noon - 600000, 7)}
                           << noon << 0 << 14 << 14 << 14;
    // 32 842 counts (9 852 mm) in five minutes is no rain: bytes of another
    // station or from before a reset. The steps around it still count.
    QTest::newRow("a jump no rain could make") << QVector<RainCount>{rc(noon - 1800000, 40), rc(noon - 1500000, 49),
                                                                     rc(noon - 1200000, 32891), rc(noon - 600000, 32895)}
                                               << noon << 0 << 13 << 13 << 13;
    QTest::newRow("a cloudburst is rain") << QVector<RainCount>{rc(noon - 1200000, 40), rc(noon - 900000, 340)}
                                          << noon << 0 << 300 << 300 << 300;
    QTest::newRow("only a reset") << QVector<RainCount>{rc(noon - 1800000, 500), rc(noon - 600000, 3)} << noon << 0 << -1
                                  << -1 << -1;

    // A day in zone +2 begins at 22:00 UTC the day before.
    const QVector<RainCount> aroundMidnight{rc(utc(2026, 6, 14, 21, 50), 10), rc(utc(2026, 6, 14, 21, 58), 13),
                                            rc(utc(2026, 6, 14, 22, 2), 15), rc(utc(2026, 6, 14, 22, 40), 16)};
    QTest::newRow("midnight of zone +2") << aroundMidnight << utc(2026, 6, 14, 23, 10) << 2 << 1 << 3 << 6;
    QTest::newRow("the same records in UTC") << aroundMidnight << utc(2026, 6, 14, 23, 10) << 0 << 1 << 6 << 6;
    // A record exactly at midnight closes the day before.
    QTest::newRow("record at midnight") << QVector<RainCount>{rc(utc(2026, 6, 14, 23, 50), 10), rc(utc(2026, 6, 15, 0, 0), 12),
                                                              rc(utc(2026, 6, 15, 0, 10), 13)}
                                        << utc(2026, 6, 15, 0, 20) << 0 << 3 << 1 << 3;
    // A long stretch without records across midnight: where its rain fell
    // cannot be told, so today does not get it; the month holds both ends.
    QTest::newRow("long gap across midnight") << QVector<RainCount>{rc(utc(2026, 6, 14, 18, 0), 10), rc(utc(2026, 6, 15, 8, 0), 20)}
                                              << utc(2026, 6, 15, 8, 30) << 0 << -1 << -1 << 10;

    // Months in zone +1: 1 February begins at 23:00 UTC on 31 January.
    const QVector<RainCount> aroundMonth{rc(utc(2026, 1, 31, 20, 0), 100), rc(utc(2026, 1, 31, 22, 50), 108),
                                         rc(utc(2026, 1, 31, 23, 10), 111), rc(utc(2026, 2, 1, 9, 0), 111),
                                         rc(utc(2026, 2, 1, 9, 20), 112)};
    QTest::newRow("new month in zone +1") << aroundMonth << utc(2026, 2, 1, 9, 30) << 1 << 1 << 4 << 4;
    QTest::newRow("the same records in UTC") << aroundMonth << utc(2026, 2, 1, 9, 30) << 0 << 1 << 1 << 1;
    QTest::newRow("late in the old month") << aroundMonth << utc(2026, 1, 31, 22, 55) << 1 << -1 << 8 << 8;

    // Another station's count after a loss is no rain; the new count goes on
    // from where it starts.
    RainCount afterLoss = rc(noon - 1800000, 20000);
    afterLoss.breakBefore = true;
    QTest::newRow("a loss starts a new count")
        << QVector<RainCount>{rc(noon - 2 * 86400000LL, 40), rc(noon - 86400000LL, 42), afterLoss,
                              rc(noon - 600000, 20003)}
        << noon << 0 << 3 << 3 << 5;
}

void TestRainTotals::totals()
{
    QFETCH(QVector<RainCount>, counts);
    QFETCH(qint64, now);
    QFETCH(int, hours);
    const QTimeZone zone = hoursEast(hours);

    const RainTotals totals = rainTotals(counts, now, zone, 45 * MinuteMs);
    QTEST(countsOf(totals.lastHour), "lastHour");
    QTEST(countsOf(totals.today), "today");
    QTEST(countsOf(totals.thisMonth), "month");
    if (totals.today.known)
        QCOMPARE(totals.today.millimetres(), totals.today.counts * 0.3);

    // What rainTotals needs is what the source is asked for.
    const TimeRange asked = rainTotalsSourceRange(now, zone, 45 * MinuteMs);
    QVector<RainCount> within;
    for (const RainCount &c : counts) {
        if (asked.contains(c.timeMs))
            within.append(c);
    }
    const RainTotals fromAsked = rainTotals(within, now, zone, 45 * MinuteMs);
    QCOMPARE(countsOf(fromAsked.thisMonth), countsOf(totals.thisMonth));
}

void TestRainTotals::todayBeginsAtLocalMidnight_data()
{
    QTest::addColumn<qint64>("midnight");   // the local midnight, UTC
    QTest::addColumn<qint64>("now");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("month");

    // Europe/Bratislava: UTC+2 in summer, UTC+1 in winter.
    QTest::newRow("summer: 22:00 UTC the day before") << utc(2026, 7, 15, 22, 0) << utc(2026, 7, 15, 22, 30) << 3 << 6;
    QTest::newRow("winter: 23:00 UTC the day before") << utc(2026, 1, 15, 23, 0) << utc(2026, 1, 15, 23, 30) << 3 << 6;
    QTest::newRow("1 August") << utc(2026, 7, 31, 22, 0) << utc(2026, 7, 31, 22, 30) << 3 << 3;
    QTest::newRow("1 February") << utc(2026, 1, 31, 23, 0) << utc(2026, 1, 31, 23, 30) << 3 << 3;
    // Days of 23 and 25 hours: today began at the midnight before the change.
    QTest::newRow("29 March, clocks forward at 02:00") << utc(2026, 3, 28, 23, 0) << utc(2026, 3, 29, 10, 0) << 3 << 6;
    QTest::newRow("29 March, late") << utc(2026, 3, 28, 23, 0) << utc(2026, 3, 29, 21, 59) << 3 << 6;
    QTest::newRow("25 October, clocks back at 03:00") << utc(2026, 10, 24, 22, 0) << utc(2026, 10, 25, 12, 0) << 3 << 6;
    QTest::newRow("25 October, late") << utc(2026, 10, 24, 22, 0) << utc(2026, 10, 25, 22, 59) << 3 << 6;
}

void TestRainTotals::todayBeginsAtLocalMidnight()
{
    QFETCH(qint64, midnight);
    QFETCH(qint64, now);

    // 3 counts before midnight, 2 in ten minutes across it (the new day's),
    // 1 after.
    const QVector<RainCount> counts{rc(midnight - 20 * MinuteMs, 10), rc(midnight - 5 * MinuteMs, 13),
                                    rc(midnight + 5 * MinuteMs, 15), rc(midnight + 20 * MinuteMs, 16)};
    const RainTotals totals = rainTotals(counts, now, Bratislava, 45 * MinuteMs);
    QTEST(countsOf(totals.today), "today");
    QTEST(countsOf(totals.thisMonth), "month");
    QCOMPARE(ZoneCalendar::dayStartMs(now, Bratislava), midnight);
    QCOMPARE(ZoneCalendar::zoneTime(midnight, Bratislava).time(), QTime(0, 0));
    QVERIFY(rainTotalsSourceRange(now, Bratislava, 45 * MinuteMs).contains(midnight - 20 * MinuteMs));
}

void TestRainTotals::bins_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVector<int>>("expected");   // counts per bin, -1 not known

    QTest::newRow("days in UTC") << 0 << int(RainBinSize::Day) << QVector<int>{-1, 7, 3, -1};
    QTest::newRow("days in zone +3") << 3 << int(RainBinSize::Day) << QVector<int>{-1, 3, 7, -1};
    QTest::newRow("hours") << 0 << int(RainBinSize::Hour) << QVector<int>();
}

void TestRainTotals::bins()
{
    QFETCH(int, hours);
    const QTimeZone zone = hoursEast(hours);
    QFETCH(int, size);
    QFETCH(QVector<int>, expected);

    // 2 June: 3 counts in the morning (UTC); 2 to 3 June around midnight UTC:
    // 4 counts late on the 2nd, 3 just after midnight.
    const QVector<RainCount> counts{
        rc(utc(2026, 6, 2, 8, 0), 0),   rc(utc(2026, 6, 2, 8, 30), 3),  rc(utc(2026, 6, 2, 23, 30), 3),
        rc(utc(2026, 6, 2, 23, 50), 7), rc(utc(2026, 6, 3, 0, 10), 10), rc(utc(2026, 6, 3, 0, 30), 10),
    };
    const QVector<RainStep> steps = rainSteps(counts);
    const int slack = 45;
    if (RainBinSize(size) == RainBinSize::Day) {
        // Four days from 1 June, whatever the zone.
        const TimeRange range{ZoneCalendar::startOfDateMs(QDate(2026, 6, 1), zone),
                              ZoneCalendar::startOfDateMs(QDate(2026, 6, 5), zone)};
        const QVector<RainBin> bins = rainBins(steps, range, RainBinSize::Day, zone, slack * MinuteMs);
        QCOMPARE(bins.size(), expected.size());
        for (int i = 0; i < bins.size(); ++i) {
            QCOMPARE(bins.at(i).startMs, ZoneCalendar::startOfDateMs(QDate(2026, 6, 1 + i), zone));
            QCOMPARE(countsOf(bins.at(i).total), expected.at(i));
        }
        return;
    }
    const TimeRange range{utc(2026, 6, 2, 22, 0), utc(2026, 6, 3, 1, 0)};
    const QVector<RainBin> bins = rainBins(steps, range, RainBinSize::Hour, zone, slack * MinuteMs);
    QCOMPARE(bins.size(), 3);
    QCOMPARE(countsOf(bins.at(0).total), -1);   // 22:00 to 23:00: no record ends in it
    QCOMPARE(countsOf(bins.at(1).total), 4);
    QCOMPARE(countsOf(bins.at(2).total), 3);
    QCOMPARE(rainBinSizeFor(range), RainBinSize::Hour);
    QCOMPARE(rainBinSizeFor(TimeRange{0, 30 * DayMs}), RainBinSize::Day);
}

void TestRainTotals::monthBinsWithTheRunningTotal()
{
    // A year is shown by the month of the zone, months of 28 to 31 days
    // beginning at its midnight (summer time or not).
    const QTimeZone zone(QByteArrayLiteral("Europe/Bratislava"));
    const TimeRange year{utc(2025, 6, 15, 12, 0), utc(2026, 6, 15, 12, 0)};
    QCOMPARE(rainBinSizeFor(year), RainBinSize::Month);
    QCOMPARE(rainBinSizeFor(TimeRange{0, 90 * DayMs}), RainBinSize::Day);
    QVector<RainBin> bins = rainBinFrames(year, RainBinSize::Month, zone);
    QCOMPARE(bins.size(), 13);   // June 2025 to June 2026, both in part
    for (int i = 0; i < bins.size(); ++i) {
        QCOMPARE(bins.at(i).startMs, ZoneCalendar::startOfDateMs(QDate(2025, 6, 1).addMonths(i), zone));
        QCOMPARE(bins.at(i).endMs, ZoneCalendar::startOfDateMs(QDate(2025, 6, 1).addMonths(i + 1), zone));
    }
    // The running total: unknown until a month's rain is known, then the sum so far.
    bins[1].total = RainTotal{true, 5};
    bins[2].total = RainTotal{true, 0};
    bins[4].total = RainTotal{true, 10};
    const QVector<RainTotal> running = runningTotals(bins);
    QCOMPARE(running.size(), bins.size());
    QCOMPARE(countsOf(running.at(0)), -1);
    QCOMPARE(countsOf(running.at(1)), 5);
    QCOMPARE(countsOf(running.at(3)), 5);
    QCOMPARE(countsOf(running.at(4)), 15);
    QCOMPARE(countsOf(running.last()), 15);
}

void TestRainTotals::dayBinsAcrossAClockChange_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<qint64>("lateOnSecondDay");   // 23:30 local of the second day, UTC
    QTest::addColumn<int>("secondDayHours");

    QTest::newRow("clocks forward") << QDate(2026, 3, 28) << utc(2026, 3, 29, 21, 30) << 23;
    QTest::newRow("clocks back") << QDate(2026, 10, 24) << utc(2026, 10, 25, 22, 30) << 25;
    QTest::newRow("summer") << QDate(2026, 7, 14) << utc(2026, 7, 15, 21, 30) << 24;
}

void TestRainTotals::dayBinsAcrossAClockChange()
{
    QFETCH(QDate, first);
    QFETCH(qint64, lateOnSecondDay);
    QFETCH(int, secondDayHours);

    // Four counts in ten minutes at half past eleven at night, local time.
    const QVector<RainStep> steps = rainSteps({rc(lateOnSecondDay - 10 * MinuteMs, 20), rc(lateOnSecondDay, 24)});
    const TimeRange range{ZoneCalendar::startOfDateMs(first, Bratislava),
                          ZoneCalendar::startOfDateMs(first.addDays(3), Bratislava)};
    const QVector<RainBin> bins = rainBins(steps, range, RainBinSize::Day, Bratislava, 45 * MinuteMs);
    QCOMPARE(bins.size(), 3);
    for (int i = 0; i < bins.size(); ++i) {
        QCOMPARE(bins.at(i).startMs, ZoneCalendar::startOfDateMs(first.addDays(i), Bratislava));
        QCOMPARE(ZoneCalendar::zoneTime(bins.at(i).startMs, Bratislava).time(), QTime(0, 0));
        QCOMPARE(bins.at(i).endMs, ZoneCalendar::startOfDateMs(first.addDays(i + 1), Bratislava));
    }
    QCOMPARE(bins.at(1).endMs - bins.at(1).startMs, secondDayHours * HourMs);
    QCOMPARE(countsOf(bins.at(0).total), -1);
    QCOMPARE(countsOf(bins.at(1).total), 4);
    QCOMPARE(countsOf(bins.at(2).total), -1);
}

QTEST_GUILESS_MAIN(TestRainTotals)
#include "tst_raintotals.moc"
