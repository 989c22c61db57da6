/*
 * Walks the columns in order, growing a run of points and its band until a gap, then files the run
 * as a line with its band, or as a dot when it holds one point.
 */
#include "seriessegments.h"

SeriesSegments segmentsFromBuckets(const QVector<Bucket> &buckets, qint64 continuityMs)
{
    SeriesSegments result;
    QVector<QPointF> run;
    SeriesSegments::Band band;
    // A one-point run's band is dropped, which keeps bands index-aligned with lines.
    auto endRun = [&] {
        if (run.size() == 1) {
            result.isolated.append(run.first());
        } else if (run.size() > 1) {
            result.lines.append(run);
            result.bands.append(band);
        }
        run.clear();
        band = SeriesSegments::Band();
    };

    const Bucket *previous = nullptr;
    for (const Bucket &bucket : buckets) {
        if (bucket.count == 0) {
            endRun();
            // Clearing previous skips the time test for the first column after an empty one.
            previous = nullptr;
            continue;
        }
        if (previous && bucket.firstTimeMs - previous->lastTimeMs > continuityMs)
            endRun();
        const QPointF low(double(bucket.minTimeMs), bucket.min);
        const QPointF high(double(bucket.maxTimeMs), bucket.max);
        // Points keep time order: where the maximum came first, it goes in before the minimum.
        if (bucket.minTimeMs == bucket.maxTimeMs) {
            run.append(low);
        } else if (bucket.minTimeMs < bucket.maxTimeMs) {
            run.append(low);
            run.append(high);
        } else {
            run.append(high);
            run.append(low);
        }
        // The band's columns stand where their readings are.
        const double middle = (double(bucket.firstTimeMs) + double(bucket.lastTimeMs)) / 2.0;
        band.upper.append(QPointF(middle, bucket.max));
        band.lower.append(QPointF(middle, bucket.min));
        band.mean.append(QPointF(middle, bucket.mean));
        band.readings += bucket.count;
        previous = &bucket;
    }
    endRun();
    return result;
}
