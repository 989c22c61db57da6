#pragma once

// Chooses the weather picture from the readings, the storm alarm and the time
// of day. Kept apart from the window so the whole decision table can be tested.

#include <QStringList>
#include <QTime>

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
};

// Strictly between sunrise and sunset. An invalid time counts as earlier than
// every valid one, so an invalid sunset makes it night all day.
bool isDaytime(const QTime &now, const QTime &sunrise, const QTime &sunset);

// The picture files to load, in order, each replacing the previous one; the
// last is the picture shown, and a file that fails to load leaves the one
// before it. The caller starts from a transparent picture the size of
// "images/default.png".
QStringList weatherPictureSteps(const WeatherInputs &in);
