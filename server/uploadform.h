#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The readings one upload carries, in the units the panel passes them.
struct UploadReading
{
    double latitude = 0;
    double longitude = 0;
    float altitude = 0;
    float temperature = 0;
    float pressure = 0;
    float humidity = 0;
    float wind = 0;
    float direction = 0;
    int timezone = 0;
    QString username;
    // The station's key (empty: none is sent) and the reading's own time
    // (invalid: none is sent), both after the fields above.
    QString key;
    QDateTime time;
};

// The direct upload sends the coordinates with 8 decimals, the one through
// the proxy with 6 significant digits; the server accepts both.
enum class UploadRoute { Direct, Proxy };

// The path the form is posted to on the project's web server.
inline constexpr const char *uploadPath = "/orvanta/add.php";

// The application/x-www-form-urlencoded body of one upload: ccc, latitude,
// longitude, altitude, temperature, pressure, humidity, wind, direction,
// timezone and username in that order, then key (when there is one) and
// dateutc ("YYYY-MM-DD HH:MM:SS", the reading's time in UTC, when it has
// one), every value percent-encoded. The body holds the key: it is posted,
// never put in an address, and never logged.
QByteArray uploadFormBody(const UploadReading &reading, UploadRoute route, const QString &accessCode);

// The reading's time as dateutc carries it: "YYYY-MM-DD HH:MM:SS" in UTC.
QString uploadTimeText(const QDateTime &time);
