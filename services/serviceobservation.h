#pragma once

#include <QDateTime>

#include <optional>

struct Reading;

// The values of one reading a weather network may be sent, in the station's
// own units. A value the reading does not hold as current (never read, a lost
// sensor, outside the plausible limits) is empty: it is left out of what is
// sent, never sent as 0.
struct ServiceObservation
{
    QDateTime time;                        // when it was read, in UTC
    std::optional<double> temperature;     // outdoor, °C
    std::optional<double> humidity;        // outdoor, %
    std::optional<double> dewPoint;        // °C, from the two above
    std::optional<double> pressure;        // relative (sea level), hPa
    std::optional<double> windSpeed;       // m/s, average
    std::optional<double> windGust;        // m/s
    std::optional<double> windDirection;   // degrees clockwise from north
    std::optional<double> rainLastHour;    // mm, from the archive's counts
    std::optional<double> rainToday;       // mm since local midnight
    // A station with a light and UV sensor only:
    std::optional<double> solarRadiation;  // W/m²
    std::optional<double> uvIndex;

    static ServiceObservation of(const Reading &reading);
    bool isEmpty() const;
};
