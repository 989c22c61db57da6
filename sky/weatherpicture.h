#pragma once

// Chooses the weather picture from the readings, the storm alarm and the time
// of day. Kept apart from the window so the whole decision table can be tested.

#include <QStringList>
#include <QTime>

#include <limits>

struct WeatherInputs
{
    bool stationConnected = false;
    double relativePressure = 0;  // hPa
    double outdoorHumidity = 0;   // %
    float outdoorTemperature = 0; // °C
    bool stormActive = false;
    QTime now;
    QTime sunrise;
    QTime sunset;
    double sunAltitude = std::numeric_limits<double>::quiet_NaN();   // degrees above the horizon now
};

// Strictly between sunrise and sunset. An invalid time counts as earlier than
// every valid one, so an invalid sunset makes it night all day.
bool isDaytime(const QTime &now, const QTime &sunrise, const QTime &sunset);

// Day for the weather picture. Between sunrise and sunset where both are
// usable, also when the sunset falls after midnight (it is then earlier on
// the clock than the sunrise). Where they are not (the sun stays up all day,
// or below the horizon, and the two come out equal or missing), the sun's
// altitude decides: above the horizon, with refraction, is day.
bool isDaylight(const WeatherInputs &in);

// The picture files to load, in order, each replacing the previous one; the
// last is the picture shown, and a file that fails to load leaves the one
// before it. The caller starts from a transparent picture the size of
// "images/default.png".
QStringList weatherPictureSteps(const WeatherInputs &in);
