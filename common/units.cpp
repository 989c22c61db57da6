/*
 * Converts readings from the stored units (°C, hPa, m/s, mm) into the ones a person chose and
 * back, and names those units for the screen and the settings file. Units holds one choice per
 * quantity, and its presets start from the default-constructed set. UnitConversion turns the
 * numbers, with Beaufort given both as WMO bands and as a smooth scale. unitName, unitDecimals and
 * unitToken describe each unit, and unitFromToken reverses unitToken by trying each enum value in
 * turn, so each token is spelled in one place only.
 */
#include "common/units.h"

#include <QStringList>

#include <cmath>

namespace {

// One inch of mercury and one millimetre of mercury at 0 °C, in hPa.
constexpr double HectopascalsPerInchOfMercury = 33.8638866667;
constexpr double HectopascalsPerMillimetreOfMercury = 1.33322387415;
// Exact by definition: a mile per hour is 0.44704 m/s, a knot is 1852 m an hour, and an inch is
// 25.4 mm.
constexpr double MetresPerSecondPerMilePerHour = 0.44704;
constexpr double MetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr double MillimetresPerInch = 25.4;

// Where each Beaufort force from 1 to 12 begins, in m/s (WMO).
constexpr double BeaufortLimits[12] = {0.3, 1.6, 3.4, 5.5, 8.0, 10.8, 13.9, 17.2, 20.8, 24.5, 28.5, 32.7};

// Exact, case-sensitive match against unitToken of each candidate: "HPA" is not "hpa". On no
// match, *unit is left as it was.
template<typename Unit>
bool fromToken(const QString &token, Unit *unit, std::initializer_list<Unit> units)
{
    for (const Unit candidate : units) {
        if (token == unitToken(candidate)) {
            *unit = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

// Starts from the defaults (m/s) and changes only the wind unit.
Units Units::metric()
{
    Units units;
    units.wind = WindUnit::KilometresPerHour;
    return units;
}

Units Units::metricMs()
{
    return Units();
}

Units Units::us()
{
    Units units;
    units.temperature = TemperatureUnit::Fahrenheit;
    units.pressure = PressureUnit::InchOfMercury;
    units.wind = WindUnit::MilesPerHour;
    units.rain = RainUnit::Inch;
    return units;
}

// All four fields take part; isDefault relies on this to compare with Units().
bool Units::operator==(const Units &other) const
{
    return temperature == other.temperature && pressure == other.pressure && wind == other.wind
           && rain == other.rain;
}

namespace UnitConversion {

// Example: 20 °C gives 20 × 9 / 5 + 32 = 68 °F. NaN passes through the arithmetic unchanged.
double temperature(double celsius, TemperatureUnit unit)
{
    switch (unit) {
    case TemperatureUnit::Fahrenheit:
        return celsius * 9.0 / 5.0 + 32.0;
    case TemperatureUnit::Celsius:
        break;
    }
    return celsius;
}

// Example: 1013.25 hPa gives about 29.92 inHg or 760.0 mmHg.
double pressure(double hectopascals, PressureUnit unit)
{
    switch (unit) {
    case PressureUnit::InchOfMercury:
        return hectopascals / HectopascalsPerInchOfMercury;
    case PressureUnit::MillimetreOfMercury:
        return hectopascals / HectopascalsPerMillimetreOfMercury;
    case PressureUnit::Hectopascal:
        break;
    }
    return hectopascals;
}

// Example: 10 m/s gives 36 km/h, about 22.37 mph or 19.44 kn.
double wind(double metresPerSecond, WindUnit unit)
{
    switch (unit) {
    case WindUnit::KilometresPerHour:
        return metresPerSecond * 3.6;
    case WindUnit::MilesPerHour:
        return metresPerSecond / MetresPerSecondPerMilePerHour;
    case WindUnit::Knots:
        return metresPerSecond / MetresPerSecondPerKnot;
    case WindUnit::Beaufort:
        // NaN or infinity is handed back as it came, since beaufortForce would turn it into -1.
        return std::isfinite(metresPerSecond) ? double(beaufortForce(metresPerSecond)) : metresPerSecond;
    case WindUnit::MetresPerSecond:
        break;
    }
    return metresPerSecond;
}

double rain(double millimetres, RainUnit unit)
{
    switch (unit) {
    case RainUnit::Inch:
        return millimetres / MillimetresPerInch;
    case RainUnit::Millimetre:
        break;
    }
    return millimetres;
}

int beaufortForce(double metresPerSecond)
{
    if (!std::isfinite(metresPerSecond))
        return -1;
    // The station gives tenths of m/s: 5.5 may come as 5.4999999. A speed a
    // hair below a limit is that limit.
    int force = 0;
    // The force is the count of band limits reached. Example: 10.8 m/s reaches the first six
    // limits, giving 6; 0.2 gives 0; 40 gives 12.
    for (const double limit : BeaufortLimits) {
        if (metresPerSecond + 1e-9 >= limit)
            ++force;
    }
    return force;
}

double beaufortScale(double metresPerSecond)
{
    if (!std::isfinite(metresPerSecond))
        return metresPerSecond;
    // Zero and negative speeds give 0, which keeps pow from a negative base with a fractional
    // exponent.
    if (metresPerSecond <= 0.0)
        return 0.0;
    // Inverse of v = 0.836 B^1.5. Example: 5.5 m/s gives (5.5 / 0.836)^(2/3), about 3.51, close to
    // where force 4 begins.
    return std::pow(metresPerSecond / 0.836, 2.0 / 3.0);
}

double metresPerSecondAtBeaufort(double force)
{
    if (force <= 0.0)
        return 0.0;
    // Example: force 12 gives 0.836 × 12^1.5, about 34.75 m/s.
    return 0.836 * std::pow(force, 1.5);
}

double temperatureToCelsius(double value, TemperatureUnit unit)
{
    // Inverse of temperature(): 68 °F gives 20 °C.
    return unit == TemperatureUnit::Fahrenheit ? (value - 32.0) * 5.0 / 9.0 : value;
}

double pressureToHectopascals(double value, PressureUnit unit)
{
    // Inverse of pressure(): multiplies by the same factors that one divides by.
    switch (unit) {
    case PressureUnit::InchOfMercury:
        return value * HectopascalsPerInchOfMercury;
    case PressureUnit::MillimetreOfMercury:
        return value * HectopascalsPerMillimetreOfMercury;
    case PressureUnit::Hectopascal:
        break;
    }
    return value;
}

} // namespace UnitConversion

QString unitName(TemperatureUnit unit)
{
    // Any value but Fahrenheit is named °C.
    return unit == TemperatureUnit::Fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C");
}

QString unitName(PressureUnit unit)
{
    switch (unit) {
    case PressureUnit::InchOfMercury:
        return QStringLiteral("inHg");
    case PressureUnit::MillimetreOfMercury:
        return QStringLiteral("mmHg");
    case PressureUnit::Hectopascal:
        break;
    }
    return QStringLiteral("hPa");
}

QString unitName(WindUnit unit)
{
    switch (unit) {
    case WindUnit::KilometresPerHour:
        return QStringLiteral("km/h");
    case WindUnit::MilesPerHour:
        return QStringLiteral("mph");
    case WindUnit::Knots:
        return QStringLiteral("kn");
    case WindUnit::Beaufort:
        return QStringLiteral("Bft");
    case WindUnit::MetresPerSecond:
        break;
    }
    return QStringLiteral("m/s");
}

QString unitName(RainUnit unit)
{
    return unit == RainUnit::Inch ? QStringLiteral("in") : QStringLiteral("mm");
}

int unitDecimals(TemperatureUnit)
{
    return 1;
}

int unitDecimals(PressureUnit unit)
{
    // A tenth of a hPa is about three thousandths of an inch.
    return unit == PressureUnit::InchOfMercury ? 2 : 1;
}

int unitDecimals(WindUnit unit)
{
    // The Beaufort value from wind() is already a whole force, so it gets no decimals.
    return unit == WindUnit::Beaufort ? 0 : 1;
}

int unitDecimals(RainUnit unit)
{
    // One count of the rain gauge (0.3 mm) is about a hundredth of an inch.
    return unit == RainUnit::Inch ? 2 : 1;
}

// These words are what unitFromToken matches against; changing one changes which settings files
// can be read back.
QString unitToken(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? QStringLiteral("f") : QStringLiteral("c");
}

QString unitToken(PressureUnit unit)
{
    switch (unit) {
    case PressureUnit::InchOfMercury:
        return QStringLiteral("inhg");
    case PressureUnit::MillimetreOfMercury:
        return QStringLiteral("mmhg");
    case PressureUnit::Hectopascal:
        break;
    }
    return QStringLiteral("hpa");
}

QString unitToken(WindUnit unit)
{
    switch (unit) {
    case WindUnit::KilometresPerHour:
        return QStringLiteral("kmh");
    case WindUnit::MilesPerHour:
        return QStringLiteral("mph");
    case WindUnit::Knots:
        return QStringLiteral("kn");
    case WindUnit::Beaufort:
        return QStringLiteral("bft");
    case WindUnit::MetresPerSecond:
        break;
    }
    return QStringLiteral("ms");
}

QString unitToken(RainUnit unit)
{
    return unit == RainUnit::Inch ? QStringLiteral("in") : QStringLiteral("mm");
}

bool unitFromToken(const QString &token, TemperatureUnit *unit)
{
    // Each list must hold every value of its enum, or a unit left out could be written but never
    // read back.
    return fromToken(token, unit, {TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit});
}

bool unitFromToken(const QString &token, PressureUnit *unit)
{
    return fromToken(token, unit,
                     {PressureUnit::Hectopascal, PressureUnit::InchOfMercury, PressureUnit::MillimetreOfMercury});
}

bool unitFromToken(const QString &token, WindUnit *unit)
{
    return fromToken(token, unit,
                     {WindUnit::MetresPerSecond, WindUnit::KilometresPerHour, WindUnit::MilesPerHour, WindUnit::Knots,
                      WindUnit::Beaufort});
}

bool unitFromToken(const QString &token, RainUnit *unit)
{
    return fromToken(token, unit, {RainUnit::Millimetre, RainUnit::Inch});
}

bool unitsFromPresetName(const QString &name, Units *units)
{
    // Exact, case-sensitive names. On false, *units is left untouched.
    if (name == QLatin1String("metric"))
        *units = Units::metric();
    else if (name == QLatin1String("metric-ms"))
        *units = Units::metricMs();
    else if (name == QLatin1String("us"))
        *units = Units::us();
    else
        return false;
    return true;
}
