/*
 * Maps each HistoryQuantity to its command-line name, translated title, shown kind, unit and
 * decimals. Names is indexed by the enum's integer value, so its order must follow the enum
 * declaration and its bound is HistoryQuantityCount. Lookup by name scans that array, and unit
 * lookup goes through the shown kind, so quantities sharing a kind share their unit.
 */
#include "historyquantity.h"

#include <QCoreApplication>

namespace {

// A new quantity needs its name here, at the index of its enum value.
const char *const Names[HistoryQuantityCount] = {
    "tout", "tin", "hout", "hin", "pressure", "windspeed", "windgust", "direction", "rain",
    "dewpoint", "windchill", "heatindex", "feelslike", "solar", "uv",
};

} // namespace

QString historyQuantityName(HistoryQuantity quantity)
{
    // quantity must be one of the enum's values, as its integer indexes Names directly.
    return QString::fromLatin1(Names[int(quantity)]);
}

QStringList historyQuantityNames()
{
    QStringList names;
    for (const char *name : Names)
        names << QString::fromLatin1(name);
    return names;
}

std::optional<HistoryQuantity> historyQuantityFromName(const QString &name)
{
    // The comparison is exact and case-sensitive: "Tout" or an unknown name gives nullopt.
    for (int i = 0; i < HistoryQuantityCount; ++i) {
        if (name == QLatin1String(Names[i]))
            return HistoryQuantity(i);
    }
    return std::nullopt;
}

QString historyQuantityTitle(HistoryQuantity quantity)
{
    // Translated in the "History" context; only a value outside the enum reaches the empty string.
    switch (quantity) {
    case HistoryQuantity::OutdoorTemperature:
        return QCoreApplication::translate("History", "Outdoor temperature");
    case HistoryQuantity::IndoorTemperature:
        return QCoreApplication::translate("History", "Indoor temperature");
    case HistoryQuantity::OutdoorHumidity:
        return QCoreApplication::translate("History", "Outdoor humidity");
    case HistoryQuantity::IndoorHumidity:
        return QCoreApplication::translate("History", "Indoor humidity");
    case HistoryQuantity::Pressure:
        return QCoreApplication::translate("History", "Relative pressure");
    case HistoryQuantity::WindSpeed:
        return QCoreApplication::translate("History", "Wind speed");
    case HistoryQuantity::WindGust:
        return QCoreApplication::translate("History", "Wind gust");
    case HistoryQuantity::Direction:
        return QCoreApplication::translate("History", "Wind direction");
    case HistoryQuantity::Rain:
        return QCoreApplication::translate("History", "Rain");
    case HistoryQuantity::DewPoint:
        return QCoreApplication::translate("History", "Dew point");
    case HistoryQuantity::WindChill:
        return QCoreApplication::translate("History", "Wind chill");
    case HistoryQuantity::HeatIndex:
        return QCoreApplication::translate("History", "Heat index");
    case HistoryQuantity::FeelsLike:
        return QCoreApplication::translate("History", "Feels like");
    case HistoryQuantity::SolarRadiation:
        return QCoreApplication::translate("History", "Solar radiation");
    case HistoryQuantity::UvIndex:
        return QCoreApplication::translate("History", "UV index");
    }
    return QString();
}

ShownKind historyQuantityKind(HistoryQuantity quantity)
{
    switch (quantity) {
    case HistoryQuantity::OutdoorTemperature:
    case HistoryQuantity::IndoorTemperature:
    case HistoryQuantity::DewPoint:
    case HistoryQuantity::WindChill:
    case HistoryQuantity::HeatIndex:
    case HistoryQuantity::FeelsLike:
        return ShownKind::Temperature;
    case HistoryQuantity::OutdoorHumidity:
    case HistoryQuantity::IndoorHumidity:
        return ShownKind::Humidity;
    case HistoryQuantity::Pressure:
        return ShownKind::Pressure;
    case HistoryQuantity::WindSpeed:
    case HistoryQuantity::WindGust:
        return ShownKind::WindSpeed;
    case HistoryQuantity::Direction:
        return ShownKind::Direction;
    case HistoryQuantity::SolarRadiation:
        return ShownKind::SolarRadiation;
    case HistoryQuantity::UvIndex:
        return ShownKind::UvIndex;
    case HistoryQuantity::Rain:
        break;
    }
    // Rain, and any value outside the enum, falls through to ShownKind::Rain.
    return ShownKind::Rain;
}

QString historyQuantityUnit(HistoryQuantity quantity, const Units &units)
{
    // The unit text comes from the shared shownUnit by kind. For example, dew point and feels like
    // take the temperature unit of units.
    return shownUnit(historyQuantityKind(quantity), units);
}

int historyQuantityDecimals(HistoryQuantity quantity)
{
    // Humidity, direction, solar radiation and UV index are shown as whole numbers; every other
    // quantity, Rain included, gets one decimal.
    switch (quantity) {
    case HistoryQuantity::OutdoorHumidity:
    case HistoryQuantity::IndoorHumidity:
    case HistoryQuantity::Direction:
    case HistoryQuantity::SolarRadiation:
    case HistoryQuantity::UvIndex:
        return 0;
    default:
        return 1;
    }
}
