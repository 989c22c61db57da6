#include "zonecalendar.h"

namespace ZoneCalendar {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr qint64 DayLengthMs = 24 * 3600 * qint64(1000);

} // namespace

qint64 offsetMs(int timeZoneHours)
{
    return qint64(timeZoneHours) * 3600 * 1000;
}

qint64 dayStartMs(qint64 ms, int timeZoneHours)
{
    const qint64 local = ms + offsetMs(timeZoneHours);
    return floorDiv(local, DayLengthMs) * DayLengthMs - offsetMs(timeZoneHours);
}

QDateTime zoneTime(qint64 ms, int timeZoneHours)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, timeZoneHours * 3600);
}

qint64 startOfDateMs(const QDate &date, int timeZoneHours)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - offsetMs(timeZoneHours);
}

qint64 monthStartMs(qint64 ms, int timeZoneHours)
{
    const QDate date = zoneTime(ms, timeZoneHours).date();
    return startOfDateMs(QDate(date.year(), date.month(), 1), timeZoneHours);
}

qint64 addMonths(qint64 monthStart, int months, int timeZoneHours)
{
    const QDate date = zoneTime(monthStart, timeZoneHours).date();
    return startOfDateMs(QDate(date.year(), date.month(), 1).addMonths(months), timeZoneHours);
}

} // namespace ZoneCalendar
