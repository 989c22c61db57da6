/*
 * Turns one engine reading into the values a weather network may be sent, keeping only what is
 * current, plausible and from an outdoor sensor still in contact. of() starts with just the time,
 * so a stale reading or one from a disconnected station yields an observation with every value
 * empty. Each value is checked on its own, so one bad sensor drops only its own fields. isEmpty()
 * then tells whether anything at all is left to send.
 */
#include "services/serviceobservation.h"

#include "engine/reading.h"
#include "services/serviceunits.h"
#include "station/plausibility.h"

#include <cmath>

ServiceObservation ServiceObservation::of(const Reading &reading)
{
    ServiceObservation o;
    // The time is set even when every value stays empty, so an empty observation still says when
    // it was read.
    o.time = reading.time.toUTC();
    // Values kept from an earlier cycle are no reading of this moment.
    if (!reading.fresh || !reading.stationConnected)
        return o;
    const CurrentReadings &v = reading.values;
    const bool outdoor = !reading.outdoorContactLost;
    if (outdoor && reading.isCurrent(RecordField::OutdoorTemperature)
        && Plausibility::isTemperature(double(v.outdoorTemperature)))
        o.temperature = double(v.outdoorTemperature);
    if (outdoor && reading.isCurrent(RecordField::OutdoorHumidity) && Plausibility::isHumidity(v.outdoorHumidity))
        o.humidity = v.outdoorHumidity;
    // The dew point is worked out only when both of its inputs passed their checks; a lost
    // humidity sensor drops the dew point too.
    if (o.temperature && o.humidity)
        o.dewPoint = ServiceUnits::dewPoint(*o.temperature, *o.humidity);
    // The relative pressure follows from the absolute one, which the limits are for.
    if (reading.isCurrent(RecordField::Pressure) && Plausibility::isPressure(double(v.absolutePressure))
        && std::isfinite(v.relativePressure) && v.relativePressure > 0.0)
        o.pressure = v.relativePressure;
    if (outdoor && reading.isCurrent(RecordField::WindSpeed) && Plausibility::isWindSpeed(double(v.windSpeed)))
        o.windSpeed = double(v.windSpeed);
    if (outdoor && reading.isCurrent(RecordField::WindGust) && Plausibility::isWindSpeed(double(v.windGust)))
        o.windGust = double(v.windGust);
    // The direction must fall in [0, 360): 360.0 itself is refused, as is any negative value.
    if (outdoor && reading.isCurrent(RecordField::WindDirection) && v.windDirectionDegrees >= 0.0f
        && v.windDirectionDegrees < 360.0f)
        o.windDirection = double(v.windDirectionDegrees);
    // Rain carries no sensor or contact check, only a finite, non-negative total, so a reading
    // with a lost outdoor contact still reports its rain.
    if (std::isfinite(reading.rainLastHour) && reading.rainLastHour >= 0.0)
        o.rainLastHour = reading.rainLastHour;
    if (std::isfinite(reading.rainToday) && reading.rainToday >= 0.0)
        o.rainToday = reading.rainToday;
    // Solar radiation is gated on the illuminance check, not on its own value, apart from it being
    // finite.
    if (outdoor && reading.hasSolarSensor() && reading.isCurrent(RecordField::Illuminance)
        && Plausibility::isIlluminance(v.illuminance) && std::isfinite(v.solarRadiation))
        o.solarRadiation = v.solarRadiation;
    if (outdoor && reading.hasSolarSensor() && reading.isCurrent(RecordField::UvIndex)
        && Plausibility::isUvIndex(v.uvIndex))
        o.uvIndex = v.uvIndex;
    return o;
}

bool ServiceObservation::isEmpty() const
{
    // The time and the dew point are not looked at: the dew point is never set without temperature
    // and humidity.
    return !temperature && !humidity && !pressure && !windSpeed && !windGust && !windDirection && !rainLastHour
           && !rainToday && !solarRadiation && !uvIndex;
}
