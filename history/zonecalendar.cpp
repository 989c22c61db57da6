#include "zonecalendar.h"

namespace ZoneCalendar {

QDateTime zoneTime(qint64 ms, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(ms, zone);
}

qint64 startOfDateMs(const QDate &date, const QTimeZone &zone)
{
    // Where a change of the clocks skips midnight, the day begins at the
    // first moment that exists.
    return date.startOfDay(zone).toMSecsSinceEpoch();
}

qint64 dayStartMs(qint64 ms, const QTimeZone &zone)
{
    return startOfDateMs(zoneTime(ms, zone).date(), zone);
}

qint64 monthStartMs(qint64 ms, const QTimeZone &zone)
{
    const QDate date = zoneTime(ms, zone).date();
    return startOfDateMs(QDate(date.year(), date.month(), 1), zone);
}

qint64 addMonths(qint64 monthStart, int months, const QTimeZone &zone)
{
    const QDate date = zoneTime(monthStart, zone).date();
    return startOfDateMs(QDate(date.year(), date.month(), 1).addMonths(months), zone);
}

double offsetHours(const QDateTime &moment, const QTimeZone &zone)
{
    return zone.offsetFromUtc(moment) / 3600.0;
}

} // namespace ZoneCalendar
