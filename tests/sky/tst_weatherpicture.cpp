/*
 * Checks how the weather picture is chosen from a WeatherInputs record. isDaytime and isDaylight
 * decide between day and night from the clock, the sunrise, the sunset and the sun's altitude.
 * weatherPictureSteps returns the image paths to load in order, and the picture rows compare its
 * last entry. dayAtPlaces runs the whole path, from sunFor's result for a place and moment,
 * through sunriseQTime and sunsetQTime, into isDaylight. The last test walks many inputs, collects
 * every path named and checks that each image exists in the source tree.
 */
#include "sky/sun.h"
#include "sky/weatherpicture.h"

#include <QtTest>

class tst_WeatherPicture : public QObject
{
    Q_OBJECT

private slots:
    void isDaytime_data();
    void isDaytime();
    void isDaylight_data();
    void isDaylight();
    void dayAtPlaces_data();
    void dayAtPlaces();
    void picture_data();
    void picture();
    void stepsLoadInOrder();
    void everyNamedPictureIsShipped();
};

void tst_WeatherPicture::isDaytime_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QTime>("sunrise");
    QTest::addColumn<QTime>("sunset");
    QTest::addColumn<bool>("day");
    // Day lies strictly between sunrise and sunset, so both boundary moments count as night.
    const QTime rise(6, 0), set(18, 0);
    QTest::newRow("midday") << QTime(12, 0) << rise << set << true;
    QTest::newRow("exactly at sunrise") << rise << rise << set << false;
    QTest::newRow("a second after sunrise") << QTime(6, 0, 1) << rise << set << true;
    QTest::newRow("exactly at sunset") << set << rise << set << false;
    QTest::newRow("before sunrise") << QTime(5, 59, 59) << rise << set << false;
    // With an invalid sunset nothing is day; with only the sunrise invalid, every moment before
    // the sunset is day.
    QTest::newRow("invalid sunset") << QTime(12, 0) << rise << QTime() << false;
    QTest::newRow("invalid sunrise, before sunset") << QTime(0, 0) << QTime() << set << true;
    QTest::newRow("invalid sunrise, after sunset") << QTime(19, 0) << QTime() << set << false;
    QTest::newRow("both invalid") << QTime(12, 0) << QTime() << QTime() << false;
}

void tst_WeatherPicture::isDaytime()
{
    QFETCH(QTime, now);
    QFETCH(QTime, sunrise);
    QFETCH(QTime, sunset);
    QFETCH(bool, day);
    QCOMPARE(::isDaytime(now, sunrise, sunset), day);
}

void tst_WeatherPicture::isDaylight_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QTime>("sunrise");
    QTest::addColumn<QTime>("sunset");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<bool>("day");
    const QTime rise(6, 0), set(18, 0), lateSet(0, 30), earlyRise(3, 0);
    const double up = 5.0, down = -10.0;
    // Ordinary days: the times decide, whatever the altitude says.
    QTest::newRow("midday") << QTime(12, 0) << rise << set << down << true;
    // At 19:00 the altitude of 5 says the sun is up, yet the row expects night, because valid and
    // distinct times override the altitude.
    QTest::newRow("evening") << QTime(19, 0) << rise << set << up << false;
    // The sunset after midnight is earlier on the clock than the sunrise.
    QTest::newRow("late sunset, before midnight") << QTime(23, 50) << earlyRise << lateSet << down << true;
    QTest::newRow("late sunset, after midnight") << QTime(0, 10) << earlyRise << lateSet << down << true;
    QTest::newRow("late sunset, short night") << QTime(1, 0) << earlyRise << lateSet << up << false;
    QTest::newRow("late sunset, midday") << QTime(12, 0) << earlyRise << lateSet << down << true;
    // Sunrise equal to sunset (the sun never sets) or none at all: the altitude.
    QTest::newRow("midnight sun") << QTime(0, 30) << QTime(1, 12) << QTime(1, 12) << up << true;
    QTest::newRow("equal times, sun down") << QTime(0, 30) << QTime(1, 12) << QTime(1, 12) << down << false;
    QTest::newRow("polar night") << QTime(12, 0) << QTime() << QTime() << down << false;
    QTest::newRow("edge of the sun above the horizon") << QTime(12, 0) << QTime() << QTime() << -0.5 << true;
    QTest::newRow("no times, no altitude") << QTime(12, 0) << QTime() << QTime() << qQNaN() << false;
}

