#pragma once

// The units the weather networks want, from the station's metric ones, and
// the dew point none of the station's sensors measures.
namespace ServiceUnits {

double fahrenheit(double celsius);
double inchesOfMercury(double hectopascals);
double milesPerHour(double metresPerSecond);
double inches(double millimetres);

// The dew point (°C) of air at celsius and relativeHumidity (%), by the
// Magnus formula with Alduchov and Eskridge's coefficients (1996: a = 17.625,
// b = 243.04 °C), good to about 0.1 °C from -40 to 50 °C.
double dewPoint(double celsius, double relativeHumidity);

} // namespace ServiceUnits
