#pragma once

#include <QPoint>
#include <QString>
#include <QVector>

struct SunResult;

// One text of the information strip under the gauges, with the start of its
// baseline in the 1000 x 100 strip.
struct StripText
{
    QPoint at;
    QString text;
};

// The twelve texts of the strip: reading time, wind direction and rain; the
// place; the sun's position; day length, noon and the day number.
QVector<StripText> informationStripTexts(const QString &timeText, const QString &windDirectionName, double rain,
                                         const SunResult &sun);