void tst_WeatherPicture::isDaylight()
{
    WeatherInputs in;
    // The station must be connected, because a disconnected station gets the single noconect step
    // whatever the time.
    in.stationConnected = true;
    QFETCH(QTime, now);
    QFETCH(QTime, sunrise);
    QFETCH(QTime, sunset);
    QFETCH(double, altitude);
    QFETCH(bool, day);
    in.now = now;
    in.sunrise = sunrise;
    in.sunset = sunset;
    in.sunAltitude = altitude;
    // Pressure 1020 makes the first step one of the two clear-sky pictures, so it must agree with
    // isDaylight. The first step is read because the last can be the midnight moon, which the
    // picture rows show at 00:00 and 00:30.
    QCOMPARE(::isDaylight(in), day);
    in.relativePressure = 1020;
    QCOMPARE(weatherPictureSteps(in).first(), QString::fromLatin1(day ? "images/jasnoden.png" : "images/jasnonoc.png"));
}

void tst_WeatherPicture::dayAtPlaces_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("timeZone");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<bool>("day");
    const double tromso = 69.65, tromsoEast = 18.96;
    const double reykjavik = 64.13, reykjavikEast = -21.94;
    // At this latitude in June, 00:30 must still count as day.
    QTest::newRow("Tromso, midnight sun") << tromso << tromsoEast << 2.0 << QDateTime(QDate(2026, 6, 21), QTime(0, 30)) << true;
    QTest::newRow("Tromso, midsummer noon") << tromso << tromsoEast << 2.0 << QDateTime(QDate(2026, 6, 21), QTime(12, 0)) << true;
    QTest::newRow("Tromso, polar night noon") << tromso << tromsoEast << 1.0 << QDateTime(QDate(2026, 12, 21), QTime(12, 0)) << false;
    QTest::newRow("Tromso, autumn night") << tromso << tromsoEast << 1.0 << QDateTime(QDate(2026, 10, 15), QTime(23, 0)) << false;
    QTest::newRow("Reykjavik, before the late sunset") << reykjavik << reykjavikEast << 0.0 << QDateTime(QDate(2026, 6, 21), QTime(23, 50)) << true;
    // 23:50 lies before the late sunset and 01:30 after it, in the short night, while noon is day.
    QTest::newRow("Reykjavik, short night") << reykjavik << reykjavikEast << 0.0 << QDateTime(QDate(2026, 6, 21), QTime(1, 30)) << false;
    QTest::newRow("Reykjavik, noon") << reykjavik << reykjavikEast << 0.0 << QDateTime(QDate(2026, 6, 21), QTime(12, 0)) << true;
    QTest::newRow("Bratislava, noon") << 48.15 << 17.11 << 2.0 << QDateTime(QDate(2026, 6, 21), QTime(12, 0)) << true;
    QTest::newRow("Bratislava, night") << 48.15 << 17.11 << 2.0 << QDateTime(QDate(2026, 6, 21), QTime(23, 0)) << false;
}

// The whole way the program goes: the sun for the place and moment, then the day.
void tst_WeatherPicture::dayAtPlaces()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, timeZone);
    QFETCH(QDateTime, when);
    QFETCH(bool, day);
    // sunFor returns a SunResult, which the one-argument sunriseQTime and sunsetQTime read in
    // place of Out.
    const SunResult sun = sunFor(latitude, longitude, timeZone, when);
    WeatherInputs in;
    in.now = when.time();
    in.sunrise = sunriseQTime(sun);
    in.sunset = sunsetQTime(sun);
    in.sunAltitude = sun.altitude;
    QVERIFY2(::isDaylight(in) == day, qPrintable(QStringLiteral("sunrise %1, sunset %2, altitude %3")
                                                     .arg(in.sunrise.toString(), in.sunset.toString())
                                                     .arg(sun.altitude)));
}

