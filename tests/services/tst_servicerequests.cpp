/*
 * Checks the building blocks beneath the publishers without any network: unit conversions and the
 * dew point in ServiceUnits, the ServiceObservation taken from a Reading, the queries and APRS
 * packets ServiceRequests builds from it, and ServicePacer's timing rules. Data-driven cases list
 * hand-worked inputs and expected outputs in *_data() functions, and QtTest runs them row by row
 * through the matching slot. Expected strings are compared byte for byte, so field order and
 * number formatting are part of what is tested.
 */
#include "servicereading.h"
#include "services/servicepacer.h"
#include "services/serviceobservation.h"
#include "services/servicerequests.h"
#include "services/serviceunits.h"

#include <QUrlQuery>
#include <QtTest>

#include <functional>

class tst_ServiceRequests : public QObject
{
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void dewPoint_data();
    void dewPoint();
    void wundergroundQueryHoldsEveryField();
    void valuesNotCurrentAreLeftOut();
    void lightSensor_data();
    void lightSensor();
    void readingNotFreshSendsNoValue();
    void windyIsMetric();
    void wowNamesItsSite();
    void cwopPacket();
    void cwopPacketMissingValues();
    void cwopTemperature_data();
    void cwopTemperature();
    void aprsPosition_data();
    void aprsPosition();
    void backoffDoublesUpToHalfAnHour();
    void pacerKeepsTheShortestInterval();
    void cwopSlots_data();
    void cwopSlots();
};

void tst_ServiceRequests::conversions_data()
{
    // kind indexes the convert array in conversions(): 0 is Fahrenheit, 1 inches of mercury, 2
    // miles per hour and 3 inches.
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    // Worked out by hand: F = C * 9/5 + 32; 1 inHg = 33.86389 hPa;
    // 1 mph = 0.44704 m/s; 1 in = 25.4 mm.
    QTest::newRow("0 °C") << 0 << 0.0 << 32.0;
    // 21.3 × 9/5 = 38.34, plus 32 gives 70.34.
    QTest::newRow("21.3 °C") << 0 << 21.3 << 70.34;
    QTest::newRow("-40 °C") << 0 << -40.0 << -40.0;
    // -17.8 × 1.8 = -32.04, plus 32 gives -0.04, just below zero.
    QTest::newRow("-17.8 °C") << 0 << -17.8 << -0.04;
    QTest::newRow("-20.6 °C") << 0 << -20.6 << -5.08;
    // 1013.25 / 33.86389 ≈ 29.9213.
    QTest::newRow("1013.25 hPa") << 1 << 1013.25 << 29.9213;
    QTest::newRow("950 hPa") << 1 << 950.0 << 28.0535;
    QTest::newRow("1 m/s") << 2 << 1.0 << 2.23694;
    QTest::newRow("10 m/s") << 2 << 10.0 << 22.3694;
    QTest::newRow("25.4 mm") << 3 << 25.4 << 1.0;
    QTest::newRow("0.3 mm") << 3 << 0.3 << 0.011811;
}

void tst_ServiceRequests::conversions()
{
    QFETCH(int, kind);
    QFETCH(double, in);
    QFETCH(double, out);
    // The std::function array lets the four converters share one call site, chosen by kind.
    const std::function<double(double)> convert[] = {ServiceUnits::fahrenheit, ServiceUnits::inchesOfMercury,
                                                     ServiceUnits::milesPerHour, ServiceUnits::inches};
    // The tolerance is 5e-5; a failure prints the computed value to six places.
    QVERIFY2(qAbs(convert[kind](in) - out) < 5e-5, qPrintable(QString::number(convert[kind](in), 'f', 6)));
}

void tst_ServiceRequests::dewPoint_data()
{
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("humidity");
    QTest::addColumn<double>("dewPoint");
    // Magnus with a = 17.625, b = 243.04 °C, worked out by hand.
    QTest::newRow("20 °C 50 %") << 20.0 << 50.0 << 9.2611;
    // At 100 % humidity γ = a·T/(b+T), which gives back T itself.
    QTest::newRow("saturated") << 0.0 << 100.0 << 0.0;
    QTest::newRow("-10 °C 80 %") << -10.0 << 80.0 << -12.7951;
    QTest::newRow("30 °C 90 %") << 30.0 << 90.0 << 28.1786;
    QTest::newRow("21.3 °C 64 %") << 21.3 << 64.0 << 14.2151;
}

void tst_ServiceRequests::dewPoint()
{
    QFETCH(double, celsius);
    QFETCH(double, humidity);
    QFETCH(double, dewPoint);
    QVERIFY2(qAbs(ServiceUnits::dewPoint(celsius, humidity) - dewPoint) < 1e-3,
             qPrintable(QString::number(ServiceUnits::dewPoint(celsius, humidity), 'f', 4)));
}

