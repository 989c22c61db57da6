/*
 * Checks the sun calculations through the global record Out, which SunRiseSunSet fills from a
 * latitude, a longitude, a time-zone offset in hours and a local date-time. sunriseQTime and
 * sunsetQTime turn the stored hours and minutes into QTime values, which are invalid when there is
 * no event. The day number, hour formatting, angle folding and clock-time building are also
 * checked on their own. Because every test shares Out, init wipes it before each one.
 */
#include "sky/sun.h"

#include <QtTest>

#include <cstring>

class tst_Sun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dayNumber_data();
    void dayNumber();
    void placeAndDay_data();
    void placeAndDay();
    void localClockBecomesUniversalTime();
    void polarDay();
    void southernLatitudeFlipsHorizonCorrection();
    void polarNight();
    void nonFiniteInputKeepsTextsInBounds();
    void showhrmnFormatting_data();
    void showhrmnFormatting();
    void rangeReduction_data();
    void rangeReduction();
    void clockTimes_data();
    void clockTimes();

private:
    // Keeps date and minute only. The expected day numbers below treat this reading minus the
    // offset argument as universal time: at the fixed place, 12:00 with offset 1.0 gives 11 h,
    // hence 3825 + 11/24 in June.
    static QDateTime local(int y, int mo, int d, int h, int mi)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi));
    }
};

// Every byte becomes 0x7f, so a field the call under test fails to write holds a value no
// expectation matches, and the text buffers hold no terminating zero.
void tst_Sun::init()
{
    // Poison the record so every test sees only what the call under test wrote.
    std::memset(&Out, 0x7f, sizeof Out);
}

void tst_Sun::dayNumber_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<float>("hour");
    QTest::addColumn<double>("expected");
    // Day 1.0 is 2000-01-01 at 0 h, and the hour adds hour/24: 1999-12-31 at 12 h gives 0.5, and
    // 2000-01-02 at -1 h gives 2 - 1/24.
    QTest::newRow("epoch") << 2000 << 1 << 1 << 0.0f << 1.0;
    QTest::newRow("midsummer 2010 11 UT") << 2010 << 6 << 21 << 11.0f << 3825.0 + 11.0 / 24.0;
    QTest::newRow("leap day 2000") << 2000 << 2 << 29 << 0.0f << 60.0;
    QTest::newRow("before epoch") << 1999 << 12 << 31 << 12.0f << 0.5;
    QTest::newRow("negative UT hour") << 2000 << 1 << 2 << -1.0f << 2.0 - 1.0 / 24.0;
}

void tst_Sun::dayNumber()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(float, hour);
    QFETCH(double, expected);
    QCOMPARE(FNday(year, month, day, hour), expected);
}

void tst_Sun::placeAndDay_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<double>("dayNumber");
    QTest::addColumn<int>("riseH");
    QTest::addColumn<int>("riseM");
    QTest::addColumn<int>("setH");
    QTest::addColumn<int>("setM");
    QTest::addColumn<QByteArray>("dayLength");
    QTest::addColumn<QByteArray>("noon");
    QTest::addColumn<double>("azimuth");
    QTest::addColumn<double>("altitude");

    QTest::newRow("21 June 2010 noon") << local(2010, 6, 21, 12, 0) << 3825.0 + 11.0 / 24.0
                                       << 3 << 42 << 19 << 48 << QByteArray("16:06")
                                       << QByteArray("11:45") << 187.94 << 64.66;
    QTest::newRow("21 December 2010 noon") << local(2010, 12, 21, 12, 0) << 4008.0 + 11.0 / 24.0
                                           << 7 << 34 << 15 << 48 << QByteArray("08:14")
                                           << QByteArray("11:41") << -1.0 << 17.83;
}

