/*
 * Derives dew point, wind chill, heat index and apparent temperature from a Celsius temperature, a
 * percent humidity and a wind speed in metres per second. Each is empty when an input it needs is
 * missing. tooltipLines formats these values for display, adding wind chill and heat index only
 * when they differ from the air temperature.
 */
#include "feelslike.h"

#include "shownnumbers.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace FeelsLike {

std::optional<double> dewPoint(std::optional<double> temperature, std::optional<double> humidity)
{
    // Zero or negative humidity has no logarithm and gives no dew point; humidity above 100 is
    // clamped to saturation. For 20 °C at 50 %: gamma = -0.693 + 1.339 = 0.646, so 243.12 × 0.646
    // / 16.97 ≈ 9.3 °C.
    if (!temperature || !humidity || *humidity <= 0.0)
        return std::nullopt;
    constexpr double a = 17.62;
    constexpr double b = 243.12;
    const double t = *temperature;
    const double gamma = std::log(std::min(*humidity, 100.0) / 100.0) + a * t / (b + t);
    return b * gamma / (a - gamma);
}

std::optional<double> windChill(std::optional<double> temperature, std::optional<double> windSpeed)
{
    if (!temperature || !windSpeed)
        return std::nullopt;
    const double t = *temperature;
    const double kmh = *windSpeed * 3.6;
    // The speed is converted to km/h for the formula; above 10 °C, or at 4.8 km/h or less, the air
    // temperature itself is returned.
    if (t > 10.0 || kmh <= 4.8)
        return t;
    const double v = std::pow(kmh, 0.16);
    return 13.12 + 0.6215 * t - 11.37 * v + 0.3965 * t * v;
}

std::optional<double> heatIndex(std::optional<double> temperature, std::optional<double> humidity)
{
    if (!temperature || !humidity)
        return std::nullopt;
    const double c = *temperature;
    // Below 26.7 °C the air temperature itself is returned; the regression works in Fahrenheit,
    // and its result is converted back to Celsius.
    if (c < 26.7)
        return c;
    const double t = c * 9.0 / 5.0 + 32.0;
    const double rh = std::min(std::max(*humidity, 0.0), 100.0);
    double hi = -42.379 + 2.04901523 * t + 10.14333127 * rh - 0.22475541 * t * rh - 0.00683783 * t * t
                - 0.05481717 * rh * rh + 0.00122874 * t * t * rh + 0.00085282 * t * rh * rh
                - 0.00000199 * t * t * rh * rh;
    // These two corrections apply to dry air between 80 and 112 °F and to humid air between 80 and
    // 87 °F.
    if (rh < 13.0 && t >= 80.0 && t <= 112.0)
        hi -= (13.0 - rh) / 4.0 * std::sqrt((17.0 - std::fabs(t - 95.0)) / 17.0);
    else if (rh > 85.0 && t >= 80.0 && t <= 87.0)
        hi += (rh - 85.0) / 10.0 * (87.0 - t) / 5.0;
    return (hi - 32.0) * 5.0 / 9.0;
}

std::optional<double> apparentTemperature(std::optional<double> temperature, std::optional<double> humidity,
                                          std::optional<double> windSpeed)
{
    if (!temperature || !humidity || !windSpeed)
        return std::nullopt;
    const double t = *temperature;
    // e is the water vapour pressure in hPa. For 20 °C at 50 % in calm air: e ≈ 11.7, giving 20 +
    // 3.9 − 4 ≈ 19.9 °C.
    const double e = *humidity / 100.0 * 6.105 * std::exp(17.27 * t / (237.7 + t));
    return t + 0.33 * e - 0.70 * *windSpeed - 4.00;
}

QString tooltipLines(std::optional<double> temperature, std::optional<double> humidity,
                     std::optional<double> windSpeed, const Units &units)
{
    const auto shown = [&units](std::optional<double> v) {
        return v ? shownValue(*v, ShownKind::Temperature, units) : QStringLiteral("--");
    };
    QString text = QCoreApplication::translate("FeelsLike", "Dew point: %1").arg(shown(dewPoint(temperature, humidity)))
                   + QLatin1Char('\n')
                   + QCoreApplication::translate("FeelsLike", "Feels like: %1")
                         .arg(shown(apparentTemperature(temperature, humidity, windSpeed)));
    // Where it is the air temperature itself, it tells nothing more.
    const std::optional<double> chill = windChill(temperature, windSpeed);
    if (chill && temperature && *chill != *temperature)
        text += QLatin1Char('\n') + QCoreApplication::translate("FeelsLike", "Wind chill: %1").arg(shown(chill));
    const std::optional<double> heat = heatIndex(temperature, humidity);
    if (heat && temperature && *heat != *temperature)
        text += QLatin1Char('\n') + QCoreApplication::translate("FeelsLike", "Heat index: %1").arg(shown(heat));
    return text;
}

} // namespace FeelsLike
