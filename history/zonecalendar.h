#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

// Days and months as people live them: in a time zone with its summer time
// (the computer's in the program), so a day may be 23 or 25 hours long and
// a day's start is its first moment, midnight wherever midnight exists.
namespace ZoneCalendar {

// The moment as a date and time of the zone (for showing it).
QDateTime zoneTime(qint64 ms, const QTimeZone &zone);

// The first moment of date in the zone.
qint64 startOfDateMs(const QDate &date, const QTimeZone &zone);

// The start of the day or month a moment falls in.
qint64 dayStartMs(qint64 ms, const QTimeZone &zone);
qint64 monthStartMs(qint64 ms, const QTimeZone &zone);
// The start of the month `months` after the one monthStart lies in.
qint64 addMonths(qint64 monthStart, int months, const QTimeZone &zone);

// The zone's offset from UTC at a moment, in hours east (5.5 for India).
double offsetHours(const QDateTime &moment, const QTimeZone &zone);

} // namespace ZoneCalendar
