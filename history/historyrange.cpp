#include "historyrange.h"

#include "zonecalendar.h"

#include <QCoreApplication>

#include <iterator>

namespace {

struct Step
{
    enum Unit { Fixed, Week, Month } unit;
    qint64 ms;      // Fixed: the step; others: a typical length, to count ticks
    int count;      // Month: months a step (a multiple of 12: whole years)
};

constexpr qint64 YearMs = 365 * DayMs;

// From a minute to five thousand years: whatever the range, some step keeps
// its ticks few.
const Step Steps[] = {
    {Step::Fixed, MinuteMs, 1},       {Step::Fixed, 2 * MinuteMs, 1},  {Step::Fixed, 5 * MinuteMs, 1},
    {Step::Fixed, 10 * MinuteMs, 1},  {Step::Fixed, 15 * MinuteMs, 1}, {Step::Fixed, 30 * MinuteMs, 1},
    {Step::Fixed, HourMs, 1},         {Step::Fixed, 2 * HourMs, 1},    {Step::Fixed, 3 * HourMs, 1},
    {Step::Fixed, 6 * HourMs, 1},     {Step::Fixed, 12 * HourMs, 1},   {Step::Fixed, DayMs, 1},
    {Step::Fixed, 2 * DayMs, 1},      {Step::Week, 7 * DayMs, 1},      {Step::Month, 30 * DayMs, 1},
    {Step::Month, 61 * DayMs, 2},     {Step::Month, 91 * DayMs, 3},    {Step::Month, 182 * DayMs, 6},
    {Step::Month, YearMs, 12},        {Step::Month, 2 * YearMs, 24},   {Step::Month, 5 * YearMs, 60},
    {Step::Month, 10 * YearMs, 120},  {Step::Month, 20 * YearMs, 240}, {Step::Month, 50 * YearMs, 600},
    {Step::Month, 100 * YearMs, 1200}, {Step::Month, 200 * YearMs, 2400}, {Step::Month, 500 * YearMs, 6000},
    {Step::Month, 1000 * YearMs, 12000}, {Step::Month, 2000 * YearMs, 24000}, {Step::Month, 5000 * YearMs, 60000},
};

qint64 ceilTo(qint64 value, qint64 origin, qint64 step)
{
    const qint64 offset = value - origin;
    const qint64 steps = offset >= 0 ? (offset + step - 1) / step : -((-offset) / step);
    return origin + steps * step;
}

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

TimeRange datesRange(const QDate &first, const QDate &last, int timeZoneHours)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return TimeRange();
    return TimeRange{ZoneCalendar::startOfDateMs(first, timeZoneHours),
                     ZoneCalendar::startOfDateMs(last.addDays(1), timeZoneHours)};
}

