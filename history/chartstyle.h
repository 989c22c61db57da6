#pragma once

#include "chartsnamespace.h"
#include "historyquantity.h"

#include <QColor>
#include <QFont>
#include <QPalette>

QT_CHARTS_BEGIN_NAMESPACE
class QAbstractAxis;
class QChart;
QT_CHARTS_END_NAMESPACE
QT_CHARTS_USE_NAMESPACE

// The charts' colours follow the desktop's palette: the background and the
// text are the palette's own, and each quantity keeps its hue but takes a
// lighter shade on a dark background, so the lines stay readable on both.
namespace ChartStyle {

bool isDark(const QPalette &palette);
QColor seriesColour(HistoryQuantity quantity, const QPalette &palette);
// Where the history holds no record (rain bars that cannot be told).
QColor noRecordColour(const QPalette &palette);

// Background, title, legend and axes of a chart in the palette and font.
void apply(QChart *chart, const QPalette &palette, const QFont &font);
void applyToAxis(QAbstractAxis *axis, const QPalette &palette, const QFont &font);

} // namespace ChartStyle
