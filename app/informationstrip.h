#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QVector>

#include "common/units.h"

struct SunResult;

// One text of the information strip under the gauges, with the start of its
// baseline in the 1000 x 100 strip.
struct StripText
{
    QPoint at;
    QString text;
};

// The twelve texts of the strip: reading time, wind direction (the English
// compass point, shown in the user's language; empty for none) and this
// month's rain in mm (NaN while unknown), shown in the units chosen; the
// place; the sun's position; day length, noon and the day number.
QVector<StripText> informationStripTexts(const QString &timeText, const QString &windDirectionName, double rain,
                                         const SunResult &sun, const Units &units = Units());

// The whole strip as the window lays it under the gauges: the twelve texts in "Sans" 9,
// then the weather picture scaled into (20, -5, 80, 80), on a transparent 1000 x 100
// canvas. It is painted at the given device pixel ratio: the image holds 1000 * ratio by
// 100 * ratio device pixels and carries the ratio, so a high-density screen gets sharp
// text and the picture at its own resolution. A ratio below 1 counts as 1.
// The light sensor's text of the strip (a station with one only), under the
// rain: solar radiation and UV index, "--" for one not known (NaN).
StripText solarStripText(double solarRadiation, double uvIndex);
// Paints it onto a strip made by informationStripImage().
void addSolarToStrip(QImage &strip, const StripText &text);

QImage informationStripImage(const QString &timeText, const QString &windDirectionName, double rain,
                             const SunResult &sun, const QPixmap &weatherPicture,
                             qreal devicePixelRatio, const Units &units = Units());
