// Dew point, wind chill, heat index and apparent temperature against
// published figures, their limits, and nothing from a missing input.
#include "common/feelslike.h"

#include <QtTest>

#include <cmath>

// Registers std::optional<double> as a metatype so it can be a QTest data column and be read back
// by QFETCH.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
// Empty optional, used both for an input that is not given and for a row that expects no result.
const std::optional<double> None;
}

class TestFeelsLike : public QObject
{
    Q_OBJECT

private slots:
    // Every row carries all three inputs, but formulas() passes on only the ones the named formula
    // takes, so None in an unused column has no effect.
    void formulas_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<std::optional<double>>("temperature");
        QTest::addColumn<std::optional<double>>("humidity");
        QTest::addColumn<std::optional<double>>("wind");   // m/s
        QTest::addColumn<std::optional<double>>("expected");
        // Absolute difference in °C; 0.0 requires the exact value, as in the rows where the air
        // temperature is passed through.
        QTest::addColumn<double>("tolerance");
        // Magnus-Tetens with Sonntag's constants.
        QTest::newRow("dew point 20 °C 50 %") << "dew" << std::optional<double>(20.0) << std::optional<double>(50.0) << None
                                              << std::optional<double>(9.26) << 0.01;
        // At 100 % the dew point equals the air temperature, so the tolerance allows only rounding
        // error.
        QTest::newRow("dew point at saturation") << "dew" << std::optional<double>(12.0) << std::optional<double>(100.0)
                                                 << None << std::optional<double>(12.0) << 1e-9;
        // 0 % humidity must give no value rather than a number.
        QTest::newRow("no dew point at 0 %") << "dew" << std::optional<double>(12.0) << std::optional<double>(0.0) << None
                                             << None << 0.0;
        QTest::newRow("no dew point without humidity") << "dew" << std::optional<double>(12.0) << None << None << None << 0.0;
        // Environment Canada's table: -10 °C in 20 km/h feels like -18.
        QTest::newRow("wind chill -10 °C 20 km/h") << "chill" << std::optional<double>(-10.0) << None
                                                   << std::optional<double>(20.0 / 3.6) << std::optional<double>(-17.86) << 0.01;
        // Above 10 °C, and in the calm 1 m/s row below, the air temperature comes back exactly.
        QTest::newRow("wind chill above 10 °C is the air") << "chill" << std::optional<double>(15.0) << None
                                                           << std::optional<double>(8.0) << std::optional<double>(15.0) << 0.0;
        QTest::newRow("wind chill in a calm is the air") << "chill" << std::optional<double>(-5.0) << None
                                                         << std::optional<double>(1.0) << std::optional<double>(-5.0) << 0.0;
        QTest::newRow("no wind chill without wind") << "chill" << std::optional<double>(-5.0) << None << None << None << 0.0;
        // The NWS's table: 90 °F at 70 % is 106 °F (41.1 °C).
        QTest::newRow("heat index 90 °F 70 %") << "heat" << std::optional<double>((90.0 - 32) * 5 / 9)
                                               << std::optional<double>(70.0) << None << std::optional<double>(41.1) << 0.3;
        // (100 - 32) * 5 / 9 is about 37.78 °C; at 10 % the dry adjustment subtracts 0.75 * 0.840
        // ≈ 0.63 °F, and the expected 94.12 °F converts to about 34.51 °C.
        QTest::newRow("heat index dry adjustment") << "heat" << std::optional<double>((100.0 - 32) * 5 / 9)
                                                   << std::optional<double>(10.0) << None
                                                   // Rothfusz 94.75 °F, less (13 - 10) / 4 * sqrt(12 / 17)
                                                   << std::optional<double>((94.12 - 32) * 5 / 9) << 0.02;
        // 26.7 °C is 80 °F; below it the air temperature is returned unchanged.
        QTest::newRow("heat index below 26.7 °C is the air") << "heat" << std::optional<double>(20.0)
                                                             << std::optional<double>(50.0) << None
                                                             << std::optional<double>(20.0) << 0.0;
        QTest::newRow("no heat index without humidity") << "heat" << std::optional<double>(30.0) << None << None << None << 0.0;
        // The BoM's formula: 25 °C, 60 %, 2 m/s.
        QTest::newRow("apparent 25 °C 60 % 2 m/s") << "apparent" << std::optional<double>(25.0) << std::optional<double>(60.0)
                                                   << std::optional<double>(2.0) << std::optional<double>(25.85) << 0.01;
        // Apparent temperature needs all three inputs, so a missing wind gives no value.
        QTest::newRow("no apparent without wind") << "apparent" << std::optional<double>(25.0) << std::optional<double>(60.0)
                                                  << None << None << 0.0;
    }

    void formulas()
    {
        QFETCH(QString, formula);
        QFETCH(std::optional<double>, temperature);
        QFETCH(std::optional<double>, humidity);
        QFETCH(std::optional<double>, wind);
        QFETCH(std::optional<double>, expected);
        QFETCH(double, tolerance);
        std::optional<double> got;
        // Any name other than the first three falls through to apparent temperature.
        if (formula == QLatin1String("dew"))
            got = FeelsLike::dewPoint(temperature, humidity);
        else if (formula == QLatin1String("chill"))
            got = FeelsLike::windChill(temperature, wind);
        else if (formula == QLatin1String("heat"))
            got = FeelsLike::heatIndex(temperature, humidity);
        else
            got = FeelsLike::apparentTemperature(temperature, humidity, wind);
        // Presence is compared first, so *got is dereferenced only when a value is expected and
        // QCOMPARE has already confirmed one exists.
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected)
            QVERIFY2(std::abs(*got - *expected) <= tolerance, qPrintable(QString::number(*got)));
    }

    void tooltipSaysWhatItCannotWorkOut()
    {
        // 20 / 3.6 turns 20 km/h into m/s, since wind is passed in m/s; with no humidity, dew
        // point and feels-like cannot be worked out and show "--", and the -17.86 wind chill is
        // printed with one decimal.
        const QString lines = FeelsLike::tooltipLines(-10.0, std::nullopt, 20.0 / 3.6);
        QVERIFY2(lines.contains(QStringLiteral("Dew point: --")), qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral("Feels like: --")), qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral("Wind chill: -17.9")), qPrintable(lines));
        // At -10 °C the heat index line is left out entirely rather than shown as "--".
        QVERIFY(!lines.contains(QStringLiteral("Heat index")));
    }
};

// Builds a main() around a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestFeelsLike)
#include "tst_feelslike.moc"
