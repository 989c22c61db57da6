#include "chartdata.h"

ChartKind chartKindFor(const QVector<HistoryQuantity> &quantities)
{
    if (quantities.contains(HistoryQuantity::Rain))
        return ChartKind::RainBars;
    if (quantities.contains(HistoryQuantity::Direction))
        return ChartKind::WindRose;
    return ChartKind::Lines;
}

bool ChartData::hasValues() const
{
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
        failed.error = error.isEmpty() ? QStringLiteral("the history could not be read") : error;
        return failed;
    };

    QString error;
    if (!source.span(&data.sourceSpan, &error))
        return fail(error);
    data.sourceHasReadings = !data.sourceSpan.isEmpty();
    if (!data.sourceHasReadings)
        return data;

    const qint64 continuity = source.continuityMs();
    switch (data.kind) {
    case ChartKind::Lines:
        for (HistoryQuantity quantity : request.quantities) {
            QuantitySeries s;
            s.quantity = quantity;
            if (!source.series(quantity, request.range, qMax(1, request.columns), &s.buckets, &error))
                return fail(error);
            s.segments = segmentsFromBuckets(s.buckets, continuity);
            s.statistics = statisticsOf(s.buckets);
            data.series.append(s);
        }
        break;
    case ChartKind::RainBars: {
        // The record before the range's start gives its first interval.
        QVector<RainCount> counts;
        const TimeRange asked{request.range.fromMs - continuity, request.range.toMs};
        if (!source.rainCounts(asked, &counts, &error))
            return fail(error);
        const QVector<RainStep> steps = rainSteps(counts);
        data.rainBinSize = rainBinSizeFor(request.range);
        data.rainBins = rainBins(steps, request.range, data.rainBinSize, request.zone, continuity);
        data.rainInRange = rainInPeriod(steps, request.range, continuity);
        break;
    }
    case ChartKind::WindRose: {
        QVector<WindDirectionSample> directions;
        if (!source.windDirections(request.range, &directions, &error))
            return fail(error);
        data.rose = windRoseOf(directions);
        break;
    }
    }

    if (request.withRainTotals) {
        QVector<RainCount> counts;
        if (!source.rainCounts(rainTotalsSourceRange(request.nowMs, request.zone, continuity), &counts, &error))
            return fail(error);
        data.rainTotals = rainTotals(counts, request.nowMs, request.zone, continuity);
    }
    return data;
}
