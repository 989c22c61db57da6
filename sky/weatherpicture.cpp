#include "weatherpicture.h"

namespace {

int orderKey(const QTime &t)
{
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

QStringList weatherPictureSteps(const WeatherInputs &in)
{
    QStringList steps;
    if (!in.stationConnected) {
        steps << QStringLiteral("images/noconect.png");
        return steps;
    }

    const bool day = isDaytime(in.now, in.sunrise, in.sunset);
    const double p = in.relativePressure;
    const float t = in.outdoorTemperature;

    if (p >= 1015)
        steps << dayOrNight(day, "images/jasnoden.png", "images/jasnonoc.png");
    else if (p > 995)
        steps << dayOrNight(day, "images/polooblacnoden.png", "images/polooblacnonoc.png");
    else if (p <= 995)
        steps << dayOrNight(day, "images/oblacno.png", "images/oblacnonoc.png");

    if (in.outdoorHumidity > 90) {
        if (p >= 1005)
            steps << dayOrNight(day, "images/hmladen.png", "images/hmlanoc.png");
        else if (t >= 4)
            steps << QStringLiteral("images/dazd.png");
        else if (t < 0)
            steps << QStringLiteral("images/snezenie.png");
        else
            steps << QStringLiteral("images/dazdsosnehom.png");
        if (t < 1 && p < 995)
            steps << QStringLiteral("images/poladovica.png");
    }

    if (in.stormActive)
        steps << dayOrNight(day, "images/burkaden.png", "images/burkanoc.png");
    if (!day && in.now.isValid() && in.now.hour() == 0)
        steps << QStringLiteral("images/blue-moon-wolf-icon.png");
    return steps;
}
