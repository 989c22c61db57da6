#pragma once

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

// Days and months in the configured time zone: a fixed offset of whole hours
// east of UTC (the settings' timeZone), so every day is 24 hours long.
namespace ZoneCalendar {

qint64 offsetMs(int timeZoneHours);

// The start of the day or month a moment falls in.
qint64 dayStartMs(qint64 ms, int timeZoneHours);
qint64 monthStartMs(qint64 ms, int timeZoneHours);
// The start of the month `months` after the one that starts at monthStart.
qint64 addMonths(qint64 monthStart, int months, int timeZoneHours);

// Midnight at the start of date in the zone.
qint64 startOfDateMs(const QDate &date, int timeZoneHours);

// The moment as a date and time of the zone (for showing it).
QDateTime zoneTime(qint64 ms, int timeZoneHours);

} // namespace ZoneCalendar
