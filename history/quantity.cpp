/*
 * Maps each Quantity to its command-line name, translated title, display unit and number of
 * decimals. The name table is indexed by the enum's value, so its order must follow the enum's
 * declaration. quantityName and quantityFromName are inverses over that table. The title and unit
 * switches fall back to an empty string for a value they do not list.
 */
#include "quantity.h"

#include <QCoreApplication>

namespace {

const char *const Names[QuantityCount] = {
    "tout", "tin", "hout", "hin", "pressure", "windspeed", "windgust", "direction", "rain",
};

} // namespace

QString quantityName(Quantity quantity)
{
    // quantity indexes the table directly, so it must be below QuantityCount.
    return QString::fromLatin1(Names[int(quantity)]);
}

QStringList quantityNames()
{
    // Names come in enum order, the same order quantityFromName searches.
    QStringList names;
    for (const char *name : Names)
        names << QString::fromLatin1(name);
    return names;
}

std::optional<Quantity> quantityFromName(const QString &name)
{
    for (int i = 0; i < QuantityCount; ++i) {
        // Matching is exact and case-sensitive, so "Tout" is not found and nullopt is returned.
        if (name == QLatin1String(Names[i]))
            return Quantity(i);
    }
    return std::nullopt;
}

QString quantityTitle(Quantity quantity)
{
    switch (quantity) {
    case Quantity::OutdoorTemperature:
        return QCoreApplication::translate("History", "Outdoor temperature");
    case Quantity::IndoorTemperature:
        return QCoreApplication::translate("History", "Indoor temperature");
    case Quantity::OutdoorHumidity:
        return QCoreApplication::translate("History", "Outdoor humidity");
    case Quantity::IndoorHumidity:
        return QCoreApplication::translate("History", "Indoor humidity");
    case Quantity::Pressure:
        return QCoreApplication::translate("History", "Relative pressure");
    case Quantity::WindSpeed:
        return QCoreApplication::translate("History", "Wind speed");
    case Quantity::WindGust:
        return QCoreApplication::translate("History", "Wind gust");
    case Quantity::Direction:
        return QCoreApplication::translate("History", "Wind direction");
    case Quantity::Rain:
        return QCoreApplication::translate("History", "Rain");
    }
    return QString();
}

QString quantityUnit(Quantity quantity)
{
    switch (quantity) {
    case Quantity::OutdoorTemperature:
    case Quantity::IndoorTemperature:
        return QStringLiteral("°C");
    case Quantity::OutdoorHumidity:
    case Quantity::IndoorHumidity:
        return QStringLiteral("%");
    case Quantity::Pressure:
        return QStringLiteral("hPa");
    case Quantity::WindSpeed:
    case Quantity::WindGust:
        return QStringLiteral("m/s");
    case Quantity::Direction:
        return QStringLiteral("°");
    case Quantity::Rain:
        return QStringLiteral("mm");
    }
    return QString();
}

int quantityDecimals(Quantity quantity)
{
    // Humidity and direction are shown as whole numbers; every other quantity, pressure and rain
    // included, gets one decimal.
    switch (quantity) {
    case Quantity::OutdoorHumidity:
    case Quantity::IndoorHumidity:
    case Quantity::Direction:
        return 0;
    default:
        return 1;
    }
}
