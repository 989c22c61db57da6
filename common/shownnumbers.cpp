/*
 * Formats readings for people: for each kind it picks the decimals and unit from the chosen Units
 * and converts the stored value, then writes the number with the shown locale. shownValue builds
 * on shownFigure, which converts through shownConverted and rounds with shownDecimals. Each entry
 * point turns a non-finite value into "--". shownCompassPoint translates the sixteen station point
 * names.
 */
#include "common/shownnumbers.h"

#include <QCoreApplication>

#include <cmath>

int shownDecimals(ShownKind kind, const Units &units)
{
    switch (kind) {
    case ShownKind::Humidity:
    case ShownKind::Direction:
    case ShownKind::SolarRadiation:
    case ShownKind::UvIndex:
        return 0;
    case ShownKind::Temperature:
        return unitDecimals(units.temperature);
    case ShownKind::Pressure:
        return unitDecimals(units.pressure);
    case ShownKind::WindSpeed:
        return unitDecimals(units.wind);
    case ShownKind::Rain:
        return unitDecimals(units.rain);
    }
    // Reached only by a value outside the enumerators, since every case of the switch returns.
    return 1;
}

QString shownUnit(ShownKind kind, const Units &units)
{
    switch (kind) {
    case ShownKind::Temperature:
        return unitName(units.temperature);
    case ShownKind::Humidity:
        return QStringLiteral("%");
    case ShownKind::Pressure:
        return unitName(units.pressure);
    case ShownKind::WindSpeed:
        return unitName(units.wind);
    case ShownKind::Rain:
        return unitName(units.rain);
    case ShownKind::Direction:
        return QStringLiteral("°");
    case ShownKind::SolarRadiation:
        return QStringLiteral("W/m²");
    case ShownKind::UvIndex:
        return QString();
    }
    return QString();
}

// Humidity, direction, solar radiation and UV index have one unit each, so they fall through and
// come back unchanged.
double shownConverted(double value, ShownKind kind, const Units &units)
{
    switch (kind) {
    case ShownKind::Temperature:
        return UnitConversion::temperature(value, units.temperature);
    case ShownKind::Pressure:
        return UnitConversion::pressure(value, units.pressure);
    case ShownKind::WindSpeed:
        return UnitConversion::wind(value, units.wind);
    case ShownKind::Rain:
        return UnitConversion::rain(value, units.rain);
    case ShownKind::Humidity:
    case ShownKind::Direction:
    case ShownKind::SolarRadiation:
    case ShownKind::UvIndex:
        break;
    }
    return value;
}

QString shownFigure(double value, ShownKind kind, const Units &units)
{
    if (!std::isfinite(value))
        return QStringLiteral("--");
    value = shownConverted(value, kind, units);
    const int decimals = shownDecimals(kind, units);
    // A value that rounds to zero is written without a minus ("0.0", not "-0.0").
    const double scale = std::pow(10.0, decimals);
    // Example with one decimal: -0.04 gives scale 10 and round(0.4) = 0, so the value becomes 0.0
    // and is written "0.0".
    if (std::round(std::abs(value) * scale) == 0.0)
        value = 0.0;
    return shownNumber(value, 'f', decimals);
}

QString shownValue(double value, ShownKind kind, const Units &units)
{
    // Checked here as well, so that "--" is returned bare and never gets a unit appended.
    if (!std::isfinite(value))
        return QStringLiteral("--");
    // An angle's degree sign stands at the number, every other unit after a space.
    const QString gap = kind == ShownKind::Direction || kind == ShownKind::UvIndex ? QString() : QStringLiteral(" ");
    return shownFigure(value, kind, units) + gap + shownUnit(kind, units);
}

QString shownCompassPoint(const QString &name)
{
    // The station's sixteen points, as the files and the server name them.
    static const char *const points[16] = {
        QT_TRANSLATE_NOOP("Compass", "N"),   QT_TRANSLATE_NOOP("Compass", "NNE"), QT_TRANSLATE_NOOP("Compass", "NE"),
        QT_TRANSLATE_NOOP("Compass", "ENE"), QT_TRANSLATE_NOOP("Compass", "E"),   QT_TRANSLATE_NOOP("Compass", "ESE"),
        QT_TRANSLATE_NOOP("Compass", "SE"),  QT_TRANSLATE_NOOP("Compass", "SSE"), QT_TRANSLATE_NOOP("Compass", "S"),
        QT_TRANSLATE_NOOP("Compass", "SSW"), QT_TRANSLATE_NOOP("Compass", "SW"),  QT_TRANSLATE_NOOP("Compass", "WSW"),
        QT_TRANSLATE_NOOP("Compass", "W"),   QT_TRANSLATE_NOOP("Compass", "WNW"), QT_TRANSLATE_NOOP("Compass", "NW"),
        QT_TRANSLATE_NOOP("Compass", "NNW"),
    };
    // The match is exact and case-sensitive against the untranslated names. The lookup uses the
    // same "Compass" context that QT_TRANSLATE_NOOP marked for extraction.
    for (const char *point : points) {
        if (name == QLatin1String(point))
            return QCoreApplication::translate("Compass", point);
    }
    return name;
}
