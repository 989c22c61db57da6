#include "services/serviceunits.h"

#include <cmath>

namespace ServiceUnits {

double fahrenheit(double celsius)
{
    return celsius * 9.0 / 5.0 + 32.0;
}

double inchesOfMercury(double hectopascals)
{
    // One inch of mercury at 0 °C is 33.8639 hPa.
    return hectopascals / 33.86389;
}

double milesPerHour(double metresPerSecond)
{
    // A mile is 1609.344 m: 1 mph is 0.44704 m/s.
    return metresPerSecond / 0.44704;
}

double inches(double millimetres)
{
    return millimetres / 25.4;
}

double dewPoint(double celsius, double relativeHumidity)
{
    constexpr double a = 17.625;
    constexpr double b = 243.04;
    const double gamma = std::log(relativeHumidity / 100.0) + a * celsius / (b + celsius);
    return b * gamma / (a - gamma);
}

} // namespace ServiceUnits
