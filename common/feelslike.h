#pragma once

#include <QString>

#include "common/units.h"

#include <optional>

// Temperatures worked out from the air temperature (°C), the relative
// humidity (%) and the mean wind speed (m/s) of one reading. Each needs all
// of its inputs: a missing one gives no value, never a guess.
namespace FeelsLike {

// Dew point by the Magnus-Tetens formula with Sonntag's constants
// (a = 17.62, b = 243.12 °C), good from -45 to 60 °C. No value for a
// humidity of 0 % or below.
std::optional<double> dewPoint(std::optional<double> temperature, std::optional<double> humidity);

// Wind chill by the 2001 JAG/TI formula (Environment Canada and the NWS),
// wind in km/h at 10 m: 13.12 + 0.6215 T - 11.37 V^0.16 + 0.3965 T V^0.16.
// It is defined for T <= 10 °C and V > 4.8 km/h; outside that the wind
// cools no more than the air, and the wind chill is the air temperature.
std::optional<double> windChill(std::optional<double> temperature, std::optional<double> windSpeed);

// Heat index by the NWS (Rothfusz's regression, in °F, with the NWS's two
// adjustments for dry and for very humid air). It is defined from 26.7 °C
// (80 °F) up; below that it is the air temperature.
std::optional<double> heatIndex(std::optional<double> temperature, std::optional<double> humidity);

// Apparent temperature ("feels like") as the Australian Bureau of
// Meteorology gives Steadman's formula for the shade:
// AT = T + 0.33 e - 0.70 v - 4.00, e the water vapour pressure in hPa
// (RH / 100 * 6.105 * exp(17.27 T / (237.7 + T))), v the wind in m/s.
std::optional<double> apparentTemperature(std::optional<double> temperature, std::optional<double> humidity,
                                          std::optional<double> windSpeed);

// Lines for a tooltip: "Dew point: 12.3 °C", "Feels like: ...", and the
// wind chill and heat index where their formula holds; "--" for what cannot
// be worked out. Each number as the gauges write it (common/shownnumbers),
// in the units chosen.
QString tooltipLines(std::optional<double> temperature, std::optional<double> humidity,
                     std::optional<double> windSpeed, const Units &units = Units());

} // namespace FeelsLike
