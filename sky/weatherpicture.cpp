/*
 * Picks the weather picture layers, in order: a sky picture chosen by relative pressure in its day
 * or night form, then fog, rain, snow or glaze when humidity is over 90, a storm layer and, after
 * dark in hour 0, a moon. A lost station gives only the no-connection picture.
 */
#include "weatherpicture.h"

namespace {

int orderKey(const QTime &t)
{
    // An invalid time sorts before every valid one: an invalid sunrise counts as already past, and
    // an invalid now is never after a sunrise.
    return t.isValid() ? t.msecsSinceStartOfDay() : -1;
}

QString dayOrNight(bool day, const char *dayFile, const char *nightFile)
{
    return QString::fromLatin1(day ? dayFile : nightFile);
}

} // namespace

bool isDaytime(const QTime &now, const QTime &sunrise, const QTime &sunset)
{
    const int n = orderKey(now);
    return orderKey(sunrise) < n && n < orderKey(sunset);
}

bool isDaylight(const WeatherInputs &in)
{
    // Missing or equal times (a polar-night sentinel turns into an invalid QTime) fall back to the
    // sun's altitude.
    if (in.sunrise.isValid() && in.sunset.isValid() && in.sunrise != in.sunset) {
        if (in.sunrise < in.sunset)
            return isDaytime(in.now, in.sunrise, in.sunset);
        // A sunset after midnight: day runs from the sunrise over midnight.
        const int n = orderKey(in.now);
        // Sunrise 06:00 and sunset 00:30: 23:00 is after sunrise and 00:10 is before sunset, so
        // both count as day; n >= 0 keeps an invalid now out.
        return n > orderKey(in.sunrise) || (n >= 0 && n < orderKey(in.sunset));
    }
    // The sun's upper edge, lifted by refraction, shows from -0.833 degrees.
    return in.sunAltitude > -0.833;
}

QStringList weatherPictureSteps(const WeatherInputs &in)
{
    QStringList steps;
    if (!in.stationConnected) {
        steps << QStringLiteral("images/noconect.png");
        return steps;
    }

    const bool day = isDaylight(in);
    const double p = in.relativePressure;
    const float t = in.outdoorTemperature;

    // 1015 hPa or more gives clear sky, 1000 gives partly cloudy and 995 gives cloudy.
    if (p >= 1015)
        steps << dayOrNight(day, "images/jasnoden.png", "images/jasnonoc.png");
    else if (p > 995)
        steps << dayOrNight(day, "images/polooblacnoden.png", "images/polooblacnonoc.png");
    else if (p <= 995)
        steps << dayOrNight(day, "images/oblacno.png", "images/oblacnonoc.png");

    if (in.outdoorHumidity > 90) {
        // At 1005 hPa or more the damp air shows as fog; below that the temperature picks rain (4
        // or more), snow (below 0) or rain with snow.
        if (p >= 1005)
            steps << dayOrNight(day, "images/hmladen.png", "images/hmlanoc.png");
        else if (t >= 4)
            steps << QStringLiteral("images/dazd.png");
        else if (t < 0)
            steps << QStringLiteral("images/snezenie.png");
        else
            steps << QStringLiteral("images/dazdsosnehom.png");
        // Glaze is layered on top; for example 0.5 degrees at 990 hPa gives rain with snow plus
        // glaze.
        if (t < 1 && p < 995)
            steps << QStringLiteral("images/poladovica.png");
    }

    if (in.stormActive)
        steps << dayOrNight(day, "images/burkaden.png", "images/burkanoc.png");
    if (!day && in.now.isValid() && in.now.hour() == 0)
        steps << QStringLiteral("images/blue-moon-wolf-icon.png");
    return steps;
}
