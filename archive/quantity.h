#pragma once

#include <QtGlobal>

#include <array>

// The values the archive keeps for each station record, one column each.
enum class Quantity {
    IndoorTemperature,   // °C
    IndoorHumidity,      // %
    OutdoorTemperature,  // °C
    OutdoorHumidity,     // %
    AbsolutePressure,    // hPa
    RelativePressure,    // hPa, for the altitude set when the record was stored
    WindSpeed,           // m/s, average
    WindGust,            // m/s
    WindDirection,       // degrees clockwise from north
    Rain,                // mm, the station's running total
};

constexpr int QuantityCount = 10;

constexpr std::array<Quantity, QuantityCount> allQuantities()
{
    return {Quantity::IndoorTemperature, Quantity::IndoorHumidity, Quantity::OutdoorTemperature,
            Quantity::OutdoorHumidity,   Quantity::AbsolutePressure, Quantity::RelativePressure,
            Quantity::WindSpeed,         Quantity::WindGust,         Quantity::WindDirection,
            Quantity::Rain};
}

// The column of a quantity in the archive (a fixed name, never taken from
// outside, so it may be written into a statement).
const char *quantityColumn(Quantity quantity);

// The CSV header of a quantity: its column with the unit appended.
const char *quantityCsvName(Quantity quantity);

// Decimals a value of the quantity carries (the station counts in tenths).
int quantityDecimals(Quantity quantity);
