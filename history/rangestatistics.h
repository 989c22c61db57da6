#pragma once

#include "historysource.h"

// The minimum and maximum of a range with the time of each (the earliest
// when a value comes twice), and the mean of every value in it. Computed
// from the columns of a series, which keep the true extremes and counts, so
// they are those of the readings themselves, not of a thinned-out line.
struct RangeStatistics
{
    bool valid = false;   // false: no value in the range
    int count = 0;
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    qint64 minTimeMs = 0;
    qint64 maxTimeMs = 0;
};

RangeStatistics statisticsOf(const QVector<Bucket> &buckets);
