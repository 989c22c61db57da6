#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One reading as the server stores it, in metric units. A value the sender
// did not give (or gave in a form that is not a number) is empty and stored
// as NULL.
struct ReadingValues
{
    std::optional<double> temperature;  // °C
    std::optional<double> pressure;     // hPa
    std::optional<double> humidity;     // %
    std::optional<double> wind;         // m/s
    std::optional<double> gust;         // m/s
    std::optional<double> direction;    // degrees
    std::optional<double> dewpoint;     // °C
    std::optional<double> rain;         // mm in the last hour
    std::optional<double> dailyRain;    // mm since midnight
    std::optional<double> solar;        // W/m²
    std::optional<double> uv;           // index
};

// An upload that passed every check that needs no database: the station it
// names, the key it carried and its reading.
struct UploadRecord
{
    QString station;           // the name, or the place of an anonymous station
    bool anonymous = false;
    QByteArray key;            // as sent; empty when none was
    qint64 time = 0;           // the reading's own time, UTC seconds
    qint64 received = 0;       // arrival, UTC seconds
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitude;
    std::optional<int> timezone;
    ReadingValues values;
};

// How an upload ended; each maps to one HTTP status and one metrics label.
enum class UploadOutcome {
    Stored,
    Duplicate,       // that station's reading of that time is already there
    BadRequest,      // a required field missing or malformed
    AccessCode,      // wrong "ccc"
    WrongKey,        // the station has a key and it was not sent
    TooSoon,         // within the minimum interval of the last accepted upload
    Future,          // dated more than the allowed skew ahead of the server's clock
    Implausible,     // a value outside the limits no real reading crosses
    TooLarge,        // body over the limit
    DatabaseError,
};

int httpStatus(UploadOutcome outcome);
// The label used in logs and metrics: "stored", "too_soon", ...
const char *outcomeName(UploadOutcome outcome);
