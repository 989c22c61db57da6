/*
 * Checks unit conversion and display. shownValue writes a stored metric reading in a chosen unit,
 * NaN stays "--" in every unit, and Beaufort forces follow their band limits. Preset names and
 * unit tokens read back, and the inverse conversions return stored units. A default Units writes
 * °C, hPa, m/s and mm, and most rows change one field from it. Where rounding decides a row, the
 * unrounded value is noted after it.
 */
#include "common/shownnumbers.h"
#include "common/units.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Every unit a person may read the readings in: the conversions and the way
// each value is written, against figures worked out by hand.
class TestUnits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Written with a decimal point, whatever the machine's language.
        QLocale::setDefault(QLocale::c());
    }

    void shownInUnit_data()
    {
        // The kind travels as an int and is cast back to ShownKind in shownInUnit.
        QTest::addColumn<int>("kind");
        QTest::addColumn<Units>("units");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");

        // Builds a default Units and lets the lambda change one field, so each named set differs
        // from the default in one unit only.
        const auto with = [](auto set) {
            Units units;
            set(units);
            return units;
        };
        const Units fahrenheit = with([](Units &u) { u.temperature = TemperatureUnit::Fahrenheit; });
        const Units inHg = with([](Units &u) { u.pressure = PressureUnit::InchOfMercury; });
        const Units mmHg = with([](Units &u) { u.pressure = PressureUnit::MillimetreOfMercury; });
        const Units kmh = with([](Units &u) { u.wind = WindUnit::KilometresPerHour; });
        const Units mph = with([](Units &u) { u.wind = WindUnit::MilesPerHour; });
        const Units knots = with([](Units &u) { u.wind = WindUnit::Knots; });
        const Units beaufort = with([](Units &u) { u.wind = WindUnit::Beaufort; });
        const Units inches = with([](Units &u) { u.rain = RainUnit::Inch; });
        const int t = int(ShownKind::Temperature);
        const int p = int(ShownKind::Pressure);
        const int w = int(ShownKind::WindSpeed);
        const int r = int(ShownKind::Rain);
        const int h = int(ShownKind::Humidity);

        // 9/5 C + 32.
        QTest::newRow("0 °C") << t << fahrenheit << 0.0 << "32.0 °F";
        // 21.3 × 9/5 = 38.34, plus 32 is 70.34, written with one decimal as 70.3.
        QTest::newRow("21.3 °C") << t << fahrenheit << 21.3 << "70.3 °F";     // 70.34
        QTest::newRow("100 °C") << t << fahrenheit << 100.0 << "212.0 °F";
        QTest::newRow("-40 meets") << t << fahrenheit << -40.0 << "-40.0 °F";
        QTest::newRow("-20 °C") << t << fahrenheit << -20.0 << "-4.0 °F";
        QTest::newRow("-30.5 °C") << t << fahrenheit << -30.5 << "-22.9 °F";
        // -17.8 × 9/5 + 32 = -0.04, which rounds to zero and loses its minus.
        QTest::newRow("-17.8 °C, no minus zero") << t << fahrenheit << -17.8 << "0.0 °F";   // -0.04
        QTest::newRow("-17.9 °C") << t << fahrenheit << -17.9 << "-0.2 °F";                 // -0.22
        QTest::newRow("°C stays") << t << Units() << 21.34 << "21.3 °C";
        // 33.8639 hPa an inch, 1.33322 hPa a millimetre of mercury.
        QTest::newRow("standard atmosphere inHg") << p << inHg << 1013.25 << "29.92 inHg";
        QTest::newRow("980 hPa inHg") << p << inHg << 980.0 << "28.94 inHg";   // 28.939
        // Millimetres of mercury get one decimal: 1013.25 / 1.33322 = 760.0.
        QTest::newRow("standard atmosphere mmHg") << p << mmHg << 1013.25 << "760.0 mmHg";
        QTest::newRow("1000 hPa mmHg") << p << mmHg << 1000.0 << "750.1 mmHg";   // 750.06
        QTest::newRow("hPa stays") << p << Units() << 1011.73 << "1011.7 hPa";
        // 3.6 km/h, 2.23694 mph, 1.94384 kn a metre per second.
        QTest::newRow("10 m/s km/h") << w << kmh << 10.0 << "36.0 km/h";
        QTest::newRow("4.6 m/s km/h") << w << kmh << 4.6 << "16.6 km/h";   // 16.56
        QTest::newRow("10 m/s mph") << w << mph << 10.0 << "22.4 mph";     // 22.369
        QTest::newRow("4.6 m/s mph") << w << mph << 4.6 << "10.3 mph";     // 10.290
        QTest::newRow("10 m/s knots") << w << knots << 10.0 << "19.4 kn";  // 19.438
        QTest::newRow("25.5 m/s knots") << w << knots << 25.5 << "49.6 kn";  // 49.568
        // Beaufort is a whole force without decimals: 10 m/s lies in force 5, whose band begins at
        // 8.0.
        QTest::newRow("10 m/s Beaufort") << w << beaufort << 10.0 << "5 Bft";
        QTest::newRow("calm Beaufort") << w << beaufort << 0.0 << "0 Bft";
        QTest::newRow("m/s stays") << w << Units() << 4.64 << "4.6 m/s";
        // 25.4 mm an inch.
        QTest::newRow("25.4 mm") << r << inches << 25.4 << "1.00 in";
        // Rain in inches has two decimals, so 0.3 mm, which is 0.0118 in, shows as 0.01 rather
        // than zero.
        QTest::newRow("one count") << r << inches << 0.3 << "0.01 in";      // 0.0118
        QTest::newRow("106.5 mm") << r << inches << 106.5 << "4.19 in";     // 4.193
        QTest::newRow("no rain") << r << inches << 0.0 << "0.00 in";
        QTest::newRow("mm stays") << r << Units() << 40.8 << "40.8 mm";
        // Humidity has no unit to choose.
        QTest::newRow("humidity under US units") << h << Units::us() << 87.0 << "87 %";
    }

    void shownInUnit()
    {
        QFETCH(int, kind);
        QFETCH(Units, units);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QCOMPARE(shownValue(stored, ShownKind(kind), units), shown);
    }

    // The WMO limits: force n begins at the n-th.
    void beaufortBands_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("force");
        // limits[n-1] is the lowest speed of force n, in m/s.
        const double limits[12] = {0.3, 1.6, 3.4, 5.5, 8.0, 10.8, 13.9, 17.2, 20.8, 24.5, 28.5, 32.7};
        QTest::newRow("calm") << 0.0 << 0;
        for (int force = 1; force <= 12; ++force) {
            const double limit = limits[force - 1];
            // Each limit gives two rows: the limit itself is force n and 0.1 m/s below it is force
            // n-1, so a band edge off by one step fails.
            QTest::addRow("%.1f m/s is %d", limit, force) << limit << force;
            QTest::addRow("%.1f m/s is %d", limit - 0.1, force - 1) << limit - 0.1 << force - 1;
        }
        // Force 12 has no upper bound: 45 m/s is still 12.
        QTest::newRow("hurricane and more") << 45.0 << 12;
        // The station's tenths, as the decoder makes them.
        QTest::newRow("55 tenths") << 55 * 0.1 << 4;
        QTest::newRow("3 tenths") << 3 * 0.1 << 1;
        QTest::newRow("108 tenths as a float") << double(108 * 0.1f) << 6;
    }

    void beaufortBands()
    {
        QFETCH(double, speed);
        QFETCH(int, force);
        QCOMPARE(UnitConversion::beaufortForce(speed), force);
        // In Beaufort the converted value is the force itself, as a double.
        QCOMPARE(UnitConversion::wind(speed, WindUnit::Beaufort), double(force));
    }

    // Not known is "--" in every unit, never a converted 0 (32 °F, 0.00 in).
    void unknownStaysUnknown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Units>("units");
        // Each of the four kinds that has a unit gets four rows: metric, US, mmHg with Beaufort,
        // and mmHg with knots.
        for (const int kind : {int(ShownKind::Temperature), int(ShownKind::Pressure), int(ShownKind::WindSpeed),
                               int(ShownKind::Rain)}) {
            QTest::addRow("kind %d metric", kind) << kind << Units::metric();
            QTest::addRow("kind %d US", kind) << kind << Units::us();
            Units other;
            other.pressure = PressureUnit::MillimetreOfMercury;
            other.wind = WindUnit::Beaufort;
            QTest::addRow("kind %d mmHg Bft", kind) << kind << other;
            // Each row keeps the value it was given, so changing the wind unit afterwards affects
            // only the next row.
            other.wind = WindUnit::Knots;
            QTest::addRow("kind %d knots", kind) << kind << other;
        }
    }

    void unknownStaysUnknown()
    {
        QFETCH(int, kind);
        QFETCH(Units, units);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(shownValue(nan, ShownKind(kind), units), QStringLiteral("--"));
        QCOMPARE(shownFigure(nan, ShownKind(kind), units), QStringLiteral("--"));
        // shownConverted keeps NaN as NaN instead of turning it into a number.
        QVERIFY(std::isnan(shownConverted(nan, ShownKind(kind), units)));
    }

    void presets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("names");
        QTest::newRow("metric") << "metric" << "°C hPa km/h mm";
        QTest::newRow("metric with m/s") << "metric-ms" << "°C hPa m/s mm";
        QTest::newRow("US") << "us" << "°F inHg mph in";
    }

    void presets()
    {
        QFETCH(QString, name);
        QFETCH(QString, names);
        // For "metric" and "us" the start differs from the expected result, so a reader that
        // leaves units alone fails those rows.
        Units units = Units::us();
        if (name != QLatin1String("us"))
            units = Units::metricMs();
        QVERIFY(unitsFromPresetName(name, &units));
        QCOMPARE(QStringList({unitName(units.temperature), unitName(units.pressure), unitName(units.wind),
                              unitName(units.rain)})
                     .join(QLatin1Char(' ')),
                 names);
        // Of the three presets, only metric-ms equals the default Units.
        QCOMPARE(units.isDefault(), name == QLatin1String("metric-ms"));
        Units untouched = Units::us();
        // Upper case plus an extra letter is no preset name: the reader returns false and leaves
        // the value as it was.
        QVERIFY(!unitsFromPresetName(name.toUpper() + QStringLiteral("x"), &untouched));
        QCOMPARE(untouched, Units::us());
    }

    void tokensGoBothWays()
    {
        for (const TemperatureUnit unit : {TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit}) {
            // Each back value starts different from the unit to be read (Celsius against
            // Fahrenheit, -1 elsewhere), so only a real read passes.
            TemperatureUnit back = unit == TemperatureUnit::Celsius ? TemperatureUnit::Fahrenheit
                                                                     : TemperatureUnit::Celsius;
            QVERIFY(unitFromToken(unitToken(unit), &back));
            QCOMPARE(back, unit);
        }
        for (const PressureUnit unit :
             {PressureUnit::Hectopascal, PressureUnit::InchOfMercury, PressureUnit::MillimetreOfMercury}) {
            PressureUnit back = PressureUnit(-1);
            QVERIFY(unitFromToken(unitToken(unit), &back));
            QCOMPARE(back, unit);
        }
        for (const WindUnit unit : {WindUnit::MetresPerSecond, WindUnit::KilometresPerHour, WindUnit::MilesPerHour,
                                    WindUnit::Knots, WindUnit::Beaufort}) {
            WindUnit back = WindUnit(-1);
            QVERIFY(unitFromToken(unitToken(unit), &back));
            QCOMPARE(back, unit);
        }
        for (const RainUnit unit : {RainUnit::Millimetre, RainUnit::Inch}) {
            RainUnit back = RainUnit(-1);
            QVERIFY(unitFromToken(unitToken(unit), &back));
            QCOMPARE(back, unit);
        }
        WindUnit wind = WindUnit::Knots;
        // An unknown token returns false and leaves the value untouched.
        QVERIFY(!unitFromToken(QStringLiteral("furlongs"), &wind));
        QCOMPARE(wind, WindUnit::Knots);
    }

    void backToStoredUnits()
    {
        QCOMPARE(UnitConversion::temperatureToCelsius(-40.0, TemperatureUnit::Fahrenheit), -40.0);
        QCOMPARE(UnitConversion::temperatureToCelsius(212.0, TemperatureUnit::Fahrenheit), 100.0);
        // 29.92 × 33.8639 = 1013.21 hPa.
        QVERIFY(qAbs(UnitConversion::pressureToHectopascals(29.92, PressureUnit::InchOfMercury) - 1013.21) < 0.01);
        QVERIFY(qAbs(UnitConversion::pressureToHectopascals(760.0, PressureUnit::MillimetreOfMercury) - 1013.25)
                < 0.01);
        QVERIFY(qAbs(UnitConversion::metresPerSecondAtBeaufort(12.0) - 34.75) < 0.01);   // 0.836 * 12^1.5
        // beaufortScale undoes metresPerSecondAtBeaufort, shown by a round trip through force 7.3.
        QVERIFY(qAbs(UnitConversion::beaufortScale(UnitConversion::metresPerSecondAtBeaufort(7.3)) - 7.3) < 1e-9);
        // A needle on the continuous scale stands half-way between two forces
        // where the band of the higher one begins: 5.5 m/s is 3.51.
        QVERIFY(qAbs(UnitConversion::beaufortScale(5.5) - 3.5) < 0.05);
        // 32.7 / 0.836 = 39.11, and raised to 2/3 that gives 11.52, half-way between 11 and 12.
        QVERIFY(qAbs(UnitConversion::beaufortScale(32.7) - 11.5) < 0.05);
    }
};

QTEST_APPLESS_MAIN(TestUnits)
#include "tst_units.moc"