void tst_Sun::placeAndDay()
{
    QFETCH(QDateTime, when);
    QFETCH(double, dayNumber);
    QFETCH(int, riseH);
    QFETCH(int, riseM);
    QFETCH(int, setH);
    QFETCH(int, setM);
    QFETCH(QByteArray, dayLength);
    QFETCH(QByteArray, noon);
    QFETCH(double, azimuth);
    QFETCH(double, altitude);

    SunRiseSunSet(48.612016, 19.131768, 1.0, when);

    QVERIFY(qAbs(Out.dayNumber - dayNumber) < 1e-9);
    QCOMPARE(Out.sunriseHour, riseH);
    QCOMPARE(Out.sunriseMinute, riseM);
    QCOMPARE(Out.sunsetHour, setH);
    QCOMPARE(Out.sunsetMinute, setM);
    QCOMPARE(QByteArray(Out.dayLengthText), dayLength);
    QCOMPARE(QByteArray(Out.noonText), noon);
    // A negative expected azimuth marks the winter row, which only checks a band around 180
    // degrees.
    if (azimuth >= 0)
        QVERIFY2(qAbs(Out.azimuth - azimuth) < 0.005, qPrintable(QString::number(Out.azimuth)));
    else
        QVERIFY(Out.azimuth > 170 && Out.azimuth < 190); // near south at midday in winter
    QVERIFY2(qAbs(Out.altitude - altitude) < 0.005, qPrintable(QString::number(Out.altitude)));
    QCOMPARE(Out.latitude, 48.612016);
    QCOMPARE(Out.longitude, 19.131768);
    QCOMPARE(Out.timeZone, 1.0);
    QCOMPARE(sunriseQTime(), QTime(riseH, riseM));
    QCOMPARE(sunsetQTime(), QTime(setH, setM));
}

void tst_Sun::localClockBecomesUniversalTime()
{
    // 01:00 with offset 1.0 is 0 h universal time on 2000-01-01, so the day number must be exactly
    // 1.0.
    SunRiseSunSet(48.612016, 19.131768, 1.0, local(2000, 1, 1, 1, 0));
    QCOMPARE(Out.dayNumber, 1.0);
    // Seconds are ignored.
    SunRiseSunSet(48.612016, 19.131768, 1.0, QDateTime(QDate(2000, 1, 1), QTime(1, 0, 59)));
    QCOMPARE(Out.dayNumber, 1.0);
}

void tst_Sun::polarDay()
{
    // At latitude 70 on the June solstice the day length prints as 24:00, and sunrise and sunset
    // both hold 23:45.
    SunRiseSunSet(70.0, 19.131768, 1.0, local(2010, 6, 21, 12, 0));
    QCOMPARE(QByteArray(Out.dayLengthText), QByteArray("24:00"));
    QCOMPARE(Out.sunriseHour, 23);
    QCOMPARE(Out.sunriseMinute, 45);
    QCOMPARE(Out.sunsetHour, 23);
    QCOMPARE(Out.sunsetMinute, 45);
    // The arc is the full circle.
    QCOMPARE(f0(70.0, 23.4 * rads), pi);
}

void tst_Sun::southernLatitudeFlipsHorizonCorrection()
{
    // Mirror places see the same arc only if the horizon correction keeps
    // lengthening the day on both sides of the equator.
    const double northSummer = f0(45.0, 20.0 * rads);
    const double southSummer = f0(-45.0, -20.0 * rads);
    QVERIFY(qAbs(northSummer - southSummer) < 1e-12);
    QVERIFY(northSummer > pi / 2);

    // Buenos Aires in December: a long day, the sun high to the north.
    SunRiseSunSet(-34.6, -58.4, -3.0, local(2010, 12, 21, 13, 0));
    const QTime rise = sunriseQTime();
    const QTime set = sunsetQTime();
    QVERIFY(rise.isValid() && set.isValid());
    QVERIFY2(rise > QTime(5, 30) && rise < QTime(6, 0), qPrintable(rise.toString()));
    QVERIFY2(set > QTime(19, 55) && set < QTime(20, 15), qPrintable(set.toString()));
    QVERIFY(QByteArray(Out.dayLengthText).startsWith("14:"));
    QVERIFY(Out.altitude > 70);
    QVERIFY(Out.azimuth < 30 || Out.azimuth > 330);
}

void tst_Sun::polarNight()
{
    SunRiseSunSet(80.0, 19.131768, 1.0, local(2010, 12, 21, 12, 0));
    QCOMPARE(QByteArray(Out.dayLengthText), QByteArray("00:00"));
    QVERIFY(!sunriseQTime().isValid());
    QVERIFY(!sunsetQTime().isValid());
    // The sun still culminates (below the horizon) near local noon.
    QCOMPARE(QByteArray(Out.noonText), QByteArray("11:41"));
    QVERIFY(Out.altitude < 0);
    QCOMPARE(f0(80.0, -23.4 * rads), 0.0);
}

