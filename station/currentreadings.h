#pragma once

#include <QString>

// The latest values decoded from the station. Everything is zero (and the
// direction name empty) until the first good reading; a cycle that gets no
// good reading leaves the previous values in place.
struct CurrentReadings
{
    float indoorTemperature = 0.0f;     // °C
    float outdoorTemperature = 0.0f;    // °C
    double indoorHumidity = 0.0;        // %
    double outdoorHumidity = 0.0;       // %
    float absolutePressure = 0.0f;      // hPa
    double relativePressure = 0.0;      // hPa, corrected for the station's altitude
    float windSpeed = 0.0f;             // m/s, average
    float windGust = 0.0f;              // m/s
    float windDirectionDegrees = 0.0f;  // clockwise from north, steps of 22.5
    QString windDirectionName;          // "N", "NNE", ... "NNW"
    double rain = 0.0;                  // mm
    // A station with a light sensor only (see RecordField::Illuminance).
    double illuminance = 0.0;           // lux
    double solarRadiation = 0.0;        // W/m², the illuminance times the coefficient set
    double uvIndex = 0.0;
};
