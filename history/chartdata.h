#pragma once

#include "historysource.h"
#include "historyquantity.h"
#include "raintotals.h"
#include "rangestatistics.h"
#include "seriessegments.h"
#include "windrose.h"

#include <QMetaType>
#include <QTimeZone>
#include <QVector>

// What a chart shows: lines of one or more quantities over time, rain as
// bars, or the wind rose of the range.
enum class ChartKind { Lines, RainBars, WindRose };

// The kind of chart a set of quantities is drawn as.
ChartKind chartKindFor(const QVector<HistoryQuantity> &quantities);

struct ChartRequest
{
    QVector<HistoryQuantity> quantities;   // one chart: {tout, tin}, {windspeed, windgust}, {rain}, ...
    TimeRange range;                // what the chart shows
    int columns = 800;              // pixel columns across the plot
    QTimeZone zone = QTimeZone::utc();   // days and months begin at this zone's midnight
    qint64 nowMs = 0;               // "today" and "this month" for the rain totals
    bool withRainTotals = true;     // also the rain of the last hour, today and this month
    // Dates someone chose may reach far beyond the history (0001-01-01 to
    // 9999-12-31): such a chart is cut to the oldest and the newest reading,
    // so that its work and its axis follow the data, not the dates.
    bool fitToData = false;
};

struct QuantitySeries
{
    HistoryQuantity quantity = HistoryQuantity::OutdoorTemperature;
    QVector<Bucket> buckets;
    SeriesSegments segments;
    RangeStatistics statistics;
};

// Everything a chart and the figures beside it need, gathered from a source in
// one go so that it can be done away from the GUI thread and handed over whole.
struct ChartData
{
    ChartRequest request;             // as carried out: with fitToData, its range cut to the data
    ChartKind kind = ChartKind::Lines;
    QString error;                    // the source could not be read; nothing else is filled in
    bool sourceHasReadings = false;   // false: an empty history ("No readings yet")
    TimeRange sourceSpan;             // oldest to newest reading

    QVector<QuantitySeries> series;   // Lines
    QVector<RainBin> rainBins;        // RainBars
    RainBinSize rainBinSize = RainBinSize::Hour;
    RainTotal rainInRange;
    WindRose rose;                    // WindRose

    RainTotals rainTotals;            // when asked for

    // True when the range holds something to draw.
    bool hasValues() const;
};

Q_DECLARE_METATYPE(ChartData)

ChartData loadChartData(const HistorySource &source, const ChartRequest &request);