void tst_WeatherPicture::picture_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("humidity");
    QTest::addColumn<float>("temperature");
    QTest::addColumn<bool>("storm");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QTime>("sunset");
    QTest::addColumn<QString>("shown");

    // The test fixes sunrise at 06:00, so noon is day and 22:00 is night; midnight at 00:30 falls
    // before 01:00, where the moon rows apply.
    const QTime noon(12, 0), evening(22, 0), midnight(0, 30), set(18, 0);
    // Pressure picks the sky: 1015 and above is clear, 995.1 to 1014.9 is partly cloudy, and 995
    // and below is cloudy, each with a night variant.
    QTest::newRow("1015 clear day") << true << 1015.0 << 50.0 << 10.0f << false << noon << set << "jasnoden";
    QTest::newRow("1015 clear night") << true << 1015.0 << 50.0 << 10.0f << false << evening << set << "jasnonoc";
    QTest::newRow("1014.9 partly") << true << 1014.9 << 50.0 << 10.0f << false << noon << set << "polooblacnoden";
    QTest::newRow("995.1 partly night") << true << 995.1 << 50.0 << 10.0f << false << evening << set << "polooblacnonoc";
    QTest::newRow("995 cloudy") << true << 995.0 << 50.0 << 10.0f << false << noon << set << "oblacno";
    QTest::newRow("995 cloudy night") << true << 995.0 << 50.0 << 10.0f << false << evening << set << "oblacnonoc";
    // Humidity above 90 gives fog at a pressure of 1005 and above, with a night variant, and
    // precipitation below 1005: 1004.9 with 95 is rain, which has the same picture by day and
    // night.
    QTest::newRow("humidity 90 keeps sky") << true << 1005.0 << 90.0 << 10.0f << false << noon << set << "polooblacnoden";
    QTest::newRow("humidity 90.1 at 1005 fog") << true << 1005.0 << 90.1 << 10.0f << false << noon << set << "hmladen";
    QTest::newRow("fog at night") << true << 1020.0 << 95.0 << -5.0f << false << evening << set << "hmlanoc";
    QTest::newRow("rain at 4 degrees") << true << 1004.9 << 95.0 << 4.0f << false << noon << set << "dazd";
    QTest::newRow("rain at night") << true << 1000.0 << 95.0 << 12.0f << false << evening << set << "dazd";
    // Temperature picks the precipitation: -0.1 gives snow, 0 and 0.5 give sleet, and 4 gives
    // rain. Below a pressure of 995, glaze replaces both at 0.5 and at -1, while 2 degrees stays
    // sleet.
    QTest::newRow("snow just below 0") << true << 1000.0 << 95.0 << -0.1f << false << noon << set << "snezenie";
    QTest::newRow("sleet at 0") << true << 1000.0 << 95.0 << 0.0f << false << noon << set << "dazdsosnehom";
    QTest::newRow("sleet 1000 0.5 (no glaze above 995)") << true << 1000.0 << 95.0 << 0.5f << false << noon << set << "dazdsosnehom";
    QTest::newRow("glaze 990 0.5") << true << 990.0 << 95.0 << 0.5f << false << noon << set << "poladovica";
    QTest::newRow("glaze 990 -1") << true << 990.0 << 95.0 << -1.0f << false << noon << set << "poladovica";
    QTest::newRow("sleet 990 2") << true << 990.0 << 95.0 << 2.0f << false << noon << set << "dazdsosnehom";
    QTest::newRow("glaze needs below 995") << true << 995.0 << 95.0 << 0.5f << false << noon << set << "dazdsosnehom";
    // These rows set the precedence: disconnection comes above the midnight moon, the moon above
    // the storm, and the storm above the weather.
    QTest::newRow("storm by day") << true << 990.0 << 95.0 << 0.5f << true << noon << set << "burkaden";
    QTest::newRow("storm at night") << true << 1020.0 << 50.0 << 10.0f << true << evening << set << "burkanoc";
    QTest::newRow("midnight moon over storm") << true << 990.0 << 95.0 << 0.5f << true << midnight << set << "blue-moon-wolf-icon";
    QTest::newRow("midnight moon at 00:00") << true << 1020.0 << 50.0 << 10.0f << false << QTime(0, 0) << set << "blue-moon-wolf-icon";
    QTest::newRow("no moon at 01:00") << true << 1020.0 << 50.0 << 10.0f << false << QTime(1, 0) << set << "jasnonoc";
    QTest::newRow("not connected at midnight in a storm") << false << 1020.0 << 50.0 << 10.0f << true << midnight << set << "noconect";
    QTest::newRow("not connected by day") << false << 990.0 << 95.0 << 0.5f << false << noon << set << "noconect";
    // Exactly 06:00 and an invalid sunset both count as night, as the isDaytime rows require.
    QTest::newRow("exactly at sunrise is night") << true << 1020.0 << 50.0 << 10.0f << false << QTime(6, 0) << set << "jasnonoc";
    QTest::newRow("invalid sunset is night") << true << 1020.0 << 50.0 << 10.0f << false << noon << QTime() << "jasnonoc";
}

