#include "historyrange.h"

#include "zonecalendar.h"

#include <QCoreApplication>

#include <iterator>

namespace {

struct Step
{
    enum Unit { Fixed, Week, Month, Year } unit;
    qint64 ms;      // Fixed: the step; others: a typical length, to count ticks
    int count;      // Month: months a step
};

const Step Steps[] = {
    {Step::Fixed, MinuteMs, 1},       {Step::Fixed, 2 * MinuteMs, 1},  {Step::Fixed, 5 * MinuteMs, 1},
    {Step::Fixed, 10 * MinuteMs, 1},  {Step::Fixed, 15 * MinuteMs, 1}, {Step::Fixed, 30 * MinuteMs, 1},
    {Step::Fixed, HourMs, 1},         {Step::Fixed, 2 * HourMs, 1},    {Step::Fixed, 3 * HourMs, 1},
    {Step::Fixed, 6 * HourMs, 1},     {Step::Fixed, 12 * HourMs, 1},   {Step::Fixed, DayMs, 1},
    {Step::Fixed, 2 * DayMs, 1},      {Step::Week, 7 * DayMs, 1},      {Step::Month, 30 * DayMs, 1},
    {Step::Month, 61 * DayMs, 2},     {Step::Month, 91 * DayMs, 3},    {Step::Month, 182 * DayMs, 6},
    {Step::Year, 365 * DayMs, 12},
};

// Date formats are translated with the texts: each language writes its dates its own way.
QString dayLabel(const QDateTime &t, const QLocale &locale)
{
    return locale.toString(t.date(), QCoreApplication::translate("History", "d MMM", "date format: a day on the time axis"));
}

} // namespace

QString rangeName(RangeKind kind)
{
    switch (kind) {
    case RangeKind::Day:
        return QStringLiteral("24h");
    case RangeKind::Week:
        return QStringLiteral("7d");
    case RangeKind::Month:
        return QStringLiteral("30d");
    case RangeKind::Year:
        return QStringLiteral("1y");
    case RangeKind::Dates:
        break;
    }
    return QString();
}

std::optional<RangeKind> rangeKindFromName(const QString &name)
{
    for (RangeKind kind : {RangeKind::Day, RangeKind::Week, RangeKind::Month, RangeKind::Year}) {
        if (name == rangeName(kind))
            return kind;
    }
    return std::nullopt;
}

QString rangeTitle(RangeKind kind)
{
    switch (kind) {
    case RangeKind::Day:
        return QCoreApplication::translate("History", "Last 24 hours");
    case RangeKind::Week:
        return QCoreApplication::translate("History", "Last 7 days");
    case RangeKind::Month:
        return QCoreApplication::translate("History", "Last 30 days");
    case RangeKind::Year:
        return QCoreApplication::translate("History", "Last year");
    case RangeKind::Dates:
        return QCoreApplication::translate("History", "Dates");
    }
    return QString();
}

TimeRange lastRange(RangeKind kind, qint64 nowMs)
{
    qint64 length = DayMs;
    switch (kind) {
    case RangeKind::Day:
    case RangeKind::Dates:
        break;
    case RangeKind::Week:
        length = 7 * DayMs;
        break;
    case RangeKind::Month:
        length = 30 * DayMs;
        break;
    case RangeKind::Year:
        length = 365 * DayMs;
        break;
    }
    return TimeRange{nowMs - length, nowMs + 1};
}

TimeRange datesRange(const QDate &first, const QDate &last, const QTimeZone &zone)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return TimeRange();
    return TimeRange{ZoneCalendar::startOfDateMs(first, zone), ZoneCalendar::startOfDateMs(last.addDays(1), zone)};
}

