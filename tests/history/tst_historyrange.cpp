/*
 * Checks the named ranges, the date ranges and the time-axis ticks built by historyrange and
 * ZoneCalendar. Each of them is given a zone explicitly: either a fixed offset from hoursEast, or
 * Europe/Bratislava for its summer-time changes. Times are UTC milliseconds and ranges are
 * half-open; the zone decides only where local days, months and round clock times fall. The tick
 * tests pass timeTicks a range, a zone, a cap on the count and an English (UK) locale. They then
 * check the ticks' count, positions and labels against the local clock.
 */
#include "history/historyrange.h"
#include "history/zonecalendar.h"

#include <QtTest>

namespace {

qint64 utc(int year, int month, int day, int hour, int minute = 0)
{
    // Builds the time with Qt::UTC, so expected values do not depend on the zone of the process.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

// A zone whole hours east of UTC, all year.
QTimeZone hoursEast(int hours)
{
    // QTimeZone(int) takes an offset in seconds from UTC and never changes it, so it has no summer
    // time.
    return QTimeZone(hours * 3600);
}

// Built from the IANA name. The expected values below use UTC+1 for winter and UTC+2 for summer.
const QTimeZone Bratislava(QByteArrayLiteral("Europe/Bratislava"));

} // namespace

// The ranges offered and the time axis: days and ticks in the zone given,
// whatever the process's own, summer time included.
class TestHistoryRange : public QObject
{
    Q_OBJECT
private slots:
    void names();
    void lastRanges();
    void datesAreWholeDaysOfTheZone_data();
    void datesAreWholeDaysOfTheZone();
    void ticksFallOnRoundTimesOfTheZone_data();
    void ticksFallOnRoundTimesOfTheZone();
    void datesInSummerAndWinter_data();
    void datesInSummerAndWinter();
    void ticksFollowTheClock_data();
    void ticksFollowTheClock();
    void dayTicksOnLocalMidnights_data();
    void dayTicksOnLocalMidnights();
};

void TestHistoryRange::names()
{
    for (RangeKind kind : {RangeKind::Day, RangeKind::Week, RangeKind::Month, RangeKind::Year})
        QCOMPARE(rangeKindFromName(rangeName(kind)), std::optional<RangeKind>(kind));
    QCOMPARE(rangeKindFromName(QStringLiteral("2w")), std::nullopt);
    QCOMPARE(rangeKindFromName(QString()), std::nullopt);
}

void TestHistoryRange::lastRanges()
{
    const qint64 now = utc(2026, 3, 1, 12);
    // Each range ends at now + 1 so the reading taken at now is included, making every length one
    // millisecond more than its days. A month counts as 30 days and a year as 365.
    QCOMPARE(lastRange(RangeKind::Day, now), (TimeRange{now - DayMs, now + 1}));
    QCOMPARE(lastRange(RangeKind::Week, now).length(), 7 * DayMs + 1);
    QCOMPARE(lastRange(RangeKind::Month, now).length(), 30 * DayMs + 1);
    QCOMPARE(lastRange(RangeKind::Year, now).length(), 365 * DayMs + 1);
}

void TestHistoryRange::datesAreWholeDaysOfTheZone_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::newRow("UTC") << 0 << utc(2026, 5, 1, 0) << utc(2026, 5, 4, 0);
    // In zone +2 the first local midnight is 22:00 UTC the day before. toMs is the midnight after
    // the last date, so the range spans three whole local days.
    QTest::newRow("zone +2") << 2 << utc(2026, 4, 30, 22) << utc(2026, 5, 3, 22);
    QTest::newRow("zone -5") << -5 << utc(2026, 5, 1, 5) << utc(2026, 5, 4, 5);
}