namespace {

// The ticks of one step inside range, at most limit + 1 of them: false when
// they are more than limit. Each loop starts at the range's first tick, so
// the work follows the number of ticks, never the length of the range.
bool ticksOfStep(const TimeRange &range, int timeZoneHours, const Step &step, int limit, const QLocale &locale,
                 QVector<TimeTick> *ticks)
{
    ticks->clear();
    auto add = [&](qint64 t, const QString &label) {
        ticks->append(TimeTick{t, label});
        return ticks->size() <= limit;
    };
    const qint64 dayOrigin = ZoneCalendar::dayStartMs(range.fromMs, timeZoneHours);
    switch (step.unit) {
    case Step::Fixed: {
        // Sub-day steps divide the day; two-day steps count whole days from 1970.
        const qint64 origin = step.ms <= DayMs ? dayOrigin : -ZoneCalendar::offsetMs(timeZoneHours);
        for (qint64 t = ceilTo(range.fromMs, origin, step.ms); t < range.toMs; t += step.ms) {
            const QDateTime local = ZoneCalendar::zoneTime(t, timeZoneHours);
            const bool midnight = local.time() == QTime(0, 0);
            if (!add(t, midnight ? dayLabel(local, locale) : locale.toString(local.time(), QStringLiteral("HH:mm"))))
                return false;
        }
        break;
    }
    case Step::Week: {
        // Weeks begin on Monday.
        const QDate firstDay = ZoneCalendar::zoneTime(dayOrigin, timeZoneHours).date();
        qint64 t = ZoneCalendar::startOfDateMs(firstDay.addDays((8 - firstDay.dayOfWeek()) % 7), timeZoneHours);
        if (t - 7 * DayMs >= range.fromMs)
            t -= 7 * DayMs;
        for (; t < range.toMs; t += 7 * DayMs) {
            if (!add(t, dayLabel(ZoneCalendar::zoneTime(t, timeZoneHours), locale)))
                return false;
        }
        break;
    }
    case Step::Month: {
        // The first month that begins inside the range...
        qint64 first = ZoneCalendar::monthStartMs(range.fromMs, timeZoneHours);
        if (first < range.fromMs)
            first = ZoneCalendar::addMonths(first, 1, timeZoneHours);
        const QDate date = ZoneCalendar::zoneTime(first, timeZoneHours).date();
        if (step.count < 12) {
            // ... then the first of those the step counts from January.
            const int skip = (step.count - (date.month() - 1) % step.count) % step.count;
            const QString format =
                QCoreApplication::translate("History", "MMM yyyy", "date format: a month on the time axis");
            for (qint64 t = ZoneCalendar::addMonths(first, skip, timeZoneHours); t < range.toMs;
                 t = ZoneCalendar::addMonths(t, step.count, timeZoneHours)) {
                if (!add(t, locale.toString(ZoneCalendar::zoneTime(t, timeZoneHours).date(), format)))
                    return false;
            }
            break;
        }
        // ... then the first New Year on a round year of the step.
        const int years = step.count / 12;
        int year = date.month() == 1 ? date.year() : date.year() + 1;
        year += (years - year % years) % years;
        if (year == 0)   // the calendar has no year 0
            year = years;
        for (qint64 t = ZoneCalendar::startOfDateMs(QDate(year, 1, 1), timeZoneHours); t < range.toMs;
             year += years, t = ZoneCalendar::startOfDateMs(QDate(year, 1, 1), timeZoneHours)) {
            if (!add(t, locale.toString(QDate(year, 1, 1), QStringLiteral("yyyy"))))
                return false;
        }
        break;
    }
    }
    return true;
}

} // namespace

QVector<TimeTick> timeTicks(const TimeRange &range, int timeZoneHours, int maxTicks, const QLocale &locale)
{
    QVector<TimeTick> ticks;
    if (range.isEmpty() || maxTicks < 1)
        return ticks;
    // The shortest step whose ticks fit; months and years vary in length,
    // so a step that looked as if it would fit may not, and the next is tried.
    const Step *const last = &Steps[std::size(Steps) - 1];
    for (const Step *step = Steps; step <= last; ++step) {
        if (range.length() / step->ms + 1 > maxTicks && step != last)
            continue;
        if (ticksOfStep(range, timeZoneHours, *step, maxTicks, locale, &ticks))
            return ticks;
    }
    // Not even the longest step fits so few: as many of its ticks as may be.
    ticks.resize(maxTicks);
    return ticks;
}

QString formatMoment(qint64 ms, int timeZoneHours, const QLocale &locale)
{
    return locale.toString(ZoneCalendar::zoneTime(ms, timeZoneHours),
                           QCoreApplication::translate("History", "d MMM yyyy HH:mm", "date format: a moment"));
}

QString formatRange(const TimeRange &range, int timeZoneHours, const QLocale &locale)
{
    return formatMoment(range.fromMs, timeZoneHours, locale) + QStringLiteral(" – ")
           + formatMoment(range.toMs - 1, timeZoneHours, locale);
}