void tst_WeatherPicture::picture()
{
    QFETCH(bool, connected);
    QFETCH(double, pressure);
    QFETCH(double, humidity);
    QFETCH(float, temperature);
    QFETCH(bool, storm);
    QFETCH(QTime, now);
    QFETCH(QTime, sunset);
    QFETCH(QString, shown);

    WeatherInputs in;
    in.stationConnected = connected;
    in.relativePressure = pressure;
    in.outdoorHumidity = humidity;
    in.outdoorTemperature = temperature;
    in.stormActive = storm;
    in.now = now;
    in.sunrise = QTime(6, 0);
    in.sunset = sunset;

    const QStringList steps = weatherPictureSteps(in);
    QVERIFY(!steps.isEmpty());
    QCOMPARE(steps.last(), QStringLiteral("images/%1.png").arg(shown));
    // Every step, not only the shown one, must be a png path under images/.
    for (const QString &step : steps)
        QVERIFY2(step.startsWith(QLatin1String("images/")) && step.endsWith(QLatin1String(".png")), qPrintable(step));
}

void tst_WeatherPicture::stepsLoadInOrder()
{
    // A missing storm picture must fall back to the glaze picture, which falls
    // back to the sleet picture, which falls back to the sky.
    WeatherInputs in;
    in.stationConnected = true;
    in.relativePressure = 990;
    in.outdoorHumidity = 95;
    in.outdoorTemperature = 0.5f;
    in.stormActive = true;
    in.now = QTime(12, 0);
    in.sunrise = QTime(6, 0);
    in.sunset = QTime(18, 0);
    // The list grows from the broad sky picture to the most specific one: cloudy for 990, then
    // sleet and glaze for 0.5 degrees, then the storm last.
    QCOMPARE(weatherPictureSteps(in),
             QStringList({"images/oblacno.png", "images/dazdsosnehom.png", "images/poladovica.png",
                          "images/burkaden.png"}));

    in.stationConnected = false;
    // A disconnected station gets no fallback chain, only its one picture.
    QCOMPARE(weatherPictureSteps(in), QStringList({"images/noconect.png"}));
}

void tst_WeatherPicture::everyNamedPictureIsShipped()
{
    // Walk the decision space and collect every file the choice can name.
    QSet<QString> named;
    // The walk covers 2 × 4 × 2 × 4 × 2 × 3 = 384 combinations, with sunrise at 06:00 and sunset
    // at 18:00, so the times alone decide day and night.
    const QTime times[] = {QTime(0, 30), QTime(12, 0), QTime(22, 0)};
    for (bool connected : {false, true})
        for (double p : {990.0, 1000.0, 1010.0, 1020.0})
            for (double h : {50.0, 95.0})
                for (float t : {-5.0f, 0.5f, 2.0f, 10.0f})
                    for (bool storm : {false, true})
                        for (const QTime &now : times) {
                            WeatherInputs in;
                            in.stationConnected = connected;
                            in.relativePressure = p;
                            in.outdoorHumidity = h;
                            in.outdoorTemperature = t;
                            in.stormActive = storm;
                            in.now = now;
                            in.sunrise = QTime(6, 0);
                            in.sunset = QTime(18, 0);
                            const QStringList steps = weatherPictureSteps(in);
                            for (const QString &s : steps)
                                named.insert(s);
                        }
    // Exactly 16 distinct paths must be named, so adding a picture to the choice or dropping one
    // fails here. default.png is not named by the choice, so it is added to the set by hand.
    QCOMPARE(named.size(), 16);
    named.insert(QStringLiteral("images/default.png"));

    const QDir source(QStringLiteral(ORVANTA_SOURCE_DIR));
    // Each image must load from the source directory at 128 by 128 pixels, with an alpha channel
    // and a fully transparent top-left pixel.
    for (const QString &file : qAsConst(named)) {
        const QImage img(source.filePath(file));
        QVERIFY2(!img.isNull(), qPrintable(file));
        QCOMPARE(img.size(), QSize(128, 128));
        QVERIFY2(img.hasAlphaChannel() && qAlpha(img.pixel(0, 0)) == 0, qPrintable(file));
    }
}

QTEST_APPLESS_MAIN(tst_WeatherPicture)
#include "tst_weatherpicture.moc"
