#pragma once

#include "historysource.h"

#include <QPointF>
#include <QVector>

#include <algorithm>

// What a line chart of one quantity draws: runs of points joined by a line,
// and the points that stand alone between two gaps (drawn as dots, as a line
// of one point would not show). x is the time in ms since 1970 UTC, y the
// value.
struct SeriesSegments
{
    // Where columns hold many readings each (a year in a chart's width), the
    // zigzag from minimum to maximum fills a band anyway: each line comes
    // also as that band, its highest and lowest values per column, with the
    // mean through it, which draws cleaner and many times faster.
    struct Band
    {
        QVector<QPointF> upper;
        QVector<QPointF> lower;
        QVector<QPointF> mean;
        int readings = 0;   // values in the run, to tell how dense it is
    };

    QVector<QVector<QPointF>> lines;
    QVector<Band> bands;     // one for each line, same order
    QVector<QPointF> isolated;

    // Readings per column in run i: a band is the better drawing from about 3.
    double density(int i) const { return double(bands.at(i).readings) / std::max(1, int(bands.at(i).mean.size())); }
};

// The points of a downsampled series, cut at every gap. Each column gives its
// minimum and its maximum at their own times, in time order (one point when
// they coincide), so the line reaches every peak. A gap is a column with rows
// but no value (count 0), or more than continuityMs between the last value
// of one column and the first of the next one that has values.
SeriesSegments segmentsFromBuckets(const QVector<Bucket> &buckets, qint64 continuityMs);
