/*
 * Turns a ChartData into a Qt Charts chart, and writes the text shown with it. buildHistoryChart
 * builds a polar wind rose, or a QChart with rain bars or lines. It styles the chart through
 * ChartStyle, and for time charts lays labelled ticks on a category axis that is found again later
 * by object name. setVisibleTimeRange and visibleTimeRange reset and read the shown span on that
 * axis once the chart exists. Values are converted to look.units only when points and axes are
 * made, and formatValue, formatRain, statisticsLine and chartTitle produce the figures and the
 * title.
 */
#include "historychart.h"

#include "chartstyle.h"
#include "historylog.h"
#include "historyrange.h"

#include "common/shownnumbers.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

QT_CHARTS_USE_NAMESPACE

namespace {

// The object name lets timeAxisOf find the time axis again once the chart is built.
const char TimeAxisName[] = "timeAxis";
// Readings per pixel column from which a run is drawn as a band.
constexpr double DenseReadings = 3.0;
// Columns (or bars) in one area series: Qt Charts fills a long one many
// times slower than several short ones.
constexpr int AreaPiece = 40;
const char ValueAxisName[] = "valueAxis";

// Returns null for a chart without such an axis, such as the wind rose.
QCategoryAxis *timeAxisOf(const QChart *chart)
{
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        if (axis->objectName() == QLatin1String(TimeAxisName))
            return qobject_cast<QCategoryAxis *>(axis);
    }
    return nullptr;
}

// The series is added to the chart before its axes are attached, and both axes must already be in
// the chart.
void attach(QChart *chart, QAbstractSeries *series, QAbstractAxis *x, QAbstractAxis *y)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Only the legend markers are hidden; the series is still drawn.
void hideFromLegend(QChart *chart, QAbstractSeries *series)
{
    for (QLegendMarker *marker : chart->legend()->markers(series))
        marker->setVisible(false);
}

QValueAxis *valueAxis(QChart *chart, const ChartLook &look, const QString &title)
{
    auto *y = new QValueAxis;
    y->setObjectName(QLatin1String(ValueAxisName));
    ChartStyle::applyToAxis(y, look.palette, look.font);
    y->setTitleText(title);
    chart->addAxis(y, Qt::AlignLeft);
    return y;
}

QCategoryAxis *timeAxis(QChart *chart, const ChartLook &look)
{
    auto *x = new QCategoryAxis;
    x->setObjectName(QLatin1String(TimeAxisName));
    // Puts each label at its tick's value instead of centring it in the category.
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    ChartStyle::applyToAxis(x, look.palette, look.font);
    chart->addAxis(x, Qt::AlignBottom);
    return x;
}

// A value range with a little room above and below, never flat.
void fitValueAxis(QValueAxis *y, double low, double high, HistoryQuantity quantity, const Units &units)
{
    // Also catches NaN and the untouched +inf / -inf left when no series had valid statistics;
    // those fall back to 0 to 1.
    if (!(low <= high)) {
        low = 0.0;
        high = 1.0;
    }
    // At least 2 hPa of pressure (in the unit shown), or one of anything else.
    const double least = quantity == HistoryQuantity::Pressure ? UnitConversion::pressure(2.0, units.pressure) : 1.0;
    // 8% of the spread is added on each side: readings of 10.0 to 10.4 get spread 1, so the range
    // becomes 9.92 to 10.48 before rounding.
    const double spread = std::max(high - low, least);
    double from = low - spread * 0.08;
    double to = high + spread * 0.08;
    if (quantity == HistoryQuantity::OutdoorHumidity || quantity == HistoryQuantity::IndoorHumidity) {
        from = std::max(0.0, from);
        to = std::min(100.0, to);
    }
    if (quantity == HistoryQuantity::WindSpeed || quantity == HistoryQuantity::WindGust
        || quantity == HistoryQuantity::SolarRadiation || quantity == HistoryQuantity::UvIndex)
        from = std::max(0.0, from);
    y->setRange(from, to);
    // Rounding to nice ticks may widen the range, so callers read min() and max() back afterwards.
    y->applyNiceNumbers();
}

