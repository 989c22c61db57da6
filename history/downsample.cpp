/*
 * Maps times to pixel columns with integer arithmetic and folds the rows of one quantity into one
 * Bucket per occupied column. downsample finds the rows inside the range with binary searches,
 * walks them once in time order, and closes a bucket each time the column changes.
 */
#include "downsample.h"

#include <algorithm>
#include <cmath>

int columnOf(qint64 timeMs, const TimeRange &range, int columns)
{
    // Floors toward the start: for a range of 0 to 1000 ms and 800 columns, t = 500 gives 500 *
    // 800 / 1000 = 400.
    return int((timeMs - range.fromMs) * columns / range.length());
}

qint64 columnStart(int column, const TimeRange &range, int columns)
{
    // The reverse mapping: column 400 of that range starts at 400 * 1000 / 800 = 500 ms.
    return range.fromMs + qint64(column) * range.length() / columns;
}

QVector<Bucket> downsample(const qint64 *times, const float *values, qsizetype rows, const TimeRange &range,
                           int columns)
{
    QVector<Bucket> buckets;
    if (range.isEmpty() || columns < 1 || rows <= 0)
        return buckets;
    const qint64 *end = times + rows;
    const qint64 *first = std::lower_bound(times, end, range.fromMs);
    // Needs ascending times; the two bounds take rows in [fromMs, toMs), so a row at toMs is left
    // out.
    const qint64 *last = std::lower_bound(first, end, range.toMs);

    // -1 means no bucket is open, so finish() before the first row adds nothing.
    int currentColumn = -1;
    Bucket bucket;
    double sum = 0.0;
    auto finish = [&] {
        if (currentColumn < 0)
            return;
        // A column whose rows are all NaN keeps count 0 and gets mean 0.
        bucket.mean = bucket.count > 0 ? sum / bucket.count : 0.0;
        buckets.append(bucket);
    };
    for (const qint64 *t = first; t != last; ++t) {
        const int column = columnOf(*t, range, columns);
        // Times ascend, so a column never comes back after it has been closed.
        if (column != currentColumn) {
            finish();
            currentColumn = column;
            bucket = Bucket();
            bucket.startMs = columnStart(column, range, columns);
            sum = 0.0;
        }
        const float value = values[t - times];
        // The column was already opened above, so it is still emitted even if every value is NaN.
        if (std::isnan(value))
            continue;
        if (bucket.count == 0) {
            bucket.min = bucket.max = value;
            bucket.minTimeMs = bucket.maxTimeMs = bucket.firstTimeMs = *t;
        } else if (value < bucket.min) {
            bucket.min = value;
            bucket.minTimeMs = *t;
        } else if (value > bucket.max) {
            bucket.max = value;
            bucket.maxTimeMs = *t;
        }
        bucket.lastTimeMs = *t;
        sum += value;
        ++bucket.count;
    }
    finish();
    return buckets;
}
