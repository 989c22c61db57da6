#include "sun.h"

#include <mutex>

#include "skylog.h"

#include <cmath>
#include <cstdio>

Q_LOGGING_CATEGORY(lcSky, "orvanta.sky", QtInfoMsg)

// Constant-initialised so that other translation units may use them during
// their own static initialisation.
namespace {
constexpr double kPi = 3.141592653589793;
}

const double pi = kPi;
const double tpi = kPi + kPi;
const double rads = kPi / 180.0;
const double degs = 180.0 / kPi;
const double SunDia = 0.53;
const double AirRefr = 34.0 / 60.0;

SunResult Out = {};

namespace {

// Scratch state shared by the steps of one computation; nothing outside this
// file reads it.
struct SunState
{
    double L = 0;      // mean longitude, radians
    double g = 0;      // mean anomaly, radians
    double RA = 0;     // right ascension, degrees
    double delta = 0;  // declination, radians
    double daylen = 0; // hours
    double x = 0, y = 0, z = 0;
    int PH = 0, PM = 0;
};

SunState s;

// Beyond this many hours a value is garbage (bad input); it would not fit the
// text fields nor an int.
constexpr double kMaxHours = 1.0e6;

bool usableHours(double hours)
{
    return std::isfinite(hours) && std::fabs(hours) < kMaxHours;
}

} // namespace

double FNday(int year, int month, int day, float hour)
{
    const long n = 367L * year + (-7L * (year + (month + 9) / 12)) / 4 + 275L * month / 9 + day;
    return static_cast<double>(n) - 730530.0 + hour / 24.0;
}

double FNrange(double angle)
{
    const double b = angle / tpi;
    double a = tpi * (b - std::trunc(b));
    if (a < 0)
        a += tpi;
    return a;
}

double FNsun(double d)
{
    const double M = 356.047 + 0.9856002585 * d;
    const double w = 282.9404 + 4.70935e-05 * d;
    s.L = FNrange(w * rads + M * rads);
    s.g = FNrange(M * rads);
    const double e = 0.016709 - 1.151e-09 * d;
    const double obliquity = rads * 23.4393 + (-3.563e-07 * rads) * d;

    double E = M + degs * e * std::sin(s.g) * (1.0 + e * std::cos(s.g));
    E = rads * (degs * FNrange(rads * E));
    s.x = std::cos(E) - e;
    s.y = std::sin(E) * std::sqrt(1.0 - e * e);

    const double r = std::sqrt(s.x * s.x + s.y * s.y);
    const double v = std::atan2(s.y, s.x);
    double lon = v * degs + w;
    if (lon > 360.0)
        lon -= 360.0;
    lon *= rads;

    s.x = r * std::cos(lon);
    s.y = r * std::sin(lon);
    const double ye = s.y * std::cos(obliquity);
    const double ze = s.y * std::sin(obliquity);
    s.RA = std::atan2(ye, s.x);
    s.delta = std::atan2(ze, std::sqrt(s.x * s.x + ye * ye));
    s.RA *= degs;

    return FNrange(s.L + 1.915 * rads * std::sin(s.g) + 0.02 * rads * std::sin(2.0 * s.g));
}

double f0(double latitude, double declination)
{
    double df = (SunDia * 0.5 + AirRefr) * rads;
    if (latitude < 0.0)
        df = -df;
    double fo = std::tan(declination + df) * std::tan(latitude * rads);
    if (fo > 0.99999)
        fo = 1.0; // the sun never sets: the arc is the whole day
    if (fo < -1.0)
        fo = -1.0; // the sun never rises: the arc is empty (asin would be undefined)
    return std::asin(fo) + pi * 0.5;
}

void showhrmn(double hours)
{
    if (!usableHours(hours)) {
        s.PH = SunNoEvent;
        s.PM = SunNoEvent;
        return;
    }
    s.PH = static_cast<int>(hours);
    s.PM = static_cast<int>((hours - s.PH) * 60.0);
}

int sunShownHour()
{
    return s.PH;
}

int sunShownMinute()
{
    return s.PM;
}