namespace {

// Marks every step of the clock's time within each day: the day's start
// (labelled with the date) and the round times after it. They are times of
// the clock, not of elapsed time, so a change to summer time does not shift
// the rest of the day's marks.
void clockTicks(QVector<TimeTick> *ticks, const TimeRange &range, const QTimeZone &zone, qint64 step,
                const QLocale &locale)
{
    using ZoneCalendar::startOfDateMs;
    using ZoneCalendar::zoneTime;
    const QDate lastDay = zoneTime(range.toMs - 1, zone).date();
    for (QDate day = zoneTime(range.fromMs, zone).date(); day <= lastDay; day = day.addDays(1)) {
        const qint64 dayStart = startOfDateMs(day, zone);
        if (dayStart >= range.fromMs && dayStart < range.toMs)
            ticks->append(TimeTick{dayStart, dayLabel(zoneTime(dayStart, zone), locale)});
        // A clock change moves a time by at most a few hours from where
        // elapsed time would put it: start a little before the range.
        const qint64 skip = (range.fromMs - dayStart) - 3 * HourMs;
        for (qint64 wallMs = skip > 0 ? skip / step * step : 0; wallMs < DayMs; wallMs += step) {
            if (wallMs == 0)
                continue;
            const QTime wall = QTime::fromMSecsSinceStartOfDay(int(wallMs));
            const qint64 ms = QDateTime(day, wall, zone).toMSecsSinceEpoch();
            if (ms >= range.toMs)
                break;
            // A time a change to summer time skips has no mark.
            if (ms < range.fromMs || ms <= dayStart || zoneTime(ms, zone).time() != wall)
                continue;
            ticks->append(TimeTick{ms, locale.toString(wall, QStringLiteral("HH:mm"))});
        }
    }
}

QVector<TimeTick> ticksOf(const Step &step, const TimeRange &range, const QTimeZone &zone, const QLocale &locale)
{
    using ZoneCalendar::startOfDateMs;
    using ZoneCalendar::zoneTime;
    QVector<TimeTick> ticks;
    const QDate firstDay = zoneTime(range.fromMs, zone).date();
    const QDate lastDay = zoneTime(range.toMs - 1, zone).date();
    switch (step.unit) {
    case Step::Fixed:
        if (step.ms < DayMs) {
            clockTicks(&ticks, range, zone, step.ms, locale);
            break;
        }
        // Days, or every other day counted from 1 January 1970 (an even
        // Julian day), so the marks stay put while the range moves.
        for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
            if (step.ms > DayMs && day.toJulianDay() % 2 != 0)
                continue;
            const qint64 t = startOfDateMs(day, zone);
            if (t >= range.fromMs && t < range.toMs)
                ticks.append(TimeTick{t, dayLabel(zoneTime(t, zone), locale)});
        }
        break;
    case Step::Week:
        // Weeks begin on Monday.
        for (QDate day = firstDay.addDays((8 - firstDay.dayOfWeek()) % 7); day <= lastDay; day = day.addDays(7)) {
            const qint64 t = startOfDateMs(day, zone);
            if (t >= range.fromMs && t < range.toMs)
                ticks.append(TimeTick{t, dayLabel(zoneTime(t, zone), locale)});
        }
        break;
    case Step::Month:
    case Step::Year: {
        const QString format = step.unit == Step::Year
                                   ? QStringLiteral("yyyy")
                                   : QCoreApplication::translate("History", "MMM yyyy", "date format: a month on the time axis");
        for (QDate month(firstDay.year(), firstDay.month(), 1); month <= lastDay; month = month.addMonths(1)) {
            const qint64 t = startOfDateMs(month, zone);
            if (t < range.fromMs || t >= range.toMs || (month.month() - 1) % step.count != 0)
                continue;
            ticks.append(TimeTick{t, locale.toString(month, format)});
        }
        break;
    }
    }
    return ticks;
}

} // namespace

QVector<TimeTick> timeTicks(const TimeRange &range, const QTimeZone &zone, int maxTicks, const QLocale &locale)
{
    if (range.isEmpty() || maxTicks < 1)
        return QVector<TimeTick>();
    // The first step whose typical length keeps to maxTicks; a day with an
    // extra hour may still hold one mark more, and then the next step serves.
    const Step *const last = &Steps[std::size(Steps) - 1];
    const Step *step = last;
    for (const Step &candidate : Steps) {
        if (range.length() / candidate.ms + 1 <= maxTicks) {
            step = &candidate;
            break;
        }
    }
    QVector<TimeTick> ticks = ticksOf(*step, range, zone, locale);
    while (ticks.size() > maxTicks && step != last)
        ticks = ticksOf(*++step, range, zone, locale);
    return ticks;
}

QString formatMoment(qint64 ms, const QTimeZone &zone, const QLocale &locale)
{
    return locale.toString(ZoneCalendar::zoneTime(ms, zone),
                           QCoreApplication::translate("History", "d MMM yyyy HH:mm", "date format: a moment"));
}

QString formatRange(const TimeRange &range, const QTimeZone &zone, const QLocale &locale)
{
    return formatMoment(range.fromMs, zone, locale) + QStringLiteral(" – ") + formatMoment(range.toMs - 1, zone, locale);
}