void TestHistoryRange::datesAreWholeDaysOfTheZone()
{
    QFETCH(int, hours);
    const QTimeZone zone = hoursEast(hours);
    const TimeRange range = datesRange(QDate(2026, 5, 1), QDate(2026, 5, 3), zone);
    QTEST(range.fromMs, "from");
    QTEST(range.toMs, "to");
    // A last date before the first gives an empty range.
    QVERIFY(datesRange(QDate(2026, 5, 3), QDate(2026, 5, 1), zone).isEmpty());
    QCOMPARE(ZoneCalendar::dayStartMs(range.fromMs + 5 * HourMs, zone), range.fromMs);
    // The first date is the first of a month, so both the day start 5 hours in and the month start
    // 40 hours in map back to fromMs.
    QCOMPARE(ZoneCalendar::monthStartMs(range.fromMs + 40 * HourMs, zone), range.fromMs);
}

void TestHistoryRange::ticksFallOnRoundTimesOfTheZone_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<qint64>("step");          // 0: months
    QTest::addColumn<QString>("firstLabel");

    QTest::newRow("24 hours in 6-hour steps") << utc(2026, 6, 1, 10, 17) << utc(2026, 6, 2, 10, 17) << 0 << 7
                                              << 6 * HourMs << QStringLiteral("12:00");
    // In zone +1 the range starts at 11:17 local time. The first 6-hour mark of the local clock is
    // 12:00, which is 11:00 UTC.
    QTest::newRow("zone +1: its midnight") << utc(2026, 6, 1, 10, 17) << utc(2026, 6, 2, 10, 17) << 1 << 7
                                           << 6 * HourMs << QStringLiteral("12:00");
    // In zone -3 the range starts at 07:17 local time, so the first 3-hour mark is 09:00. A day
    // holds 8 such marks, under the cap of 10.
    QTest::newRow("zone -3 in 3-hour steps") << utc(2026, 6, 1, 10, 17) << utc(2026, 6, 2, 10, 17) << -3 << 10
                                             << 3 * HourMs << QStringLiteral("09:00");
    QTest::newRow("an hour in 10 minutes") << utc(2026, 6, 1, 10, 17) << utc(2026, 6, 1, 11, 17) << 0 << 8
                                           << 10 * MinuteMs << QStringLiteral("10:20");
    // Day ticks start at the first midnight after the range begins and are labelled with day and
    // month.
    QTest::newRow("30 days in days") << utc(2026, 6, 1, 10) << utc(2026, 7, 1, 10) << 0 << 31 << DayMs
                                     << QStringLiteral("2 Jun");
    // Step 0 selects month or year ticks, which are only checked to fall on the first of a month
    // at 00:00.
    QTest::newRow("a year in months") << utc(2025, 6, 15, 10) << utc(2026, 6, 15, 10) << 0 << 12 << qint64(0)
                                      << QStringLiteral("Jul 2025");
    // Years and more: a few round years, however long the range.
    QTest::newRow("twenty years in fives") << utc(2006, 6, 15, 10) << utc(2026, 6, 15, 10) << 0 << 8 << qint64(0)
                                           << QStringLiteral("2010");
    // A 1000-year step would need nine ticks, from 1000 to 9000, which is more than 7. The
    // expected first label of 2000 therefore implies a wider step.
    QTest::newRow("ten thousand years in millennia") << utc(1, 1, 1, 0) << utc(10000, 1, 1, 0) << 0 << 7 << qint64(0)
                                                     << QStringLiteral("2000");
    // With room for 12, the nine millennium ticks fit. In zone +3 the range starts at 03:00 local
    // time, so year 1 gets no tick.
    QTest::newRow("ten thousand years in zone +3") << utc(1, 1, 1, 0) << utc(10000, 1, 1, 0) << 3 << 12
                                                   << qint64(0) << QStringLiteral("1000");
    QTest::newRow("ten thousand years, room for one") << utc(1, 1, 1, 0) << utc(10000, 1, 1, 0) << 0 << 1
                                                      << qint64(0) << QStringLiteral("5000");
}

