#include "seriessegments.h"

SeriesSegments segmentsFromBuckets(const QVector<Bucket> &buckets, qint64 continuityMs)
{
    SeriesSegments result;
    QVector<QPointF> run;
    auto endRun = [&] {
        if (run.size() == 1)
            result.isolated.append(run.first());
        else if (run.size() > 1)
            result.lines.append(run);
        run.clear();
    };

    const Bucket *previous = nullptr;
    for (const Bucket &bucket : buckets) {
        if (bucket.count == 0) {
            endRun();
            previous = nullptr;
            continue;
        }
        if (previous && bucket.firstTimeMs - previous->lastTimeMs > continuityMs)
            endRun();
        const QPointF low(double(bucket.minTimeMs), bucket.min);
        const QPointF high(double(bucket.maxTimeMs), bucket.max);
        if (bucket.minTimeMs == bucket.maxTimeMs) {
            run.append(low);
        } else if (bucket.minTimeMs < bucket.maxTimeMs) {
            run.append(low);
            run.append(high);
        } else {
            run.append(high);
            run.append(low);
        }
        previous = &bucket;
    }
    endRun();
    return result;
}
