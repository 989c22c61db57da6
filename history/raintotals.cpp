#include "raintotals.h"

#include "zonecalendar.h"

#include <algorithm>

namespace {

// More than any rain ever measured could bring (some 40 mm a minute, about
// 134 counts of 0.3 mm), with room for a tip or two: a count that climbs
// faster came from somewhere else (another station's memory, bytes from
// before a reset) and is no rain.
bool plausible(const RainCount &before, const RainCount &after, int counts)
{
    const qint64 minutes = std::max<qint64>(1, (after.timeMs - before.timeMs + 59999) / 60000);
    return qint64(counts) <= 134 * minutes + 10;
}

bool booked(const RainStep &step, const TimeRange &period, qint64 slackMs)
{
    return step.toMs > period.fromMs && step.toMs <= period.toMs
           && (step.fromMs >= period.fromMs || step.toMs - step.fromMs <= slackMs);
}

} // namespace

QVector<RainStep> rainSteps(const QVector<RainCount> &counts)
{
    QVector<RainStep> steps;
    if (counts.size() < 2)
        return steps;
    steps.reserve(counts.size() - 1);
    for (int i = 1; i < counts.size(); ++i) {
        const RainCount &before = counts.at(i - 1);
        const RainCount &after = counts.at(i);
        // Across a loss the difference may be another station's count or
        // days of rain whose time is not known: no step, counted on after.
        if (after.breakBefore)
            continue;
        int difference = int(after.count) - int(before.count);
        if (difference < 0) {
            if (!(after.status & RainOverflowBit))
                continue;   // a reset
            difference += 65536;
        }
        if (!plausible(before, after, difference))
            continue;
        steps.append(RainStep{before.timeMs, after.timeMs, difference});
    }
    return steps;
}

RainTotal rainInPeriod(const QVector<RainStep> &steps, const TimeRange &period, qint64 slackMs)
{
    RainTotal total;
    for (const RainStep &step : steps) {
        if (booked(step, period, slackMs)) {
            total.known = true;
            total.counts += step.counts;
        }
    }
    return total;
}

RainTotals rainTotals(const QVector<RainCount> &counts, qint64 nowMs, const QTimeZone &zone, qint64 slackMs)
{
    const QVector<RainStep> steps = rainSteps(counts);
    RainTotals totals;
    totals.lastHour = rainInPeriod(steps, TimeRange{nowMs - HourMs, nowMs}, slackMs);
    totals.today = rainInPeriod(steps, TimeRange{ZoneCalendar::dayStartMs(nowMs, zone), nowMs}, slackMs);
    totals.thisMonth = rainInPeriod(steps, TimeRange{ZoneCalendar::monthStartMs(nowMs, zone), nowMs}, slackMs);
    return totals;
}

TimeRange rainTotalsSourceRange(qint64 nowMs, const QTimeZone &zone, qint64 slackMs)
{
    return TimeRange{ZoneCalendar::monthStartMs(nowMs, zone) - slackMs, nowMs + 1};
}

RainBinSize rainBinSizeFor(const TimeRange &range)
{
    if (range.length() <= 7 * DayMs + HourMs)
        return RainBinSize::Hour;
    return range.length() <= 92 * DayMs + HourMs ? RainBinSize::Day : RainBinSize::Month;
}

QVector<TimeRange> rainBinPeriods(const QVector<RainBin> &bins)
{
    QVector<TimeRange> periods;
    periods.reserve(bins.size());
    for (const RainBin &bin : bins)
        periods.append(TimeRange{bin.startMs, bin.endMs});
    return periods;
}

QVector<RainTotal> runningTotals(const QVector<RainBin> &bins)
{
    QVector<RainTotal> totals;
    RainTotal running;
    for (const RainBin &bin : bins) {
        if (bin.total.known) {
            running.known = true;
            running.counts += bin.total.counts;
        }
        totals.append(running);
    }
    return totals;
}

QVector<RainBin> rainBinFrames(const TimeRange &range, RainBinSize size, const QTimeZone &zone)
{
    QVector<RainBin> bins;
    if (range.isEmpty())
        return bins;
    if (size == RainBinSize::Month) {
        for (qint64 start = ZoneCalendar::monthStartMs(range.fromMs, zone); start < range.toMs;) {
            const qint64 end = ZoneCalendar::addMonths(start, 1, zone);
            bins.append(RainBin{start, end, RainTotal()});
            start = end;
        }
        return bins;
    }
    // Days from one midnight of the zone to the next; hours counted from the
    // day's start (a zone half an hour off UTC has its hours on the half hour).
    const QDate firstDay = ZoneCalendar::zoneTime(range.fromMs, zone).date();
    if (size == RainBinSize::Hour) {
        const qint64 origin = ZoneCalendar::startOfDateMs(firstDay, zone);
        for (qint64 start = origin + (range.fromMs - origin) / HourMs * HourMs; start < range.toMs; start += HourMs)
            bins.append(RainBin{start, start + HourMs, RainTotal()});
    } else {
        qint64 start = ZoneCalendar::startOfDateMs(firstDay, zone);
        for (QDate day = firstDay; start < range.toMs; day = day.addDays(1)) {
            const qint64 end = ZoneCalendar::startOfDateMs(day.addDays(1), zone);
            bins.append(RainBin{start, end, RainTotal()});
            start = end;
        }
    }
    return bins;
}

QVector<RainBin> rainBins(const QVector<RainStep> &steps, const TimeRange &range, RainBinSize size,
                          const QTimeZone &zone, qint64 slackMs)
{
    QVector<RainBin> bins = rainBinFrames(range, size, zone);
    for (const RainStep &step : steps) {
        // The bin the step ends in: (startMs, endMs].
        const auto after = std::lower_bound(bins.begin(), bins.end(), step.toMs,
                                            [](const RainBin &bin, qint64 ms) { return bin.endMs < ms; });
        if (after == bins.end() || step.toMs <= after->startMs)
            continue;
        RainBin &bin = *after;
        if (booked(step, TimeRange{bin.startMs, bin.endMs}, slackMs)) {
            bin.total.known = true;
            bin.total.counts += step.counts;
        }
    }
    return bins;
}