void TestHistoryRange::ticksFallOnRoundTimesOfTheZone()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, hours);
    QFETCH(int, maxTicks);
    const QTimeZone zone = hoursEast(hours);
    QFETCH(qint64, step);

    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QVector<TimeTick> ticks = timeTicks(TimeRange{from, to}, zone, maxTicks, english);
    QVERIFY(!ticks.isEmpty());
    QVERIFY(ticks.size() <= maxTicks);
    QTEST(ticks.first().label, "firstLabel");
    for (int i = 0; i < ticks.size(); ++i) {
        const TimeTick &tick = ticks.at(i);
        // Every tick must lie inside the half-open range.
        QVERIFY(tick.ms >= from && tick.ms < to);
        const QDateTime local = ZoneCalendar::zoneTime(tick.ms, zone);
        if (step == 0) {
            QCOMPARE(local.date().day(), 1);
            QCOMPARE(local.time(), QTime(0, 0));
            // Years are labelled with the year alone, and only New Year carries one.
            if (ticks.first().label.size() == 4)
                QCOMPARE(tick.label, QString::number(local.date().year()));
        } else {
            // Adding the offset turns UTC milliseconds into local ones, and a zero remainder means
            // a round local time. For example, 11:00 UTC in zone +1 gives 12 h, and 12 h % 6 h =
            // 0.
            QCOMPARE((tick.ms + hours * HourMs) % step, qint64(0));
            if (i > 0)
                QCOMPARE(tick.ms - ticks.at(i - 1).ms, step);
        }
        // Midnight is labelled with its date.
        if (local.time() == QTime(0, 0) && step > 0 && step < DayMs)
            QCOMPARE(tick.label, english.toString(local.date(), QStringLiteral("d MMM")));
    }
}

void TestHistoryRange::datesInSummerAndWinter_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("noon");   // 12:00 UTC of the date, as shown

    QTest::newRow("summer") << QDate(2026, 7, 15) << utc(2026, 7, 14, 22) << utc(2026, 7, 15, 22)
                            << QStringLiteral("15 Jul 2026 14:00");
    QTest::newRow("winter") << QDate(2026, 1, 15) << utc(2026, 1, 14, 23) << utc(2026, 1, 15, 23)
                            << QStringLiteral("15 Jan 2026 13:00");
    // On the day clocks go forward, local midnight to midnight runs from 23:00 to 22:00 UTC, which
    // is 23 hours. On the day they go back it runs from 22:00 to 23:00 UTC, which is 25 hours.
    QTest::newRow("23 hours") << QDate(2026, 3, 29) << utc(2026, 3, 28, 23) << utc(2026, 3, 29, 22)
                              << QStringLiteral("29 Mar 2026 14:00");
    QTest::newRow("25 hours") << QDate(2026, 10, 25) << utc(2026, 10, 24, 22) << utc(2026, 10, 25, 23)
                              << QStringLiteral("25 Oct 2026 13:00");
}

void TestHistoryRange::datesInSummerAndWinter()
{
    QFETCH(QDate, date);
    const TimeRange range = datesRange(date, date, Bratislava);
    QTEST(range.fromMs, "from");
    QTEST(range.toMs, "to");
    // The last millisecond of the day must map back to its start, so the code cannot assume a
    // 24-hour day.
    QCOMPARE(ZoneCalendar::dayStartMs(range.toMs - 1, Bratislava), range.fromMs);
    QCOMPARE(ZoneCalendar::monthStartMs(range.fromMs, Bratislava),
             ZoneCalendar::startOfDateMs(QDate(date.year(), date.month(), 1), Bratislava));
    // Adding a month from local midnight must land on local midnight of the next month's first
    // day, even across an offset change.
    QCOMPARE(ZoneCalendar::zoneTime(ZoneCalendar::addMonths(range.fromMs, 1, Bratislava), Bratislava),
             QDateTime(QDate(date.year(), date.month() + 1, 1), QTime(0, 0), Bratislava));
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // Noon UTC must show as 14:00 in summer and 13:00 in winter.
    QTEST(formatMoment(utc(date.year(), date.month(), date.day(), 12), Bratislava, english), "noon");
}

