#pragma once

#include <QMetaType>
#include <QString>

// The units a person reads the readings in. The station, the files, the
// archive and the uploads keep °C, hPa, m/s and mm whatever is chosen here;
// only what is shown on the screen (and asked-for exports) is converted, and
// always at the last step, from the stored value.
enum class TemperatureUnit { Celsius, Fahrenheit };
enum class PressureUnit { Hectopascal, InchOfMercury, MillimetreOfMercury };
enum class WindUnit { MetresPerSecond, KilometresPerHour, MilesPerHour, Knots, Beaufort };
enum class RainUnit { Millimetre, Inch };

struct Units
{
    TemperatureUnit temperature = TemperatureUnit::Celsius;
    PressureUnit pressure = PressureUnit::Hectopascal;
    WindUnit wind = WindUnit::MetresPerSecond;
    RainUnit rain = RainUnit::Millimetre;

    // The three sets the settings dialog and --units offer.
    static Units metric();     // °C, hPa, km/h, mm
    static Units metricMs();   // °C, hPa, m/s, mm (the default)
    static Units us();         // °F, inHg, mph, in

    bool isDefault() const { return *this == Units(); }
    bool operator==(const Units &other) const;
    bool operator!=(const Units &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(Units)

namespace UnitConversion {

// From the stored unit (°C, hPa, m/s, mm) into the one chosen. A value that is
// not known (NaN) stays not known.
double temperature(double celsius, TemperatureUnit unit);
double pressure(double hectopascals, PressureUnit unit);
// Beaufort is the force number of the WMO band the speed falls in (0 to 12).
double wind(double metresPerSecond, WindUnit unit);
double rain(double millimetres, RainUnit unit);

// The WMO Beaufort force for a mean wind speed: 0 below 0.3 m/s, 12 from
// 32.7 m/s up; -1 for a speed that is not known.
int beaufortForce(double metresPerSecond);
// The force as a continuous number (v = 0.836 B^1.5), for a needle that moves
// smoothly: it passes n - 0.5 where the WMO band of force n begins.
double beaufortScale(double metresPerSecond);
// And back, for a dial's range.
double metresPerSecondAtBeaufort(double force);

// From the chosen unit back into the stored one (for ranges and scales).
double temperatureToCelsius(double value, TemperatureUnit unit);
double pressureToHectopascals(double value, PressureUnit unit);

} // namespace UnitConversion

// The names written after a value ("°F", "inHg", "mmHg", "km/h", "mph", "kn",
// "Bft", "in"), the same in every language.
QString unitName(TemperatureUnit unit);
QString unitName(PressureUnit unit);
QString unitName(WindUnit unit);
QString unitName(RainUnit unit);

// Decimals a value in that unit is shown with.
int unitDecimals(TemperatureUnit unit);
int unitDecimals(PressureUnit unit);
int unitDecimals(WindUnit unit);
int unitDecimals(RainUnit unit);

// The words "settings.txt" and column headings use ("c", "f"; "hpa", "inhg",
// "mmhg"; "ms", "kmh", "mph", "kn", "bft"; "mm", "in"), and back: false and
// the unit untouched when the word is none of them.
QString unitToken(TemperatureUnit unit);
QString unitToken(PressureUnit unit);
QString unitToken(WindUnit unit);
QString unitToken(RainUnit unit);
bool unitFromToken(const QString &token, TemperatureUnit *unit);
bool unitFromToken(const QString &token, PressureUnit *unit);
bool unitFromToken(const QString &token, WindUnit *unit);
bool unitFromToken(const QString &token, RainUnit *unit);

// "metric", "metric-ms", "us" (as --units takes them): false when the name is
// none of them.
bool unitsFromPresetName(const QString &name, Units *units);