void formatHourMinute(char (&text)[10], double hours)
{
    if (!usableHours(hours)) {
        qstrncpy(text, "--:--", sizeof text);
        return;
    }
    showhrmn(hours);
    const int h = s.PH;
    const int m = s.PM;
    // Formatted in a roomy buffer, then cut to the nine characters the field holds.
    char wide[64];
    if (h >= 10 && m >= 10)
        std::snprintf(wide, sizeof wide, "%d:%d", h, m);
    else if (h < 10 && m >= 10)
        std::snprintf(wide, sizeof wide, "%d%d:%d", 0, h, m);
    else if (h >= 10 && m < 10)
        std::snprintf(wide, sizeof wide, "%d:%d%d", h, 0, m);
    else
        std::snprintf(wide, sizeof wide, "%d%d:%d%d", 0, h, 0, m);
    qstrncpy(text, wide, sizeof text);
}

SunResult sunFor(double latitude, double longitude, double timeZone, const QDateTime &localNow)
{
    // The model keeps its working values in module state; one caller at a time.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    SunRiseSunSet(latitude, longitude, timeZone, localNow);
    return Out;
}

void SunRiseSunSet(double latitude, double longitude, double timeZone, const QDateTime &localNow)
{
    const QDate date = localNow.date();
    const QTime time = localNow.time();

    const double UT = time.hour() + time.minute() / 60.0 - timeZone;
    const double d = FNday(date.year(), date.month(), date.day(), static_cast<float>(UT));
    const double lambda = FNsun(d);

    const double HA = FNrange(rads * ((s.L * degs / 15.0 + 12.0 + UT + longitude / 15.0) * 15.0 - s.RA));
    s.x = std::cos(HA) * std::cos(s.delta);
    s.y = std::sin(HA) * std::cos(s.delta);
    s.z = std::sin(s.delta);
    const double phi = latitude * rads;
    const double azimuth = FNrange(std::atan2(s.y, s.x * std::sin(phi) - s.z * std::cos(phi)) + pi);
    const double altitude = std::asin(s.x * std::cos(phi) + s.z * std::sin(phi));

    const double obliquity = rads * 23.4393 + d * rads * (-3.563e-07);
    const double alpha = std::atan2(std::cos(obliquity) * std::sin(lambda), std::cos(lambda));

    const double ha = f0(latitude, s.delta);
    s.daylen = ha * degs / 7.5;
    if (s.daylen < 0.0001)
        s.daylen = 0.0;

    const double Eq = (1440.0 - 4.0 * (s.L - alpha) * degs) / 60.0;
    double sunrise = timeZone + (12.0 - 12.0 * ha / pi) - longitude / 15.0 + Eq;
    double sunset = Eq + (-longitude / 15.0 + timeZone + 12.0 + 12.0 * ha / pi);
    double noon = sunrise + 12.0 * ha / pi;
    if (noon > 24.0)
        noon -= 24.0;
    if (sunrise > 24.0)
        sunrise -= 24.0;
    if (sunset > 24.0)
        sunset -= 24.0;

    // With an empty arc the sun never clears the horizon: there is no sunrise
    // or sunset to show, so both become invalid clock times. Noon (the sun's
    // highest point, still below the horizon) stays meaningful.
    const bool polarNight = !(ha > 0.0);
    if (polarNight)
        qCDebug(lcSky) << "no sunrise at latitude" << latitude << "on" << date;

    showhrmn(sunrise);
    Out.sunriseHour = polarNight ? SunNoEvent : s.PH;
    Out.sunriseMinute = polarNight ? SunNoEvent : s.PM;
    showhrmn(sunset);
    Out.sunsetHour = polarNight ? SunNoEvent : s.PH;
    Out.sunsetMinute = polarNight ? SunNoEvent : s.PM;
    formatHourMinute(Out.dayLengthText, s.daylen);
    formatHourMinute(Out.noonText, noon);

    Out.dayNumber = d;
    Out.latitude = latitude;
    Out.longitude = longitude;
    Out.timeZone = timeZone;
    Out.azimuth = azimuth * degs;
    Out.altitude = altitude * degs;
}

QTime sunClockTime(int hour, int minute)
{
    QTime t;
    t.setHMS(hour, minute, 0, 0);
    return t;
}

QTime sunriseQTime(const SunResult &result)
{
    return sunClockTime(result.sunriseHour, result.sunriseMinute);
}

QTime sunsetQTime(const SunResult &result)
{
    return sunClockTime(result.sunsetHour, result.sunsetMinute);
}