void TestHistoryRange::ticksFollowTheClock_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<qint64>("midnight");   // the tick labelled with a date

    QTest::newRow("summer") << utc(2026, 7, 15, 10, 17) << utc(2026, 7, 16, 10, 17) << 7
                            << QStringList{"18:00", "16 Jul", "06:00", "12:00"} << utc(2026, 7, 15, 22);
    QTest::newRow("winter") << utc(2026, 1, 15, 10, 17) << utc(2026, 1, 16, 10, 17) << 7
                            << QStringList{"12:00", "18:00", "16 Jan", "06:00"} << utc(2026, 1, 15, 23);
    // 23 hours: 03:00 comes two hours after midnight, and the marks after
    // it stay on the clock's round hours.
    QTest::newRow("clocks forward") << utc(2026, 3, 28, 23) << utc(2026, 3, 29, 22) << 9
                                    << QStringList{"29 Mar", "03:00", "06:00", "09:00", "12:00", "15:00", "18:00", "21:00"}
                                    << utc(2026, 3, 28, 23);
    // 25 hours: 02:00 comes twice, with one mark.
    QTest::newRow("clocks back") << utc(2026, 10, 24, 22) << utc(2026, 10, 25, 23) << 9
                                 << QStringList{"25 Oct", "03:00", "06:00", "09:00", "12:00", "15:00", "18:00", "21:00"}
                                 << utc(2026, 10, 24, 22);
    // The range runs from 01:10 local time (UTC+1) to 04:10 local time (UTC+2). Local 02:00 never
    // occurs, so the ticks are 03:00 and 04:00, one real hour apart. The value -1 matches no tick,
    // so every label is checked as HH:mm.
    QTest::newRow("hours across the change") << utc(2026, 3, 29, 0, 10) << utc(2026, 3, 29, 2, 10) << 4
                                             << QStringList{"03:00", "04:00"} << qint64(-1);
}

void TestHistoryRange::ticksFollowTheClock()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, maxTicks);
    QFETCH(QStringList, labels);
    QFETCH(qint64, midnight);

    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QVector<TimeTick> ticks = timeTicks(TimeRange{from, to}, Bratislava, maxTicks, english);
    QStringList shown;
    for (const TimeTick &tick : ticks) {
        shown << tick.label;
        const QDateTime local = ZoneCalendar::zoneTime(tick.ms, Bratislava);
        // The tick labelled with a date is only checked to be local midnight. Every other label
        // must equal its local HH:mm.
        if (tick.ms == midnight)
            QCOMPARE(local.time(), QTime(0, 0));
        else
            QCOMPARE(local.toString(QStringLiteral("HH:mm")), tick.label);
    }
    QCOMPARE(shown, labels);
}

void TestHistoryRange::dayTicksOnLocalMidnights_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<int>("days");

    QTest::newRow("across 29 March") << utc(2026, 3, 25, 10) << 8;
    QTest::newRow("across 25 October") << utc(2026, 10, 21, 10) << 8;
    QTest::newRow("a month across 25 October") << utc(2026, 10, 10, 10) << 30;
}

void TestHistoryRange::dayTicksOnLocalMidnights()
{
    QFETCH(qint64, from);
    QFETCH(int, days);

    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // The range lasts days * 24 real hours whatever the local day lengths. Starting at 10:00 UTC,
    // it still holds exactly one local midnight for each day, even across a 23- or 25-hour day.
    const TimeRange range{from, from + days * DayMs};
    const QVector<TimeTick> ticks = timeTicks(range, Bratislava, days + 1, english);
    QCOMPARE(ticks.size(), days);
    // The first tick is expected at midnight of the next local date after the start.
    QDate expected = ZoneCalendar::zoneTime(from, Bratislava).date().addDays(1);
    for (const TimeTick &tick : ticks) {
        const QDateTime local = ZoneCalendar::zoneTime(tick.ms, Bratislava);
        QCOMPARE(local.date(), expected);
        QCOMPARE(local.time(), QTime(0, 0));
        QCOMPARE(tick.label, english.toString(expected, QStringLiteral("d MMM")));
        expected = expected.addDays(1);
    }
}

QTEST_GUILESS_MAIN(TestHistoryRange)
#include "tst_historyrange.moc"
