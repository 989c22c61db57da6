#pragma once

#include "netserver/uploadrecord.h"

#include <QList>
#include <QPair>

// The rules an upload meets before it reaches the database: the form is
// decoded, the units converted, the station named and the values checked.
// Plain functions of their input and the time given, so they are easy to test.

using FormFields = QList<QPair<QByteArray, QByteArray>>;

// Decodes "a=1&b=x+y%21" as application/x-www-form-urlencoded ('+' is a space).
FormFields decodeForm(const QByteArray &text);
// The first value of a field; empty when the field is missing.
QByteArray formValue(const FormFields &fields, const char *name, bool *present = nullptr);

// How far ahead of the server's clock a reading may be dated.
inline constexpr qint64 maxFutureSeconds = 10 * 60;

// Names the stations use: 1 to 64 letters, digits, '.', '_' or '-'. An
// anonymous station's place ("48.15,17.11") holds a comma, so it never
// equals a name.
bool isValidStationName(const QString &name);

// The place an anonymous station is known by: its coordinates rounded to 0.01°.
QString anonymousPlace(double latitude, double longitude);

// "YYYY-MM-DD HH:MM:SS" in UTC, as seconds; empty when the text is not one.
std::optional<qint64> parseUtcTime(const QByteArray &text);

struct ParsedUpload
{
    UploadOutcome outcome = UploadOutcome::BadRequest;  // Stored when the record may go on
    UploadRecord record;
};

// The desktop program's form posted to /orvanta/add.php, with the optional
// "key" and "dateutc" after its own fields.
ParsedUpload parseAddForm(const FormFields &fields, const QString &accessCode, qint64 now);

// A Weather Underground upload (the query of updateweatherstation.php), its
// imperial units converted to metric.
ParsedUpload parseWeatherUnderground(const FormFields &fields, qint64 now);

// Stored, or the reason the values or their time are refused.
UploadOutcome checkReading(const UploadRecord &record, qint64 now);
