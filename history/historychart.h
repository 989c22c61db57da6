#pragma once

#include "common/units.h"

#include "chartdata.h"
#include "chartsnamespace.h"

#include <QFont>
#include <QPalette>
#include <QTimeZone>
#include <QString>

QT_CHARTS_BEGIN_NAMESPACE
class QChart;
QT_CHARTS_END_NAMESPACE
QT_CHARTS_USE_NAMESPACE

// How a chart is drawn: the desktop's palette and font, the time zone its
// time axis reads in, and an optional title (rich text).
struct ChartLook
{
    QPalette palette;
    QFont font;
    QTimeZone zone = QTimeZone::utc();
    QString title;
    // The units the values and axes are drawn in (the history holds °C, hPa, m/s, mm).
    Units units;
};

// The chart of data, new and owned by the caller: lines of each quantity cut
// at every gap (a dot where a value stands alone), rain as bars per hour or
// day with the stretches without records shaded, or the wind rose. Time runs
// along x in milliseconds since 1970 UTC, labelled in look.zone.
QChart *buildHistoryChart(const ChartData &data, const ChartLook &look);

// Shows the stretch visible of a time chart made by buildHistoryChart,
// with as many labelled ticks as its width holds. Nothing for the wind rose.
void setVisibleTimeRange(QChart *chart, const TimeRange &visible, const QTimeZone &zone);
// The stretch a time chart shows; empty for the wind rose.
TimeRange visibleTimeRange(const QChart *chart);

// The chart's title for a quantity set, a range and its figures (rich text),
// as --plot draws it: "Outdoor temperature" over "Last 24 hours · min … · max …".
QString chartTitle(const ChartData &data, const QString &rangeText, const QTimeZone &zone,
                   const Units &units = Units());
// One line of a series' figures: "min 3.2 °C (14 Jun 05:10) · max … · mean …".
QString statisticsLine(HistoryQuantity quantity, const RangeStatistics &stats, const QTimeZone &zone,
                       const Units &units = Units());
// A value with its unit, in the locale: "12.3 °C".
// A stored value (°C, hPa, m/s, mm) as every reading is written, in the units chosen.
QString formatValue(HistoryQuantity quantity, double value, const Units &units = Units());
QString formatRain(const RainTotal &total, const Units &units = Units());