void tst_ServiceRequests::wundergroundQueryHoldsEveryField()
{
    const ServiceObservation o = ServiceObservation::of(serviceReading());
    // A key containing & and a space comes out percent-encoded as %26 and %20, so it cannot split
    // the query.
    const QByteArray query = ServiceRequests::wundergroundQuery(o, QStringLiteral("KXX1"), QStringLiteral("p&w d"), false);
    QCOMPARE(query,
             QByteArray("action=updateraw&ID=KXX1&PASSWORD=p%26w%20d&dateutc=2026-06-21%2012%3A00%3A00"
                        "&tempf=70.3&humidity=64&dewptf=57.6&baromin=29.920&windspeedmph=7.6&windgustmph=15.2"
                        "&winddir=225&rainin=0.02&dailyrainin=0.08&softwaretype=Orvanta%20" ORVANTA_VERSION));
    // The rapid flag only appends two fields at the end.
    const QByteArray rapid = ServiceRequests::wundergroundQuery(o, QStringLiteral("KXX1"), QStringLiteral("k"), true);
    QVERIFY(rapid.endsWith("&realtime=1&rtfreq=48"));
}

void tst_ServiceRequests::lightSensor_data()
{
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("radiation");   // empty: left out
    QTest::addColumn<QString>("uv");
    // Both light flags combined, for the rows where both values are measured.
    const int both = int(RecordField::Illuminance) | int(RecordField::UvIndex);
    // 431.97 W/m² is sent to one decimal as 432.0, and a UV index of 6.0 is sent as 6.
    QTest::newRow("measured") << 20 << both << "432.0" << "6";
    QTest::newRow("illuminance missing") << 20 << int(RecordField::UvIndex) << "" << "6";
    QTest::newRow("uv missing") << 20 << int(RecordField::Illuminance) << "432.0" << "";
    // A 16-byte record sends neither value even with both flags set, so the record size gates the
    // light values too.
    QTest::newRow("a 16-byte station sends neither") << 16 << both << "" << "";
}

// The light sensor's values go up under each network's names when the
// reading measured them, and are left out (never 0) otherwise.
void tst_ServiceRequests::lightSensor()
{
    QFETCH(int, recordSize);
    QFETCH(int, fields);
    QFETCH(QString, radiation);
    QFETCH(QString, uv);
    Reading r = serviceReading();
    r.recordSize = recordSize;
    // Rows that leave a flag out expect that value to be missing, so allRecordFields() does not
    // supply these two flags by itself.
    r.currentFields = allRecordFields() | RecordFields(QFlag(fields));
    // The Illuminance flag gates the solarradiation field, but the value sent is the
    // solarRadiation value.
    r.values.illuminance = 54680.0;
    r.values.solarRadiation = 431.97;
    r.values.uvIndex = 6.0;
    const ServiceObservation o = ServiceObservation::of(r);
    const QUrlQuery wu(QString::fromLatin1(ServiceRequests::wundergroundQuery(o, QStringLiteral("K"), QStringLiteral("k"), false)));
    // Both presence and value are checked, so an expected gap must be truly absent rather than
    // present and empty.
    QCOMPARE(wu.hasQueryItem(QStringLiteral("solarradiation")), !radiation.isEmpty());
    QCOMPARE(wu.queryItemValue(QStringLiteral("solarradiation")), radiation);
    QCOMPARE(wu.hasQueryItem(QStringLiteral("UV")), !uv.isEmpty());
    QCOMPARE(wu.queryItemValue(QStringLiteral("UV")), uv);
    const QUrlQuery windy(QString::fromLatin1(ServiceRequests::windyQuery(o, QStringLiteral("s"))));
    // queryItemValue() returns empty for a missing item, so these comparisons also cover absence
    // for Windy.
    QCOMPARE(windy.queryItemValue(QStringLiteral("solarradiation")), radiation);
    QCOMPARE(windy.queryItemValue(QStringLiteral("uv")), uv);
}

void tst_ServiceRequests::valuesNotCurrentAreLeftOut()
{
    Reading r = serviceReading();
    r.currentFields &= ~RecordFields(RecordField::WindDirection);
    r.currentFields &= ~RecordFields(RecordField::OutdoorHumidity);
    // 85 is out of the plausible range, so tempf is dropped although the temperature is current;
    // dewptf goes too, along with humidity.
    r.values.outdoorTemperature = 85.0f;   // outside the plausible limits
    // A NaN daily rain total is left out rather than sent.
    r.rainToday = std::numeric_limits<double>::quiet_NaN();
    const QUrlQuery q(QString::fromLatin1(
        ServiceRequests::wundergroundQuery(ServiceObservation::of(r), QStringLiteral("K"), QStringLiteral("k"), false)));
    for (const char *gone : {"winddir", "humidity", "dewptf", "tempf", "dailyrainin"})
        QVERIFY2(!q.hasQueryItem(QString::fromLatin1(gone)), gone);
    QCOMPARE(q.queryItemValue(QStringLiteral("windspeedmph")), QStringLiteral("7.6"));
    QCOMPARE(q.queryItemValue(QStringLiteral("rainin")), QStringLiteral("0.02"));
}

