#pragma once

#include "common/shownnumbers.h"
#include "common/units.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the history holds a series of. The command-line names are those of
// the hourly logs, so a script that reads "tout.txt" asks for "tout".
enum class HistoryQuantity {
    OutdoorTemperature,   // tout, °C
    IndoorTemperature,    // tin, °C
    OutdoorHumidity,      // hout, %
    IndoorHumidity,       // hin, %
    Pressure,             // pressure, hPa, relative (corrected for the station's altitude)
    WindSpeed,            // windspeed, m/s, average
    WindGust,             // windgust, m/s
    Direction,            // direction, degrees clockwise from north
    Rain,                 // rain, the station's 16-bit rain count
    // Worked out from the outdoor temperature, humidity and wind of each
    // record (common/feelslike.h), never from a missing one:
    DewPoint,             // dewpoint, °C
    WindChill,            // windchill, °C (the air temperature above 10 °C or in a calm)
    HeatIndex,            // heatindex, °C (the air temperature below 26.7 °C)
    FeelsLike,            // feelslike, °C, the apparent temperature
    // A station with a light and UV sensor only:
    SolarRadiation,       // solar, W/m²
    UvIndex,              // uv
};

constexpr int HistoryQuantityCount = 15;

// "tout", "tin", "hout", "hin", "pressure", "windspeed", "windgust",
// "direction", "rain", "dewpoint", "windchill", "heatindex", "feelslike",
// "solar", "uv".
QString historyQuantityName(HistoryQuantity quantity);
QStringList historyQuantityNames();
std::optional<HistoryQuantity> historyQuantityFromName(const QString &name);

// For people, translated: "Outdoor temperature", and its unit ("°C").
QString historyQuantityTitle(HistoryQuantity quantity);
// In the units chosen ("°F", "inHg", ...); without: the stored ones.
QString historyQuantityUnit(HistoryQuantity quantity, const Units &units = Units());
// The kind of reading a quantity is shown as (common/shownnumbers).
ShownKind historyQuantityKind(HistoryQuantity quantity);
// Decimals a value of the quantity is shown with.
int historyQuantityDecimals(HistoryQuantity quantity);
