/*
 * Folds a series' columns into one minimum, maximum and mean, skipping columns without readings.
 */
#include "rangestatistics.h"

RangeStatistics statisticsOf(const QVector<Bucket> &buckets)
{
    RangeStatistics stats;
    double sum = 0.0;
    for (const Bucket &bucket : buckets) {
        if (bucket.count <= 0)
            continue;
        if (!stats.valid) {
            stats.valid = true;
            stats.min = bucket.min;
            stats.max = bucket.max;
            stats.minTimeMs = bucket.minTimeMs;
            stats.maxTimeMs = bucket.maxTimeMs;
        } else {
            // An equal value at an earlier time also wins, so ties keep the earliest time whatever
            // the column order.
            if (bucket.min < stats.min || (bucket.min == stats.min && bucket.minTimeMs < stats.minTimeMs)) {
                stats.min = bucket.min;
                stats.minTimeMs = bucket.minTimeMs;
            }
            if (bucket.max > stats.max || (bucket.max == stats.max && bucket.maxTimeMs < stats.maxTimeMs)) {
                stats.max = bucket.max;
                stats.maxTimeMs = bucket.maxTimeMs;
            }
        }
        // Each column's mean counts by its readings: 2 readings at mean 10 and 6 at mean 20 give
        // 140/8 = 17.5.
        sum += bucket.mean * bucket.count;
        stats.count += bucket.count;
    }
    if (stats.valid)
        stats.mean = sum / stats.count;
    return stats;
}