void tst_ServiceRequests::readingNotFreshSendsNoValue()
{
    Reading r = serviceReading();
    r.fresh = false;
    // A reading that is not fresh gives an empty observation.
    QVERIFY(ServiceObservation::of(r).isEmpty());
    r = serviceReading();
    r.stationConnected = false;
    // A disconnected station also gives an empty observation, even when the reading is fresh.
    QVERIFY(ServiceObservation::of(r).isEmpty());
}

void tst_ServiceRequests::windyIsMetric()
{
    const QByteArray query = ServiceRequests::windyQuery(ServiceObservation::of(serviceReading()), QStringLiteral("st7"));
    QCOMPARE(query, QByteArray("id=st7&ts=1782043200&temp=21.3&wind=3.4&gust=6.8&winddir=225&humidity=64"
                               "&dewpoint=14.2&pressure=101320&precip=0.6"));
}

void tst_ServiceRequests::wowNamesItsSite()
{
    const QUrlQuery q(QString::fromLatin1(
        ServiceRequests::wowQuery(ServiceObservation::of(serviceReading()), QStringLiteral("site-9"), QStringLiteral("123456"))));
    // siteid has to be the first item of the query.
    QCOMPARE(q.queryItems().first().first, QStringLiteral("siteid"));
    QCOMPARE(q.queryItemValue(QStringLiteral("siteid")), QStringLiteral("site-9"));
    QCOMPARE(q.queryItemValue(QStringLiteral("siteAuthenticationKey")), QStringLiteral("123456"));
    QCOMPARE(q.queryItemValue(QStringLiteral("baromin")), QStringLiteral("29.920"));
    // FullyDecoded compares the values with spaces and colons unescaped.
    QCOMPARE(q.queryItemValue(QStringLiteral("dateutc"), QUrl::FullyDecoded), QStringLiteral("2026-06-21 12:00:00"));
    QCOMPARE(q.queryItemValue(QStringLiteral("softwaretype"), QUrl::FullyDecoded), QStringLiteral("Orvanta " ORVANTA_VERSION));
}

void tst_ServiceRequests::cwopPacket()
{
    const QByteArray packet = ServiceRequests::cwopPacket(ServiceObservation::of(serviceReading()), QStringLiteral("CW1234"),
                                                          48.05, 17.1);
    // Values are traced from the Wunderground query: direction 225, speed 7.6 mph gives 008, gust
    // 15.2 gives 015, 70.34 °F gives t070, 0.02 in gives r002 and 0.08 in gives P008. The p field
    // has no value and is filled with dots.
    QCOMPARE(packet, QByteArray("CW1234>APRS,TCPIP*:@211200z4803.00N/01706.00E_225/008g015t070r002p...P008h64b10132"
                                "Orvanta-" ORVANTA_VERSION "\r\n"));
    // With no passcode the login carries pass -1.
    QCOMPARE(ServiceRequests::cwopLogin(QStringLiteral("CW1234"), QStringLiteral("-1")),
             QByteArray("user CW1234 pass -1 vers Orvanta " ORVANTA_VERSION "\r\n"));
}

void tst_ServiceRequests::cwopPacketMissingValues()
{
    ServiceObservation o;
    o.time = QDateTime(QDate(2026, 1, 5), QTime(3, 7), Qt::UTC);
    o.humidity = 100.0;
    o.windDirection = 0.0;
    // A direction of 0 is written as 360 and humidity 100 as h00. Every absent value becomes dots
    // of the field's width, five for the b field and three for the others.
    QCOMPARE(ServiceRequests::cwopPacket(o, QStringLiteral("DW1"), -33.5, -70.25),
             QByteArray("DW1>APRS,TCPIP*:@050307z3330.00S/07015.00W_360/...g...t...r...p...P...h00b....."
                        "Orvanta-" ORVANTA_VERSION "\r\n"));
}

void tst_ServiceRequests::cwopTemperature_data()
{
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QByteArray>("field");
    // Temperatures are converted to °F and rounded to three characters, with a minus sign taking
    // one place: 70.34 gives 070, −5.08 gives −05, −0.04 gives 000 and −49 gives −49.
    QTest::newRow("warm") << 21.3 << QByteArray("t070");
    QTest::newRow("hot") << 40.0 << QByteArray("t104");
    QTest::newRow("just below 0 °F") << -20.6 << QByteArray("t-05");
    QTest::newRow("rounds to 0 °F") << -17.8 << QByteArray("t000");
    QTest::newRow("cold") << -45.0 << QByteArray("t-49");
}

