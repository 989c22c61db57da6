/*
 * Loads what a history chart needs from a HistorySource. chartKindFor picks the chart kind from
 * the quantities. loadChartData reads the source's span and, when asked, fits the range to it. It
 * then fetches line series, rain bins or a wind rose, plus rain totals for the last hour, today
 * and this month when requested. Any failing source call returns a ChartData that holds only the
 * request, the kind and an error.
 */
#include "chartdata.h"

#include "zonecalendar.h"

#include <algorithm>

ChartKind chartKindFor(const QVector<HistoryQuantity> &quantities)
{
    // Rain is checked before direction, so a request holding both draws rain bars.
    if (quantities.contains(HistoryQuantity::Rain))
        return ChartKind::RainBars;
    if (quantities.contains(HistoryQuantity::Direction))
        return ChartKind::WindRose;
    return ChartKind::Lines;
}

bool ChartData::hasValues() const
{
    // Each kind has its own test: any valid series for lines, a known range total for rain bars,
    // and a positive count for the rose.
    switch (kind) {
    case ChartKind::Lines:
        for (const QuantitySeries &s : series) {
            if (s.statistics.valid)
                return true;
        }
        return false;
    case ChartKind::RainBars:
        return rainInRange.known;
    case ChartKind::WindRose:
        return rose.total > 0;
    }
    return false;
}

ChartData loadChartData(const HistorySource &source, const ChartRequest &request)
{
    ChartData data;
    data.request = request;
    data.kind = chartKindFor(request.quantities);
    auto fail = [&](const QString &error) {
        ChartData failed;
        failed.request = request;
        failed.kind = data.kind;
        // An empty error is replaced with a generic message, so a failed result never carries an
        // empty error.
        failed.error = error.isEmpty() ? QStringLiteral("the history could not be read") : error;
        return failed;
    };

    QString error;
    if (!source.span(&data.sourceSpan, &error))
        return fail(error);
    data.sourceHasReadings = !data.sourceSpan.isEmpty();
    // A source without readings is not an error; the result keeps its span and kind but has no
    // series, bins or rose.
    if (!data.sourceHasReadings)
        return data;
    // Only what overlaps the data is worth any work: the range is cut to it,
    // and a range that misses the data altogether shows its axis alone.
    bool overlapsData = true;
    if (request.fitToData) {
        TimeRange fitted{std::max(request.range.fromMs, data.sourceSpan.fromMs),
                         std::min(request.range.toMs, data.sourceSpan.toMs)};
        overlapsData = !fitted.isEmpty();
        if (overlapsData) {
            // A reading or two still get an hour around them, as far as the dates reach.
            if (fitted.length() < HourMs) {
                // For a 20-minute fit starting at 10:00 the centre is 10:10, so the range becomes
                // 9:40 to 10:40, clipped to the requested ends.
                const qint64 centre = fitted.fromMs + fitted.length() / 2;
                fitted = TimeRange{std::max(request.range.fromMs, centre - HourMs / 2),
                                   std::min(request.range.toMs, centre + HourMs / 2)};
            }
            data.request.range = fitted;
        }
    }
    // When fitToData finds no overlap, the requested range is used unchanged.
    const TimeRange range = data.request.range;

    const qint64 continuity = source.continuityMs();
    switch (data.kind) {
    case ChartKind::Lines:
        for (HistoryQuantity quantity : request.quantities) {
            QuantitySeries s;
            s.quantity = quantity;
            // At least one column is asked for, even when the request gives zero or fewer.
            if (!source.series(quantity, range, qMax(1, request.columns), &s.buckets, &error))
                return fail(error);
            s.segments = segmentsFromBuckets(s.buckets, continuity);
            s.statistics = statisticsOf(s.buckets);
            data.series.append(s);
        }
        break;
    case ChartKind::RainBars: {
        data.rainBinSize = rainBinSizeFor(range);
        // Without overlap, rainInRange stays unknown and hasValues reports false, though the bin
        // size is still set.
        if (!overlapsData)
            break;   // no bin for every day of a range without a record
        // Summed by the source per bar: what a chart holds does not grow
        // with its range.
        data.rainBins = rainBinFrames(range, data.rainBinSize, request.zone);
        QVector<TimeRange> periods = rainBinPeriods(data.rainBins);
        // The whole range is added as the last period, so one call returns both the bar totals and
        // the range total.
        periods.append(range);
        QVector<RainTotal> totals;
        // A wrong count also fails, which keeps the indexing below in bounds; fail supplies the
        // generic message if the error is empty.
        if (!source.rainInPeriods(periods, continuity, &totals, &error) || totals.size() != periods.size())
            return fail(error);
        for (int i = 0; i < data.rainBins.size(); ++i)
            data.rainBins[i].total = totals.at(i);
        data.rainInRange = totals.last();
        break;
    }
    case ChartKind::WindRose: {
        if (!source.windRose(range, &data.rose, &error))
            return fail(error);
        break;
    }
    }

    // These totals are fetched for every chart kind, even when the range misses the data.
    if (request.withRainTotals) {
        const qint64 now = request.nowMs;
        // Each total ends at nowMs and starts an hour back, at the start of the day, or at the
        // start of the month, in the request's zone.
        const QVector<TimeRange> periods{TimeRange{now - HourMs, now},
                                         TimeRange{ZoneCalendar::dayStartMs(now, request.zone), now},
                                         TimeRange{ZoneCalendar::monthStartMs(now, request.zone), now}};
        QVector<RainTotal> totals;
        if (!source.rainInPeriods(periods, continuity, &totals, &error) || totals.size() != periods.size())
            return fail(error);
        data.rainTotals.lastHour = totals.at(0);
        data.rainTotals.today = totals.at(1);
        data.rainTotals.thisMonth = totals.at(2);
    }
    return data;
}
