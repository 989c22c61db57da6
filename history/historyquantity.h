#pragma once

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
};

constexpr int HistoryQuantityCount = 9;

// "tout", "tin", "hout", "hin", "pressure", "windspeed", "windgust",
// "direction", "rain".
QString historyQuantityName(HistoryQuantity quantity);
QStringList historyQuantityNames();
std::optional<HistoryQuantity> historyQuantityFromName(const QString &name);

// For people, translated: "Outdoor temperature", and its unit ("°C").
QString historyQuantityTitle(HistoryQuantity quantity);
QString historyQuantityUnit(HistoryQuantity quantity);
// Decimals a value of the quantity is shown with.
int historyQuantityDecimals(HistoryQuantity quantity);
