#pragma once

// Low-precision solar model: sunrise, sunset, solar noon, day length and the
// sun's position for one place and moment. Free functions share module state
// (see sun.cpp) and leave their answer in the global record Out, which the
// main window and the panel read after each call.

#include <QDateTime>
#include <QTime>

extern const double pi, tpi, rads, degs, SunDia, AirRefr;

// Result of the last SunRiseSunSet call. Hours and minutes are local clock
// time; an hour outside 0..23 means the event does not happen today (polar
// night) and turns into an invalid QTime (see sunriseQTime / sunsetQTime).
struct SunResult
{
    char dayLengthText[10];   // "hh:mm", always NUL-terminated
    char noonText[10];        // "hh:mm", always NUL-terminated
    int sunsetHour, sunsetMinute, sunriseHour, sunriseMinute;
    double latitude, longitude, azimuth, altitude, timeZone, dayNumber;   // timeZone: the offset used, hours east of UTC
};

extern SunResult Out;

// Sentinel hour and minute stored for a sunrise or sunset that does not
// happen (the sun stays below the horizon all day).
constexpr int SunNoEvent = -1;

double FNday(int year, int month, int day, float hour);
double FNrange(double angle);
double FNsun(double d);
double f0(double latitude, double declination);
void showhrmn(double hours);

// The sun for a local date and time (seconds are ignored) whose clock is
// timeZone hours east of UTC (the offset of that moment: summer time and
// half hours included); the times in Out are on that clock.
void SunRiseSunSet(double latitude, double longitude, double timeZone, const QDateTime &localNow);

// The same computation handed back as a value; safe to call from any thread.
SunResult sunFor(double latitude, double longitude, double timeZone, const QDateTime &localNow);

// Hour and minute as set by the last showhrmn call.
int sunShownHour();
int sunShownMinute();

// hh:mm text of decimal hours as the panel shows it ("09:05", "24:00");
// non-finite or absurdly large values give "--:--". Never writes past 10 bytes.
void formatHourMinute(char (&text)[10], double hours);

// QTime from an hour and minute via setHMS: invalid when out of range.
QTime sunClockTime(int hour, int minute);
QTime sunriseQTime(const SunResult &result = Out);
QTime sunsetQTime(const SunResult &result = Out);
