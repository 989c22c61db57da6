#pragma once

// Limits no real reading crosses, wide enough for any place a station is
// kept. A decoded value outside them comes from a damaged record (a memory of
// noise, a station that lost its contents) and is treated as not measured.
// A value that is not a number is outside every limit.
namespace Plausibility {

constexpr double MinTemperature = -50.0;   // °C, indoors and outdoors
constexpr double MaxTemperature = 70.0;
constexpr double MinHumidity = 1.0;        // %, indoors and outdoors
constexpr double MaxHumidity = 99.0;
constexpr double MinPressure = 300.0;      // hPa, absolute
constexpr double MaxPressure = 1100.0;
constexpr double MinWindSpeed = 0.0;       // m/s, average and gust
constexpr double MaxWindSpeed = 60.0;
constexpr double MinIlluminance = 0.0;     // lux
constexpr double MaxIlluminance = 200000.0;
constexpr double MinUvIndex = 0.0;
constexpr double MaxUvIndex = 16.0;

constexpr bool isTemperature(double celsius)
{
    return celsius >= MinTemperature && celsius <= MaxTemperature;
}

constexpr bool isHumidity(double percent)
{
    return percent >= MinHumidity && percent <= MaxHumidity;
}

constexpr bool isPressure(double hectopascals)
{
    return hectopascals >= MinPressure && hectopascals <= MaxPressure;
}

constexpr bool isWindSpeed(double metresPerSecond)
{
    return metresPerSecond >= MinWindSpeed && metresPerSecond <= MaxWindSpeed;
}

constexpr bool isIlluminance(double lux)
{
    return lux >= MinIlluminance && lux <= MaxIlluminance;
}

constexpr bool isUvIndex(double index)
{
    return index >= MinUvIndex && index <= MaxUvIndex;
}

} // namespace Plausibility