// The points' values in the units the chart is drawn in.
QVector<QPointF> inUnits(QVector<QPointF> points, HistoryQuantity quantity, const Units &units)
{
    const ShownKind kind = historyQuantityKind(quantity);
    // Points are taken by value, so the caller's vector is unchanged; humidity, direction and
    // default units pass through as they are.
    if (units.isDefault() || kind == ShownKind::Humidity || kind == ShownKind::Direction)
        return points;
    for (QPointF &point : points)
        point.setY(shownConverted(point.y(), kind, units));
    return points;
}

void buildLines(QChart *chart, const ChartData &data, const ChartLook &look)
{
    QString unit;
    double low = qInf();
    double high = -qInf();
    for (const QuantitySeries &s : data.series) {
        // The axis title becomes the unit of the last series.
        unit = historyQuantityUnit(s.quantity, look.units);
        if (s.statistics.valid) {
            const ShownKind kind = historyQuantityKind(s.quantity);
            low = std::min(low, shownConverted(s.statistics.min, kind, look.units));
            high = std::max(high, shownConverted(s.statistics.max, kind, look.units));
        }
    }
    QCategoryAxis *x = timeAxis(chart, look);
    QValueAxis *y = valueAxis(chart, look, unit);
    // Clamping and the least spread follow the first series' quantity.
    fitValueAxis(y, low, high, data.series.isEmpty() ? HistoryQuantity::OutdoorTemperature : data.series.first().quantity,
                 look.units);
    // Decimals follow the axis span: 5 or more gives none, under 5 one, and under 0.5 two. An axis
    // of 1012 to 1014 gets "%.1f".
    y->setLabelFormat(QStringLiteral("%.0f"));
    if (y->max() - y->min() < 5.0)
        y->setLabelFormat(QStringLiteral("%.1f"));
    if (y->max() - y->min() < 0.5)
        y->setLabelFormat(QStringLiteral("%.2f"));

    for (const QuantitySeries &s : data.series) {
        const QColor colour = ChartStyle::seriesColour(s.quantity, look.palette);
        QPen pen(colour, 2.0);
        // Round joins: a line of many short steps strokes clean with them.
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        QColor fill = colour;
        fill.setAlpha(ChartStyle::isDark(look.palette) ? 110 : 90);
        // Only a quantity's first drawn series keeps its legend entry, so each quantity is listed
        // once.
        bool named = false;
        for (int i = 0; i < s.segments.lines.size(); ++i) {
            auto *line = new QLineSeries;
            line->setName(historyQuantityTitle(s.quantity));
            // At DenseReadings or more readings per column, the extremes become a filled band and
            // the mean a thinner line.
            if (s.segments.density(i) >= DenseReadings) {
                // The band of extremes with the mean through it.
                const SeriesSegments::Band &band = s.segments.bands.at(i);
                // Qt Charts fills a long area many times slower than short
                // ones: pieces of AreaPiece columns, each sharing its last
                // column with the next.
                for (int from = 0; from + 1 < band.upper.size(); from += AreaPiece) {
                    auto *upper = new QLineSeries;
                    upper->replace(inUnits(band.upper.mid(from, AreaPiece + 1), s.quantity, look.units));
                    auto *lower = new QLineSeries;
                    lower->replace(inUnits(band.lower.mid(from, AreaPiece + 1), s.quantity, look.units));
                    auto *area = new QAreaSeries(upper, lower);
                    area->setBrush(fill);
                    area->setPen(Qt::NoPen);
                    attach(chart, area, x, y);
                    hideFromLegend(chart, area);
                }
                QPen meanPen = pen;
                meanPen.setWidthF(1.5);
                line->setPen(meanPen);
                line->replace(inUnits(band.mean, s.quantity, look.units));
            } else {
                line->setPen(pen);
                line->replace(inUnits(s.segments.lines.at(i), s.quantity, look.units));
            }
            attach(chart, line, x, y);
            if (named)
                hideFromLegend(chart, line);
            named = true;
        }
        // Dots are drawn for isolated points, and also when no line was drawn at all, so that the
        // quantity still gets a legend entry.
        if (!s.segments.isolated.isEmpty() || !named) {
            auto *dots = new QScatterSeries;
            dots->setName(historyQuantityTitle(s.quantity));
            dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            dots->setMarkerSize(5.0);
            dots->setColor(colour);
            dots->setBorderColor(colour);
            dots->replace(inUnits(s.segments.isolated, s.quantity, look.units));
            attach(chart, dots, x, y);
            if (named)
                hideFromLegend(chart, dots);
        }
    }
    // The legend is shown only when there are two or more quantities.
    chart->legend()->setVisible(data.series.size() > 1);
}