void tst_ServiceRequests::cwopTemperature()
{
    QFETCH(double, celsius);
    QFETCH(QByteArray, field);
    ServiceObservation o;
    o.time = QDateTime(QDate(2026, 1, 5), QTime(3, 7), Qt::UTC);
    o.temperature = celsius;
    const QByteArray packet = ServiceRequests::cwopPacket(o, QStringLiteral("CW1"), 48.0, 17.0);
    // Only the temperature is set, so it sits between the dotted gust and rain fields.
    QVERIFY2(packet.contains("g..." + field + "r..."), packet.constData());
}

void tst_ServiceRequests::aprsPosition_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QByteArray>("position");
    // 0.05° × 60 = 3.00 minutes, so 48.05 gives 4803.00N; longitude uses three degree digits.
    QTest::newRow("north east") << 48.05 << 17.1 << QByteArray("4803.00N/01706.00E");
    QTest::newRow("south west") << -33.5 << -70.25 << QByteArray("3330.00S/07015.00W");
    // 0.99999 × 60 = 59.9994, which rounds to 60.00 and carries into the next degree: 4900.00 and
    // 18000.00.
    QTest::newRow("minutes round into a degree") << 48.99999 << 179.99999 << QByteArray("4900.00N/18000.00E");
    // 0.1234 × 60 = 7.404 minutes, shown to hundredths as 07.40.
    QTest::newRow("hundredths of a minute") << 1.1234 << -0.5 << QByteArray("0107.40N/00030.00W");
}

void tst_ServiceRequests::aprsPosition()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QByteArray, position);
    QCOMPARE(ServiceRequests::aprsPosition(latitude, longitude), position);
}

void tst_ServiceRequests::backoffDoublesUpToHalfAnHour()
{
    ServicePacer pacer;
    qint64 now = 1000000;
    QList<qint64> waits;
    for (int i = 0; i < 7; ++i)
        waits << (pacer.failed(now) - now) / 60000;
    QCOMPARE(waits, (QList<qint64>{1, 2, 4, 8, 16, 30, 30}));
    // The back-off is judged on the second argument: 29 minutes after the failure is not due, 30
    // minutes is.
    QVERIFY(!pacer.isDue(now, now + 29 * 60000));
    QVERIFY(pacer.isDue(now, now + 30 * 60000));
    // A success resets the back-off, so the next failure waits one minute again.
    pacer.succeeded();
    QCOMPARE((pacer.failed(now) - now) / 60000, qint64(1));
}

void tst_ServiceRequests::pacerKeepsTheShortestInterval()
{
    // A minimum interval of five minutes, in milliseconds.
    ServicePacer pacer(5 * 60000);
    const qint64 t = 1000000;
    // Nothing has been sent yet, so the first send is due at once.
    QVERIFY(pacer.isDue(t, t));
    pacer.sent(t);
    QVERIFY(!pacer.isDue(t + 4 * 60000, t + 4 * 60000));
    // The interval is judged on the first argument: one ms short of five minutes is not due, even
    // though the second argument has reached it.
    QVERIFY(!pacer.isDue(t + 5 * 60000 - 1, t + 5 * 60000));
    QVERIFY(pacer.isDue(t + 5 * 60000, t + 5 * 60000));
}

void tst_ServiceRequests::cwopSlots_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QTime>("slot");
    // Slots fall two minutes past each five-minute mark. A time exactly on a slot returns that
    // slot, and one ms later moves to the next.
    QTest::newRow("on a mark") << QTime(12, 0) << QTime(12, 2);
    QTest::newRow("on a slot") << QTime(12, 2) << QTime(12, 2);
    QTest::newRow("just past a slot") << QTime(12, 2, 0, 1) << QTime(12, 7);
    // The next slot can lie past the hour.
    QTest::newRow("before the hour") << QTime(11, 58, 30) << QTime(12, 2);
    QTest::newRow("mid-way") << QTime(12, 4, 59) << QTime(12, 7);
}

void tst_ServiceRequests::cwopSlots()
{
    QFETCH(QTime, now);
    QFETCH(QTime, slot);
    const QDate day(2026, 6, 21);
    // nextSlot() takes and returns milliseconds since the epoch, read here in UTC.
    const qint64 nowMs = QDateTime(day, now, Qt::UTC).toMSecsSinceEpoch();
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(ServicePacer::nextSlot(nowMs), Qt::UTC), QDateTime(day, slot, Qt::UTC));
}

QTEST_GUILESS_MAIN(tst_ServiceRequests)
#include "tst_servicerequests.moc"
