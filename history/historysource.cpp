/*
 * Default bodies for the HistorySource queries that a concrete source may leave alone, each built
 * on a pure virtual query the source must supply: hasReadings asks span, rainInPeriods asks
 * rainCounts once and books the steps with rainSteps and rainInPeriod, and windRose asks
 * windDirections and counts them with windRoseOf. The ones that return bool pass on false, and the
 * error, from the query beneath them.
 */
#include "historysource.h"

#include "raintotals.h"
#include "windrose.h"

#include <algorithm>

HistorySource::~HistorySource() = default;

bool HistorySource::hasReadings(bool *any, QString *error) const
{
    TimeRange covered;
    if (!span(&covered, error))
        return false;
    *any = !covered.isEmpty();
    return true;
}

qint64 HistorySource::continuityMs() const
{
    return DefaultContinuityMs;
}

bool HistorySource::rainInPeriods(const QVector<TimeRange> &periods, qint64 slackMs, QVector<RainTotal> *totals,
                                  QString *error) const
{
    // Cleared first, so an empty period list or a failed read leaves no totals behind.
    totals->clear();
    if (periods.isEmpty())
        return true;
    qint64 from = periods.first().fromMs;
    qint64 to = periods.first().toMs;
    for (const TimeRange &p : periods) {
        from = std::min(from, p.fromMs);
        to = std::max(to, p.toMs);
    }
    // The record before the first period gives its first step; one at the
    // last period's end still closes it.
    QVector<RainCount> counts;
    // One read covers every period, widened by the slack before and one ms after, as the range is
    // half open: periods (100, 200] and (300, 400] with slack 10 read [90, 401), so the record at
    // 400 is included.
    if (!rainCounts(TimeRange{from - slackMs, to + 1}, &counts, error))
        return false;
    const QVector<RainStep> steps = rainSteps(counts);
    for (const TimeRange &p : periods)
        totals->append(rainInPeriod(steps, p, slackMs));
    return true;
}

bool HistorySource::windRose(const TimeRange &range, WindRose *rose, QString *error) const
{
    QVector<WindDirectionSample> directions;
    if (!windDirections(range, &directions, error))
        return false;
    *rose = windRoseOf(directions);
    return true;
}
