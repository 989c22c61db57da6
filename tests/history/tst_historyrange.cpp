#include "history/historyrange.h"
#include "history/zonecalendar.h"

#include <QtTest>

namespace {

qint64 utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

// The ranges offered and the time axis: days and ticks in the configured
// time zone, whatever the computer's own.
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
    QCOMPARE(lastRange(RangeKind::Day, now), (TimeRange{now - DayMs, now + 1}));
    QCOMPARE(lastRange(RangeKind::Week, now).length(), 7 * DayMs + 1);
    QCOMPARE(lastRange(RangeKind::Month, now).length(), 30 * DayMs + 1);
    QCOMPARE(lastRange(RangeKind::Year, now).length(), 365 * DayMs + 1);
}

void TestHistoryRange::datesAreWholeDaysOfTheZone_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::newRow("UTC") << 0 << utc(2026, 5, 1, 0) << utc(2026, 5, 4, 0);
    QTest::newRow("zone +2") << 2 << utc(2026, 4, 30, 22) << utc(2026, 5, 3, 22);
    QTest::newRow("zone -5") << -5 << utc(2026, 5, 1, 5) << utc(2026, 5, 4, 5);
}

void TestHistoryRange::datesAreWholeDaysOfTheZone()
{
    QFETCH(int, zone);
    const TimeRange range = datesRange(QDate(2026, 5, 1), QDate(2026, 5, 3), zone);
    QTEST(range.fromMs, "from");
    QTEST(range.toMs, "to");
    QVERIFY(datesRange(QDate(2026, 5, 3), QDate(2026, 5, 1), zone).isEmpty());
    QCOMPARE(ZoneCalendar::dayStartMs(range.fromMs + 5 * HourMs, zone), range.fromMs);
    QCOMPARE(ZoneCalendar::monthStartMs(range.fromMs + 40 * HourMs, zone), range.fromMs);
}

void TestHistoryRange::ticksFallOnRoundTimesOfTheZone_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<qint64>("step");          // 0: months
    QTest::addColumn<QString>("firstLabel");

    QTest::newRow("24 hours in 6-hour steps") << utc(2026, 6, 1, 10, 17) << utc(2026, 6, 2, 10, 17) << 0 << 7
                                              << 6 * HourMs << QStringLiteral("12:00");
    QTest::newRow("zone +1: its midnight") << utc(2026, 6, 1, 10, 17) << utc(2026, 6, 2, 10, 17) << 1 << 7
                                           << 6 * HourMs << QStringLiteral("12:00");
    QTest::newRow("zone -3 in 3-hour steps") << utc(2026, 6, 1, 10, 17) << utc(2026, 6, 2, 10, 17) << -3 << 10
                                             << 3 * HourMs << QStringLiteral("09:00");
    QTest::newRow("an hour in 10 minutes") << utc(2026, 6, 1, 10, 17) << utc(2026, 6, 1, 11, 17) << 0 << 8
                                           << 10 * MinuteMs << QStringLiteral("10:20");
    QTest::newRow("30 days in days") << utc(2026, 6, 1, 10) << utc(2026, 7, 1, 10) << 0 << 31 << DayMs
                                     << QStringLiteral("2 Jun");
    QTest::newRow("a year in months") << utc(2025, 6, 15, 10) << utc(2026, 6, 15, 10) << 0 << 12 << qint64(0)
                                      << QStringLiteral("Jul 2025");
    // Years and more: a few round years, however long the range.
    QTest::newRow("twenty years in fives") << utc(2006, 6, 15, 10) << utc(2026, 6, 15, 10) << 0 << 8 << qint64(0)
                                           << QStringLiteral("2010");
    QTest::newRow("ten thousand years in millennia") << utc(1, 1, 1, 0) << utc(10000, 1, 1, 0) << 0 << 7 << qint64(0)
                                                     << QStringLiteral("2000");
    QTest::newRow("ten thousand years in zone +3") << utc(1, 1, 1, 0) << utc(10000, 1, 1, 0) << 3 << 12
                                                   << qint64(0) << QStringLiteral("1000");
    QTest::newRow("ten thousand years, room for one") << utc(1, 1, 1, 0) << utc(10000, 1, 1, 0) << 0 << 1
                                                      << qint64(0) << QStringLiteral("5000");
}

void TestHistoryRange::ticksFallOnRoundTimesOfTheZone()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, zone);
    QFETCH(int, maxTicks);
    QFETCH(qint64, step);

    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QVector<TimeTick> ticks = timeTicks(TimeRange{from, to}, zone, maxTicks, english);
    QVERIFY(!ticks.isEmpty());
    QVERIFY(ticks.size() <= maxTicks);
    QTEST(ticks.first().label, "firstLabel");
    for (int i = 0; i < ticks.size(); ++i) {
        const TimeTick &tick = ticks.at(i);
        QVERIFY(tick.ms >= from && tick.ms < to);
        const QDateTime local = ZoneCalendar::zoneTime(tick.ms, zone);
        if (step == 0) {
            QCOMPARE(local.date().day(), 1);
            QCOMPARE(local.time(), QTime(0, 0));
            // Years are labelled with the year alone, and only New Year carries one.
            if (ticks.first().label.size() == 4)
                QCOMPARE(tick.label, QString::number(local.date().year()));
        } else {
            QCOMPARE((tick.ms + ZoneCalendar::offsetMs(zone)) % step, qint64(0));
            if (i > 0)
                QCOMPARE(tick.ms - ticks.at(i - 1).ms, step);
        }
        // Midnight is labelled with its date.
        if (local.time() == QTime(0, 0) && step > 0 && step < DayMs)
            QCOMPARE(tick.label, english.toString(local.date(), QStringLiteral("d MMM")));
    }
}

QTEST_GUILESS_MAIN(TestHistoryRange)
#include "tst_historyrange.moc"
