#pragma once

#include "common/units.h"

#include <QLocale>
#include <QString>

// Readings as the user reads them: the default locale's decimal point and
// minus sign, never a thousands separator inside a value. (Files keep their
// own fixed format and do not use this.)
inline QLocale shownLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

inline QString shownNumber(double value, char format, int precision)
{
    return shownLocale().toString(value, format, precision);
}

// The kinds of reading a person reads on the gauges, the panel, the strip, the
// tray and the History window. Each is written one way everywhere: the same
// decimals and the same unit after a space.
enum class ShownKind {
    Temperature,   // 6.4 °C
    Humidity,      // 87 %
    Pressure,      // 1011.7 hPa
    WindSpeed,     // 4.6 m/s
    Rain,          // 40.8 mm
    Direction,     // 225°
    // A station with a light and UV sensor only:
    SolarRadiation,   // 432 W/m²
    UvIndex,          // 5 (a plain index, no unit)
};

// Decimals and unit of a kind ("°C", "%", "hPa", "m/s", "mm", "°"), in the
// units chosen (°F 1 decimal, inHg 2, mmHg 1, km/h, mph and kn 1, Beaufort
// none, in 2). Without units: the stored ones, °C, hPa, m/s and mm.
int shownDecimals(ShownKind kind, const Units &units = Units());
QString shownUnit(ShownKind kind, const Units &units = Units());

// A value of the kind as stored (°C, hPa, m/s, mm) in the units chosen; not
// known stays not known.
double shownConverted(double value, ShownKind kind, const Units &units);

// The number alone, in the kind's decimals; "--" for a value that is not
// known (NaN or infinite): never a 0 in its place. The value is in the stored
// unit and converted here.
QString shownFigure(double value, ShownKind kind, const Units &units = Units());

// The number with its unit ("1011.7 hPa", "6.4 °C", "29.88 inHg", "4 Bft",
// "225°"); "--" when not known.
QString shownValue(double value, ShownKind kind, const Units &units = Units());

// A compass point ("N", "WSW", ... as the station and the files name them) in
// the user's language; a name that is no compass point comes back as it is.
QString shownCompassPoint(const QString &name);
