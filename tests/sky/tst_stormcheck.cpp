/*
 * Checks stormCheck, which takes the remembered pressure by reference along with the new reading,
 * and isPlausiblePressure. The rows show an alarm only for a fall of more than 10 from a
 * remembered value strictly between 800 and 1080. The new reading replaces the remembered one only
 * when the remembered one was inside that range.
 */
#include "sky/stormcheck.h"

#include <QtTest>

class tst_StormCheck : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void plausible_data();
    void plausible();
    void aFallSpreadOverTwoChecksDoesNotAlarm();
};

void tst_StormCheck::check_data()
{
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("current");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<double>("remembered");
    QTest::newRow("fall of 10.1") << 1012.0 << 1001.9 << true << 1001.9;
    QTest::newRow("fall of exactly 10") << 1012.0 << 1002.0 << false << 1002.0;
    QTest::newRow("rise") << 1000.0 << 1020.0 << false << 1020.0;
    // A remembered value of 800, 1080 or the unset 0 neither alarms nor is replaced, so the next
    // check still compares against it.
    QTest::newRow("800 is not a start") << 800.0 << 700.0 << false << 800.0;
    QTest::newRow("1080 is not a start") << 1080.0 << 1000.0 << false << 1080.0;
    QTest::newRow("unset (zero)") << 0.0 << 1000.0 << false << 0.0;
    QTest::newRow("just inside low end") << 800.1 << 780.0 << true << 780.0;
    QTest::newRow("just inside high end") << 1079.9 << 1060.0 << true << 1060.0;
}

void tst_StormCheck::check()
{
    QFETCH(double, previous);
    QFETCH(double, current);
    QFETCH(bool, alarm);
    QFETCH(double, remembered);
    double prev = previous;
    QCOMPARE(stormCheck(prev, current), alarm);
    QCOMPARE(prev, remembered);
}

void tst_StormCheck::plausible_data()
{
    QTest::addColumn<double>("pressure");
    QTest::addColumn<bool>("plausible");
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("800") << 800.0 << false;
    QTest::newRow("800.01") << 800.01 << true;
    QTest::newRow("1013.25") << 1013.25 << true;
    QTest::newRow("1080") << 1080.0 << false;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << false;
}

void tst_StormCheck::plausible()
{
    QFETCH(double, pressure);
    QFETCH(bool, plausible);
    QCOMPARE(isPlausiblePressure(pressure), plausible);
}

// Each check compares only with the value just before it: 1012 to 1006 and 1006 to 1000 are falls
// of 6 each, while 1000 to 989 falls 11 and alarms.
void tst_StormCheck::aFallSpreadOverTwoChecksDoesNotAlarm()
{
    double prev = 1012.0;
    QVERIFY(!stormCheck(prev, 1006.0));
    QVERIFY(!stormCheck(prev, 1000.0));
    QCOMPARE(prev, 1000.0);
    QVERIFY(stormCheck(prev, 989.0));
}

QTEST_APPLESS_MAIN(tst_StormCheck)
#include "tst_stormcheck.moc"