// One polygon outline of bars standing on zero: (start, 0) (start, v) (end, v) (end, 0) each.
QLineSeries *barOutline(const QVector<QPair<QPair<qint64, qint64>, double>> &bars, double inset)
{
    // Consecutive bars join along the zero line into one polygon. The inset moves both edges
    // inward, which leaves a gap between neighbouring bars.
    auto *outline = new QLineSeries;
    QVector<QPointF> points;
    points.reserve(bars.size() * 4);
    for (const auto &bar : bars) {
        const double start = double(bar.first.first) + inset;
        const double end = double(bar.first.second) - inset;
        points << QPointF(start, 0.0) << QPointF(start, bar.second) << QPointF(end, bar.second) << QPointF(end, 0.0);
    }
    outline->replace(points);
    return outline;
}

void buildRain(QChart *chart, const ChartData &data, const ChartLook &look)
{
    QCategoryAxis *x = timeAxis(chart, look);
    QValueAxis *y = valueAxis(chart, look, historyQuantityUnit(HistoryQuantity::Rain, look.units));
    const auto rain = [&look](const RainTotal &total) {
        return UnitConversion::rain(total.millimetres(), look.units.rain);
    };
    double top = 0.0;
    for (const RainBin &bin : data.rainBins)
        top = std::max(top, rain(bin.total));
    // An inch of rain is a lot: the axis starts at a tenth of one.
    const double least = look.units.rain == RainUnit::Inch ? 0.1 : 1.0;
    // 12% headroom above the tallest bin, and never less than 1 mm or 0.1 in.
    y->setRange(0.0, std::max(least, top * 1.12));
    y->applyNiceNumbers();
    y->setLabelFormat(y->max() >= 5.0 ? QStringLiteral("%.0f")
                      : y->max() >= 0.5 ? QStringLiteral("%.1f")
                                        : QStringLiteral("%.2f"));
    // Read after rounding, so the no-record spans fill the whole height of the axis.
    const double height = y->max();

    QVector<QPair<QPair<qint64, qint64>, double>> bars;
    QVector<QPair<QPair<qint64, qint64>, double>> unknown;
    for (const RainBin &bin : data.rainBins) {
        if (!bin.total.known) {
            // No-record bins that touch are merged into one span, so fewer polygons are drawn.
            if (!unknown.isEmpty() && unknown.last().first.second == bin.startMs)
                unknown.last().first.second = bin.endMs;
            else
                unknown.append({{bin.startMs, bin.endMs}, height});
        } else if (bin.total.counts > 0) {
            bars.append({{bin.startMs, bin.endMs}, rain(bin.total)});
        }
    }
    // Bars in pieces of a few, each an area of its own (see AreaPiece); the
    // first of each kind stands in the legend.
    auto addBars = [&](const QVector<QPair<QPair<qint64, qint64>, double>> &all, double inset, const QString &name,
                       const QString &objectName, const QBrush &brush, const QPen &pen) {
        // Ten bars per area (AreaPiece / 4).
        for (int from = 0; from < all.size(); from += AreaPiece / 4) {
            auto *area = new QAreaSeries(barOutline(all.mid(from, AreaPiece / 4), inset));
            area->setName(name);
            area->setObjectName(objectName);
            area->setBrush(brush);
            area->setPen(pen);
            attach(chart, area, x, y);
            if (from > 0)
                hideFromLegend(chart, area);
        }
    };
    addBars(unknown, 0.0, QCoreApplication::translate("History", "No record"), QStringLiteral("noRecord"),
            ChartStyle::noRecordColour(look.palette), Qt::NoPen);
    // The nominal bin width, with a month taken as 30 days; the bars are inset by 8% of it on each
    // side.
    const qint64 width = data.rainBinSize == RainBinSize::Hour ? HourMs
                         : data.rainBinSize == RainBinSize::Day ? DayMs
                                                                : 30 * DayMs;
    const QColor colour = ChartStyle::seriesColour(HistoryQuantity::Rain, look.palette);
    const QString name = data.rainBinSize == RainBinSize::Hour  ? QCoreApplication::translate("History", "Rain per hour")
                         : data.rainBinSize == RainBinSize::Day ? QCoreApplication::translate("History", "Rain per day")
                                                                : QCoreApplication::translate("History", "Rain per month");
    if (bars.isEmpty())
        bars.append({{data.request.range.fromMs, data.request.range.fromMs}, 0.0});   // the legend's entry
    addBars(bars, width * 0.08, name, QStringLiteral("rainBars"), colour, QPen(colour, 1.0));

    // The rain since the range's start, on an axis of its own at the right:
    // a step at the end of each bar once anything is known.
    const QVector<RainTotal> running = runningTotals(data.rainBins);
    // The total line and its axis are added only when the last running total is known.
    if (!running.isEmpty() && running.last().known) {
        auto *total = new QValueAxis;
        total->setObjectName(QStringLiteral("runningTotalAxis"));
        ChartStyle::applyToAxis(total, look.palette, look.font);
        total->setTitleText(look.units.rain == RainUnit::Inch ? QCoreApplication::translate("History", "Total (in)")
                                                              : QCoreApplication::translate("History", "Total (mm)"));
        total->setRange(0.0, std::max(least, rain(running.last()) * 1.12));
        total->applyNiceNumbers();
        total->setLabelFormat(total->max() >= 5.0 ? QStringLiteral("%.0f")
                              : total->max() >= 0.5 ? QStringLiteral("%.1f")
                                                    : QStringLiteral("%.2f"));
        chart->addAxis(total, Qt::AlignRight);
        auto *line = new QLineSeries;
        line->setName(QCoreApplication::translate("History", "Total"));
        line->setObjectName(QStringLiteral("runningTotal"));
        // A darker shade of the rain colour sets the line apart from the bars.
        QColor lineColour = ChartStyle::seriesColour(HistoryQuantity::Rain, look.palette).darker(150);
        line->setPen(QPen(lineColour, 2.0));
        QVector<QPointF> points;
        for (int i = 0; i < data.rainBins.size(); ++i) {
            // Points with an unknown running total are skipped, so the line goes straight past
            // them.
            if (!running.at(i).known)
                continue;
            points << QPointF(double(data.rainBins.at(i).endMs), rain(running.at(i)));
        }
        line->replace(points);
        attach(chart, line, x, total);
    }
    chart->legend()->setVisible(true);
}

