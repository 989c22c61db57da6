#pragma once

#include <QtGlobal>

#include <array>

// The values of each station record: those the station measures (decoded
// from the record's bytes), then those worked out from them.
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
    // Worked out from the outdoor values (common/feelslike.h):
    DewPoint,            // °C
    WindChill,           // °C, the air temperature where the formula does not hold
    HeatIndex,           // °C, likewise
    FeelsLike,           // °C, the apparent temperature
    // Measured by a station with a light sensor (20-byte records) only:
    Illuminance,         // lux
    SolarRadiation,      // W/m², the illuminance times the coefficient set when the record was stored
    UvIndex,
};

constexpr int MeasuredQuantityCount = 10;
constexpr int DerivedQuantityCount = 4;
constexpr int SolarQuantityCount = 3;
constexpr int QuantityCount = MeasuredQuantityCount + DerivedQuantityCount + SolarQuantityCount;

// The measured ones, in the order of the CSV's columns.
constexpr std::array<Quantity, MeasuredQuantityCount> allQuantities()
{
    return {Quantity::IndoorTemperature, Quantity::IndoorHumidity, Quantity::OutdoorTemperature,
            Quantity::OutdoorHumidity,   Quantity::AbsolutePressure, Quantity::RelativePressure,
            Quantity::WindSpeed,         Quantity::WindGust,         Quantity::WindDirection,
            Quantity::Rain};
}

constexpr std::array<Quantity, DerivedQuantityCount> derivedQuantities()
{
    return {Quantity::DewPoint, Quantity::WindChill, Quantity::HeatIndex, Quantity::FeelsLike};
}

// The light sensor's, in the order of their CSV columns (after the derived ones).
constexpr std::array<Quantity, SolarQuantityCount> solarQuantities()
{
    return {Quantity::Illuminance, Quantity::SolarRadiation, Quantity::UvIndex};
}

// The name of a quantity in the archive's summaries (a fixed name, never
// taken from outside, so it may be written into a statement).
const char *quantityColumn(Quantity quantity);

// The CSV header of a quantity: its column with the unit appended.
const char *quantityCsvName(Quantity quantity);

// Decimals a value of the quantity carries (the station counts in tenths).
int quantityDecimals(Quantity quantity);
