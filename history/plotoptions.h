#pragma once

#include "common/units.h"

#include "historyrange.h"
#include "historyquantity.h"

#include <QDate>
#include <QSize>
#include <QString>

// What "orvanta --plot" was asked for, checked: a known quantity, a range
// (one of the last ranges, or two dates), a file and a picture size.
struct PlotOptions
{
    HistoryQuantity quantity = HistoryQuantity::OutdoorTemperature;
    RangeKind range = RangeKind::Day;
    QDate from;          // with RangeKind::Dates: the first and last day shown
    QDate to;
    QString outputPath;
    QSize size = QSize(800, 400);
    Units units;         // the values and the axis in these

    static constexpr int MinSide = 100;
    static constexpr int MaxSide = 8000;
};