QChart *buildRose(const ChartData &data, const ChartLook &look)
{
    auto *chart = new QPolarChart;
    ChartStyle::apply(chart, look.palette, look.font);
    auto *angle = new QCategoryAxis;
    angle->setObjectName(QStringLiteral("directionAxis"));
    angle->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    angle->setStartValue(0.0);
    const char *const points[] = {"NE", "E", "SE", "S", "SW", "W", "NW", "N"};
    // NE goes at 45 degrees and so on round to N at 360, the same direction as 0.
    for (int i = 0; i < 8; ++i)
        angle->append(shownCompassPoint(QString::fromLatin1(points[i])), 45.0 * (i + 1));
    angle->setRange(0.0, 360.0);
    ChartStyle::applyToAxis(angle, look.palette, look.font);
    chart->addAxis(angle, QPolarChart::PolarOrientationAngular);

    double top = 0.0;
    for (int sector = 0; sector < 16; ++sector)
        top = std::max(top, data.rose.percent(sector));
    auto *radius = new QValueAxis;
    radius->setObjectName(QStringLiteral("shareAxis"));
    // Share axis from 0 to at least 5%, with 10% headroom above the largest sector.
    radius->setRange(0.0, std::max(5.0, top * 1.1));
    radius->applyNiceNumbers();
    // The format's text after the number is written as it stands: one percent sign.
    radius->setLabelFormat(QStringLiteral("%.0f %"));
    ChartStyle::applyToAxis(radius, look.palette, look.font);
    chart->addAxis(radius, QPolarChart::PolarOrientationRadial);

    const QColor colour = ChartStyle::seriesColour(HistoryQuantity::Direction, look.palette);
    QColor fill = colour;
    fill.setAlpha(200);
    // A wedge from the centre: an area to the radial axis' start.
    auto wedge = [&](double from, double to, double share) {
        auto *outer = new QLineSeries;
        for (double a = from; a < to; a += 1.0)
            outer->append(a, share);
        outer->append(to, share);
        auto *area = new QAreaSeries(outer);
        area->setBrush(fill);
        area->setPen(QPen(colour, 1.0));
        chart->addSeries(area);
        area->attachAxis(angle);
        area->attachAxis(radius);
    };
    for (int sector = 0; sector < 16; ++sector) {
        const double share = data.rose.percent(sector);
        if (share <= 0.0)
            continue;
        // Sectors are 22.5 degrees apart and each wedge spans ±10 degrees around its centre, which
        // leaves a 2.5 degree gap. Sector 0 reaches down to -10, so it is split into 350-360 and
        // 0-10.
        const double centre = sector * 22.5;
        const double from = centre - 10.0;
        const double to = centre + 10.0;
        if (from < 0.0) {
            wedge(from + 360.0, 360.0, share);
            wedge(0.0, to, share);
        } else {
            wedge(from, to, share);
        }
    }
    chart->legend()->setVisible(false);
    return chart;
}

} // namespace

