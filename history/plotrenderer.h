#pragma once

#include "chartdata.h"
#include "historychart.h"
#include "plotoptions.h"

#include <QImage>
#include <QSize>

class HistorySource;

// The picture of a chart without a window: the chart of data (or a clear
// message when there is nothing to draw) at size in device-independent
// pixels, its image size * devicePixelRatio pixels. plotArea, when given,
// gets where the plot ended up (empty when only a message is drawn).
QImage renderChartImage(const ChartData &data, const ChartLook &look, const QSize &size,
                        qreal devicePixelRatio = 1.0, QRectF *plotArea = nullptr);

// The range --plot shows: the last 24 hours ... year up to nowMs, or the
// two dates as whole days of the zone.
TimeRange plotRange(const PlotOptions &options, qint64 nowMs, const QTimeZone &zone);

// The chart --plot draws for options, read from source, its times read in zone. A null image and a
// one-line reason in error when the source cannot be read.
QImage renderPlot(const HistorySource &source, const PlotOptions &options, qint64 nowMs, const QTimeZone &zone,
                  const QPalette &palette, const QFont &font, QString *error);

// "orvanta --plot": draws the chart from source and writes it to the file
// options name, as PNG. source may be null (no history to read: sourceError
// says why). Returns the exit status, 0 or 2 with a one-line message. Needs a
// QApplication (the offscreen platform will do).
// "orvanta --plot-all DIR": the charts of temperature (with the dew point),
// humidity, pressure, wind and rain for the last 24 hours, 7 and 30 days and
// the year, from the one source (one connection), as DIR/<chart>-<range>.png
// with DIR/index.html showing them. Returns the exit status, 0 or 2 with a
// one-line message.
int runPlotAll(const HistorySource &source, const QString &dir, qint64 nowMs, const QTimeZone &zone,
               QString *message, const Units &units = Units());

int runPlot(const PlotOptions &options, const HistorySource *source, const QString &sourceError, qint64 nowMs,
            const QTimeZone &zone, QString *message);
