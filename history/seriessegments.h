#pragma once

#include "historysource.h"

#include <QPointF>
#include <QVector>

// What a line chart of one quantity draws: runs of points joined by a line,
// and the points that stand alone between two gaps (drawn as dots, as a line
// of one point would not show). x is the time in ms since 1970 UTC, y the
// value.
struct SeriesSegments
{
    QVector<QVector<QPointF>> lines;
    QVector<QPointF> isolated;
};

// The points of a downsampled series, cut at every gap. Each column gives its
// minimum and its maximum at their own times, in time order (one point when
// they coincide), so the line reaches every peak. A gap is a column with rows
// but no value (count 0), or more than continuityMs between the last value
// of one column and the first of the next one that has values.
SeriesSegments segmentsFromBuckets(const QVector<Bucket> &buckets, qint64 continuityMs);
