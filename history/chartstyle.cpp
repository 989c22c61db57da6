/*
 * Picks a chart's colours, fonts and number locale from a QPalette, so that charts follow a light
 * or a dark desktop. isDark judges the palette by its Base colour, and seriesColour uses that to
 * choose one of two shades for each quantity. apply styles a chart's background, title, legend and
 * number locale, and applyToAxis gives each axis the palette's text colour, with fainter grid
 * lines.
 */
#include "chartstyle.h"

#include <QLocale>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>

QT_CHARTS_USE_NAMESPACE

namespace ChartStyle {

namespace {

// The two shades of one quantity's hue: one for a light background and one for a dark.
struct Shades
{
    QRgb onLight;
    QRgb onDark;
};

// Indexed by int(HistoryQuantity), so the rows must stay in the enum's order, one row for each of
// its HistoryQuantityCount values.
const Shades Colours[HistoryQuantityCount] = {
    {0xd1452b, 0xff8a65},   // tout
    {0xb7791f, 0xf6c453},   // tin
    {0x1f6fc5, 0x64b5f6},   // hout
    {0x15907f, 0x4dd0b8},   // hin
    {0x7b3fb5, 0xc39cf5},   // pressure
    {0x2e8540, 0x7bd88f},   // windspeed
    {0xc25e00, 0xffab40},   // windgust
    {0x3f51b5, 0x8c9eff},   // direction
    {0x1565c0, 0x5cb3ff},   // rain
    {0x00838f, 0x4dd0e1},   // dewpoint
    {0x455a64, 0xb0bec5},   // windchill
    {0xad1457, 0xf48fb1},   // heatindex
    {0x6d4c41, 0xd7a98c},   // feelslike
    {0xe0a800, 0xffd54f},   // solar
    {0x8e24aa, 0xce93d8},   // uv
};

} // namespace

bool isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, and a Base colour below the middle counts as dark: a Base of
    // lightness 30 is dark, one of 240 is light.
    return palette.color(QPalette::Base).lightness() < 128;
}

QColor seriesColour(HistoryQuantity quantity, const QPalette &palette)
{
    const Shades &shades = Colours[int(quantity)];
    return QColor(isDark(palette) ? shades.onDark : shades.onLight);
}

QColor noRecordColour(const QPalette &palette)
{
    QColor colour = palette.color(QPalette::Text);
    // The text colour faded to a wash: alpha 40 of 255 on a dark background, 22 on a light one.
    colour.setAlpha(isDark(palette) ? 40 : 22);
    return colour;
}

void applyToAxis(QAbstractAxis *axis, const QPalette &palette, const QFont &font)
{
    const QColor text = palette.color(QPalette::Text);
    QColor grid = text;
    grid.setAlpha(isDark(palette) ? 55 : 40);
    QColor line = text;
    line.setAlpha(110);
    axis->setLabelsBrush(text);
    axis->setLabelsFont(font);
    axis->setTitleBrush(text);
    QFont titleFont = font;
    axis->setTitleFont(titleFont);
    axis->setGridLineColor(grid);
    axis->setLinePen(QPen(line, 1));
    axis->setShadesVisible(false);
    axis->setMinorGridLineVisible(false);
}

void apply(QChart *chart, const QPalette &palette, const QFont &font)
{
    const QColor text = palette.color(QPalette::Text);
    chart->setBackgroundBrush(palette.brush(QPalette::Base));
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setTitleBrush(text);
    QFont titleFont = font;
    // A font sized in pixels reports pointSizeF() as -1, so the title then falls back to 11 pt;
    // otherwise a 10 pt font gives an 11.5 pt title.
    titleFont.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.15 : 11.0);
    chart->setTitleFont(titleFont);
    chart->legend()->setLabelColor(text);
    chart->legend()->setFont(font);
    chart->legend()->setBrush(Qt::NoBrush);
    chart->legend()->setPen(Qt::NoPen);
    chart->setAnimationOptions(QChart::NoAnimation);
    // Axis numbers as the language writes them (a decimal comma in Slovak).
    QLocale locale;
    // With no group separator, 1013 hPa is written as 1013 rather than split by a thousands mark.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    chart->setLocalizeNumbers(true);
    chart->setLocale(locale);
    chart->setDropShadowEnabled(false);
}

} // namespace ChartStyle
