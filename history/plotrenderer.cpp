#include "plotrenderer.h"

#include "historyrange.h"

#include "common/safefile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QtCharts/QChart>

#include <memory>

using namespace QtCharts;

namespace {

void drawMessage(QPainter *painter, const QRectF &area, const QString &text, const ChartLook &look)
{
    QFont font = look.font;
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
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(look.palette.color(QPalette::Base));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));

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
    if (!data.hasValues())
        drawMessage(&painter, chart->plotArea(), QCoreApplication::translate("History", "No readings in this range"), look);
    return image;
}

TimeRange plotRange(const PlotOptions &options, qint64 nowMs, const QTimeZone &zone)
{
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
    QString rangeText = formatRange(data.request.range, zone);
    if (options.range != RangeKind::Dates)
        rangeText = rangeTitle(options.range) + QStringLiteral(": ") + rangeText;
    look.title = chartTitle(data, rangeText, zone);
    return renderChartImage(data, look, options.size);
}

int runPlot(const PlotOptions &options, const HistorySource *source, const QString &sourceError, qint64 nowMs,
            const QTimeZone &zone, QString *message)
{
    if (!source) {
        *message = QStringLiteral("orvanta: the history cannot be read: %1").arg(sourceError);
        return 2;
    }
    QString error;
    const QImage image = renderPlot(*source, options, nowMs, zone, QApplication::palette(),
                                    QApplication::font(), &error);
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
