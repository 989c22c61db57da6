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

// Collects ticks up to a limit: add() is false once there are more than
// limit, and the loops stop there, so the work follows the number of
// ticks, never the length of the range.
class TickList
{
public:
    TickList(QVector<TimeTick> *ticks, int limit) : m_ticks(ticks), m_limit(limit) { m_ticks->clear(); }
    bool add(qint64 t, const QString &label)
    {
        m_ticks->append(TimeTick{t, label});
        return m_ticks->size() <= m_limit;
    }

private:
    QVector<TimeTick> *m_ticks;
    int m_limit;
};

// Marks every step of the clock's time within each day: the day's start
// (labelled with the date) and the round times after it. They are times of
// the clock, not of elapsed time, so a change to summer time does not shift
// the rest of the day's marks.
bool clockTicks(TickList &ticks, const TimeRange &range, const QTimeZone &zone, qint64 step, const QLocale &locale)
{
    using ZoneCalendar::startOfDateMs;
    using ZoneCalendar::zoneTime;
    const QDate lastDay = zoneTime(range.toMs - 1, zone).date();
    for (QDate day = zoneTime(range.fromMs, zone).date(); day <= lastDay; day = day.addDays(1)) {
        const qint64 dayStart = startOfDateMs(day, zone);
        if (dayStart >= range.fromMs && dayStart < range.toMs && !ticks.add(dayStart, dayLabel(zoneTime(dayStart, zone), locale)))
            return false;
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
            if (!ticks.add(ms, locale.toString(wall, QStringLiteral("HH:mm"))))
                return false;
        }
    }
    return true;
}

// The ticks of one step inside range, at most limit of them: false when
// there would be more.
bool ticksOf(const Step &step, const TimeRange &range, const QTimeZone &zone, int limit, const QLocale &locale,
             QVector<TimeTick> *out)
{
    using ZoneCalendar::startOfDateMs;
    using ZoneCalendar::zoneTime;
    TickList ticks(out, limit);
    const QDate firstDay = zoneTime(range.fromMs, zone).date();
    const QDate lastDay = zoneTime(range.toMs - 1, zone).date();
    switch (step.unit) {
    case Step::Fixed:
        if (step.ms < DayMs)
            return clockTicks(ticks, range, zone, step.ms, locale);
        // Days, or every other day counted from 1 January 1970 (an even
        // Julian day), so the marks stay put while the range moves.
        for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
            if (step.ms > DayMs && day.toJulianDay() % 2 != 0)
                continue;
            const qint64 t = startOfDateMs(day, zone);
            if (t >= range.fromMs && t < range.toMs && !ticks.add(t, dayLabel(zoneTime(t, zone), locale)))
                return false;
        }
        return true;
    case Step::Week:
        // Weeks begin on Monday.
        for (QDate day = firstDay.addDays((8 - firstDay.dayOfWeek()) % 7); day <= lastDay; day = day.addDays(7)) {
            const qint64 t = startOfDateMs(day, zone);
            if (t >= range.fromMs && t < range.toMs && !ticks.add(t, dayLabel(zoneTime(t, zone), locale)))
                return false;
        }
        return true;
    case Step::Month: {
        // The first month that begins inside the range...
        QDate month(firstDay.year(), firstDay.month(), 1);
        if (startOfDateMs(month, zone) < range.fromMs)
            month = month.addMonths(1);
        if (step.count < 12) {
            // ... then the first of those the step counts from January.
            month = month.addMonths((step.count - (month.month() - 1) % step.count) % step.count);
            const QString format =
                QCoreApplication::translate("History", "MMM yyyy", "date format: a month on the time axis");
            for (; month <= lastDay; month = month.addMonths(step.count)) {
                const qint64 t = startOfDateMs(month, zone);
                if (t >= range.fromMs && t < range.toMs && !ticks.add(t, locale.toString(month, format)))
                    return false;
            }
            return true;
        }
        // ... then the first New Year on a round year of the step.
        const int years = step.count / 12;
        int year = month.month() == 1 ? month.year() : month.year() + 1;
        year += (years - year % years) % years;
        if (year == 0)   // the calendar has no year 0
            year = years;
        for (QDate newYear(year, 1, 1); newYear.isValid() && newYear <= lastDay; newYear = newYear.addYears(years)) {
            const qint64 t = startOfDateMs(newYear, zone);
            if (t >= range.fromMs && t < range.toMs && !ticks.add(t, locale.toString(newYear, QStringLiteral("yyyy"))))
                return false;
        }
        return true;
    }
    }
    return true;
}

} // namespace

QVector<TimeTick> timeTicks(const TimeRange &range, const QTimeZone &zone, int maxTicks, const QLocale &locale)
{
    QVector<TimeTick> ticks;
    if (range.isEmpty() || maxTicks < 1)
        return ticks;
    // The shortest step whose ticks fit; days, months and years vary in
    // length, so a step that looked as if it would fit may not, and the
    // next is tried.
    const Step *const last = &Steps[std::size(Steps) - 1];
    for (const Step *step = Steps; step <= last; ++step) {
        if (range.length() / step->ms + 1 > maxTicks && step != last)
            continue;
        if (ticksOf(*step, range, zone, maxTicks, locale, &ticks))
            return ticks;
    }
    // Not even the longest step fits so few: as many of its ticks as may be.
    ticks.resize(maxTicks);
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