void tst_Sun::nonFiniteInputKeepsTextsInBounds()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN latitude leaves the length as --:-- and both clock times invalid.
    SunRiseSunSet(nan, 19.0, 1.0, local(2010, 6, 21, 12, 0));
    QCOMPARE(QByteArray(Out.dayLengthText), QByteArray("--:--"));
    QVERIFY(!sunriseQTime().isValid());
    QVERIFY(!sunsetQTime().isValid());

    // An offset of 1e300 makes every derived hour absurd. Both texts must still end with a zero
    // byte inside their buffers, which the fill from init would otherwise lack.
    SunRiseSunSet(48.0, 19.0, 1.0e300, local(2010, 6, 21, 12, 0));
    QVERIFY(std::memchr(Out.noonText, 0, sizeof Out.noonText));
    QVERIFY(std::memchr(Out.dayLengthText, 0, sizeof Out.dayLengthText));
    QVERIFY(!sunriseQTime().isValid());
}

void tst_Sun::showhrmnFormatting_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QByteArray>("text");
    // Minutes are cut, not rounded: 12.05 h gives 3 minutes, and 10 h plus 10.5 minutes prints
    // 10:10.
    QTest::newRow("both two digits") << 16.1 << 16 << 6 << QByteArray("16:06");
    QTest::newRow("half past seven") << 7.5 << 7 << 30 << QByteArray("07:30");
    QTest::newRow("minutes cut") << 12.05 << 12 << 3 << QByteArray("12:03");
    QTest::newRow("nine oh five") << 9.0 + 5.0 / 60.0 + 1e-9 << 9 << 5 << QByteArray("09:05");
    QTest::newRow("whole day") << 24.0 << 24 << 0 << QByteArray("24:00");
    QTest::newRow("ten past ten") << 10.0 + 10.5 / 60.0 << 10 << 10 << QByteArray("10:10");
    QTest::newRow("zero") << 0.0 << 0 << 0 << QByteArray("00:00");
    // Each negative part gets a leading 0. Text longer than the buffer is cut to nine characters
    // and a zero, so -123.5 prints 0-123:0-3.
    QTest::newRow("negative hour") << -1.5 << -1 << -30 << QByteArray("0-1:0-30");
    QTest::newRow("too long is cut") << -123.5 << -123 << -30 << QByteArray("0-123:0-3");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << SunNoEvent << SunNoEvent
                              << QByteArray("--:--");
}

void tst_Sun::showhrmnFormatting()
{
    QFETCH(double, hours);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QByteArray, text);
    showhrmn(hours);
    QCOMPARE(sunShownHour(), hour);
    QCOMPARE(sunShownMinute(), minute);
    // The field is pre-filled with x, so the comparison also proves that formatHourMinute wrote a
    // zero within its ten bytes.
    char field[10];
    std::memset(field, 'x', sizeof field);
    formatHourMinute(field, hours);
    QCOMPARE(QByteArray(field), text);
}

void tst_Sun::rangeReduction_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("expected");
    // FNrange folds an angle into one turn from 0 upward: -1 becomes 2 pi - 1, and so does -1 less
    // three turns.
    QTest::newRow("inside") << 1.0 << 1.0;
    QTest::newRow("one turn more") << 1.0 + 2 * 3.141592653589793 << 1.0;
    QTest::newRow("negative") << -1.0 << 2 * 3.141592653589793 - 1.0;
    QTest::newRow("many turns back") << -1.0 - 6 * 3.141592653589793 << 2 * 3.141592653589793 - 1.0;
}

void tst_Sun::rangeReduction()
{
    QFETCH(double, angle);
    QFETCH(double, expected);
    QVERIFY(qAbs(FNrange(angle) - expected) < 1e-12);
}

void tst_Sun::clockTimes_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("valid");
    // Only hours 0 to 23 and minutes 0 to 59 give a valid time. Hour 24 gives none, even though a
    // day length can print 24:00; negative minutes and SunNoEvent give none either.
    QTest::newRow("ordinary") << 7 << 34 << true;
    QTest::newRow("last minute") << 23 << 59 << true;
    QTest::newRow("hour 24") << 24 << 0 << false;
    QTest::newRow("negative minute") << 0 << -30 << false;
    QTest::newRow("no event") << SunNoEvent << SunNoEvent << false;
}

void tst_Sun::clockTimes()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(bool, valid);
    const QTime t = sunClockTime(hour, minute);
    QCOMPARE(t.isValid(), valid);
    if (valid)
        QCOMPARE(t, QTime(hour, minute));
}

QTEST_APPLESS_MAIN(tst_Sun)
#include "tst_sun.moc"
