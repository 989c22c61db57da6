/*
 * Draws history charts into images without a window and runs the command-line plotting modes.
 * renderPlot turns plot options into a chart request, loads it through loadChartData and hands the
 * data with a ChartLook to renderChartImage, which paints either a message or a chart scene.
 * runPlot writes that one image as a PNG. runPlotAll loops over fixed ranges and quantity sets,
 * writes a PNG for each pair, then an HTML index of them. Both return 0 on success, or 2 with a
 * one-line message at the first failure.
 */
#include "plotrenderer.h"

#include "chartsnamespace.h"
#include "historyrange.h"
#include "zonecalendar.h"

#include "common/safefile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QPainter>
#include <QtCharts/QChart>

#include <memory>

QT_CHARTS_USE_NAMESPACE

namespace {

void drawMessage(QPainter *painter, const QRectF &area, const QString &text, const ChartLook &look)
{
    QFont font = look.font;
    // The message is 1.6 times the look's point size; a font set in pixels reports -1 points, so
    // 10 is taken as the base, giving 16.
    font.setPointSizeF((font.pointSizeF() > 0 ? font.pointSizeF() : 10.0) * 1.6);
    painter->setFont(font);
    painter->setPen(look.palette.color(QPalette::Text));
    painter->drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace

QImage renderChartImage(const ChartData &data, const ChartLook &look, const QSize &size, qreal devicePixelRatio,
                        QRectF *plotArea)
{
    if (plotArea)
        *plotArea = QRectF();
    // The buffer is size times the ratio in device pixels while painting stays in
    // device-independent units; 800x400 at ratio 2 gives a 1600x800 image drawn as 800x400.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(look.palette.color(QPalette::Base));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));

    // A read error wins over an empty source; both return before any chart is built, leaving
    // plotArea empty.
    if (!data.error.isEmpty()) {
        drawMessage(&painter, area, QCoreApplication::translate("History", "The history cannot be read: %1").arg(data.error), look);
        return image;
    }
    if (!data.sourceHasReadings) {
        drawMessage(&painter, area, QCoreApplication::translate("History", "No readings yet"), look);
        return image;
    }

    QGraphicsScene scene;
    QChart *chart = buildHistoryChart(data, look);
    scene.addItem(chart);   // the scene owns it now
    chart->setGeometry(area);
    // The ticks depend on the chart's width. The chart lays itself out from
    // posted events, which a window's event loop would deliver.
    setVisibleTimeRange(chart, data.request.range, look.zone);
    QCoreApplication::sendPostedEvents();
    scene.render(&painter, area, area);
    if (plotArea)
        *plotArea = chart->plotArea();
    // A chart with no values in range is still drawn with its axes, and the message is centred in
    // the plot area instead of the whole image.
    if (!data.hasValues())
        drawMessage(&painter, chart->plotArea(), QCoreApplication::translate("History", "No readings in this range"), look);
    return image;
}

TimeRange plotRange(const PlotOptions &options, qint64 nowMs, const QTimeZone &zone)
{
    // Dates become whole days of the zone; every other kind counts back from nowMs, so the zone
    // matters only for Dates.
    if (options.range == RangeKind::Dates)
        return datesRange(options.from, options.to, zone);
    return lastRange(options.range, nowMs);
}

QImage renderPlot(const HistorySource &source, const PlotOptions &options, qint64 nowMs, const QTimeZone &zone,
                  const QPalette &palette, const QFont &font, QString *error)
{
    ChartRequest request;
    request.quantities = {options.quantity};
    request.range = plotRange(options, nowMs, zone);
    request.columns = options.size.width();
    request.zone = zone;
    request.nowMs = nowMs;
    request.withRainTotals = false;
    // Two dates may reach far beyond the history; the last 24 hours ... year never do.
    request.fitToData = options.range == RangeKind::Dates;
    const ChartData data = loadChartData(source, request);
    if (!data.error.isEmpty()) {
        *error = data.error;
        return QImage();
    }
    ChartLook look;
    look.palette = palette;
    look.font = font;
    look.zone = zone;
    look.units = options.units;
    // The title uses the range the loaded data reports; for the last-N kinds the kind's title is
    // prefixed with ": " between them.
    QString rangeText = formatRange(data.request.range, zone);
    if (options.range != RangeKind::Dates)
        rangeText = rangeTitle(options.range) + QStringLiteral(": ") + rangeText;
    look.title = chartTitle(data, rangeText, zone, options.units);
    return renderChartImage(data, look, options.size);
}

int runPlot(const PlotOptions &options, const HistorySource *source, const QString &sourceError, qint64 nowMs,
            const QTimeZone &zone, QString *message)
{
    // A null source means no history could be opened; the caller's reason is passed on and 2
    // returned without drawing.
    if (!source) {
        *message = QStringLiteral("orvanta: the history cannot be read: %1").arg(sourceError);
        return 2;
    }
    QString error;
    const QImage image = renderPlot(*source, options, nowMs, zone, QApplication::palette(),
                                    QApplication::font(), &error);
    // renderPlot signals a read error with a null image, with error holding the reason.
    if (image.isNull()) {
        *message = QStringLiteral("orvanta: the history cannot be read: %1").arg(error);
        return 2;
    }
    if (!SafeFile::writeImage(options.outputPath, image, "png", -1, &error)) {
        *message = QStringLiteral("orvanta: %1 not written: %2").arg(options.outputPath, error);
        return 2;
    }
    return 0;
}

int runPlotAll(const HistorySource &source, const QString &dir, qint64 nowMs, const QTimeZone &zone, QString *message,
               const Units &units)
{
    // mkpath also succeeds when the folder already exists, so a second run into the same folder
    // goes ahead.
    if (!QDir().mkpath(dir)) {
        *message = QStringLiteral("orvanta: cannot make the folder %1").arg(dir);
        return 2;
    }
    const struct
    {
        const char *file;
        QVector<HistoryQuantity> quantities;
    } charts[] = {
        {"temperature", {HistoryQuantity::OutdoorTemperature, HistoryQuantity::DewPoint}},
        {"humidity", {HistoryQuantity::OutdoorHumidity}},
        {"pressure", {HistoryQuantity::Pressure}},
        {"wind", {HistoryQuantity::WindSpeed, HistoryQuantity::WindGust}},
        {"rain", {HistoryQuantity::Rain}},
    };
    const struct
    {
        const char *file;
        RangeKind range;
    } ranges[] = {{"day", RangeKind::Day}, {"week", RangeKind::Week}, {"month", RangeKind::Month},
                  {"year", RangeKind::Year}};
    // Every chart is 800x400; the width is also each request's column count, and the img tags
    // carry the same size.
    const QSize size(800, 400);
    ChartLook look;
    look.palette = QApplication::palette();
    look.font = QApplication::font();
    look.zone = zone;
    look.units = units;
    QString rows;
    // Ranges are the outer loop, so the page has one heading per range with its five charts under
    // it: 4 ranges by 5 charts gives 20 PNG files.
    for (const auto &range : ranges) {
        rows += QStringLiteral("<h2>%1</h2>\n").arg(rangeTitle(range.range).toHtmlEscaped());
        for (const auto &chart : charts) {
            ChartRequest request;
            request.quantities = chart.quantities;
            request.range = lastRange(range.range, nowMs);
            request.columns = size.width();
            request.zone = zone;
            request.nowMs = nowMs;
            request.withRainTotals = false;
            const ChartData data = loadChartData(source, request);
            // Any read error stops the whole run; files already written stay in the folder.
            if (!data.error.isEmpty()) {
                *message = QStringLiteral("orvanta: the history cannot be read: %1").arg(data.error);
                return 2;
            }
            look.title = chartTitle(data, rangeTitle(range.range) + QStringLiteral(": ")
                                              + formatRange(data.request.range, zone), zone, units);
            // Names join the chart and range stems, e.g. wind-week.png; the img src uses this bare
            // name, so the page finds the images relative to its own folder.
            const QString name = QStringLiteral("%1-%2.png").arg(QLatin1String(chart.file), QLatin1String(range.file));
            QString error;
            if (!SafeFile::writeImage(QDir(dir).filePath(name), renderChartImage(data, look, size), "png", -1, &error)) {
                *message = QStringLiteral("orvanta: %1 not written: %2").arg(QDir(dir).filePath(name), error);
                return 2;
            }
            rows += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\">\n")
                        .arg(name)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(look.title.toHtmlEscaped());
        }
    }
    const QString when = ZoneCalendar::zoneTime(nowMs, zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // The title and stamp are HTML-escaped, while rows is already markup and goes in as it is; %1
    // is used twice, for the page title and the heading.
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                        "<title>%1</title>\n<style>body{font-family:sans-serif;margin:1em}"
                                        "img{max-width:100%;height:auto;margin:0 0.5em 0.5em 0}</style></head>\n"
                                        "<body><h1>%1</h1>\n<p>%2</p>\n%3</body></html>\n")
                             .arg(QCoreApplication::translate("History", "Weather history").toHtmlEscaped(),
                                  QCoreApplication::translate("History", "Made %1").arg(when).toHtmlEscaped(), rows);
    QString error;
    // index.html is written last, so it exists only when every chart was written.
    if (!SafeFile::write(QDir(dir).filePath(QStringLiteral("index.html")), html.toUtf8(), &error)) {
        *message = QStringLiteral("orvanta: %1 not written: %2").arg(QDir(dir).filePath(QStringLiteral("index.html")), error);
        return 2;
    }
    return 0;
}