QChart *buildHistoryChart(const ChartData &data, const ChartLook &look)
{
    QChart *chart = nullptr;
    // The rose builds its own polar chart, which has no time axis. Only the line and rain charts
    // get time ticks.
    if (data.kind == ChartKind::WindRose) {
        chart = buildRose(data, look);
    } else {
        chart = new QChart;
        ChartStyle::apply(chart, look.palette, look.font);
        if (data.kind == ChartKind::RainBars)
            buildRain(chart, data, look);
        else
            buildLines(chart, data, look);
        // The ticks depend on the chart's size at this point; a later call to setVisibleTimeRange
        // lays them out again.
        setVisibleTimeRange(chart, data.request.range, look.zone);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    if (!look.title.isEmpty())
        chart->setTitle(look.title);
    chart->setMargins(QMargins(6, 6, 12, 6));
    return chart;
}

void setVisibleTimeRange(QChart *chart, const TimeRange &visible, const QTimeZone &zone)
{
    QCategoryAxis *x = timeAxisOf(chart);
    if (!x || visible.isEmpty())
        return;
    // The plot area is laid out later; the axis labels take about 100 pixels.
    const double width = std::max(200.0, chart->size().width() - 100.0);
    const int maxTicks = std::max(2, int(width / 95.0));
    const QVector<TimeTick> ticks = timeTicks(visible, zone, maxTicks);
    if (lcHistory().isDebugEnabled()) {
        QStringList marks;
        for (const TimeTick &tick : ticks)
            marks << tick.label + QLatin1Char('@') + QDateTime::fromMSecsSinceEpoch(tick.ms, zone).toString(Qt::ISODate);
        qCDebug(lcHistory).noquote() << "time axis in" << zone.id() << "marks" << marks.join(QStringLiteral(", "));
    }

    // Every old category is removed by its label before the new ticks go in.
    const QStringList labels = x->categoriesLabels();
    for (const QString &label : labels)
        x->remove(label);
    // One below fromMs, so that a tick falling exactly on fromMs still lies above the start and
    // can be appended.
    x->setStartValue(double(visible.fromMs) - 1.0);
    // Labels must be unique on this axis, and the same hour comes back every
    // day: invisible zero-width spaces tell them apart.
    for (int i = 0; i < ticks.size(); ++i)
        x->append(ticks.at(i).label + QString(i, QChar(0x200B)), double(ticks.at(i).ms));
    x->setRange(double(visible.fromMs), double(visible.toMs));
}

TimeRange visibleTimeRange(const QChart *chart)
{
    const QCategoryAxis *x = timeAxisOf(chart);
    if (!x)
        return TimeRange();
    // The axis bounds are doubles, rounded back to whole milliseconds; without a time axis an
    // empty TimeRange comes back.
    return TimeRange{qint64(std::llround(x->min())), qint64(std::llround(x->max()))};
}

QString formatValue(HistoryQuantity quantity, double value, const Units &units)
{
    // As the gauges, the panel and the tray write the same reading.
    return shownValue(value, historyQuantityKind(quantity), units);
}

QString formatRain(const RainTotal &total, const Units &units)
{
    // An unknown total is written as "--", not as zero.
    if (!total.known)
        return QStringLiteral("--");
    return shownValue(total.millimetres(), ShownKind::Rain, units);
}

QString statisticsLine(HistoryQuantity quantity, const RangeStatistics &stats, const QTimeZone &zone,
                       const Units &units)
{
    if (!stats.valid)
        return QCoreApplication::translate("History", "no readings");
    return QCoreApplication::translate("History", "min %1 (%2) · max %3 (%4) · mean %5")
        .arg(formatValue(quantity, stats.min, units), formatMoment(stats.minTimeMs, zone),
             formatValue(quantity, stats.max, units), formatMoment(stats.maxTimeMs, zone),
             formatValue(quantity, stats.mean, units));
}

QString chartTitle(const ChartData &data, const QString &rangeText, const QTimeZone &zone, const Units &units)
{
    QStringList names;
    for (HistoryQuantity quantity : data.request.quantities)
        names << historyQuantityTitle(quantity);
    QStringList lines;
    // The title is rich text: the quantity names in bold, escaped, then the range and any detail
    // in small normal weight, joined by <br>.
    lines << QStringLiteral("<b>%1</b>").arg(names.join(QStringLiteral(", ")).toHtmlEscaped());
    const QString small = QStringLiteral("<span style=\"font-weight:normal; font-size:small\">%1</span>");
    lines << small.arg(rangeText.toHtmlEscaped());
    QString detail;
    switch (data.kind) {
    case ChartKind::Lines:
        // Statistics are given only for a chart of exactly one line series.
        if (data.series.size() == 1)
            detail = statisticsLine(data.series.first().quantity, data.series.first().statistics, zone, units);
        break;
    case ChartKind::RainBars:
        detail = QCoreApplication::translate("History", "total %1").arg(formatRain(data.rainInRange, units));
        break;
    case ChartKind::WindRose:
        // A negative prevailing() means no sector leads, and then no detail line is written.
        if (data.rose.prevailing() >= 0)
            detail = QCoreApplication::translate("History", "mostly from %1").arg(shownCompassPoint(sectorName(data.rose.prevailing())));
        break;
    }
    if (!detail.isEmpty())
        lines << small.arg(detail.toHtmlEscaped());
    return lines.join(QStringLiteral("<br>"));
}
