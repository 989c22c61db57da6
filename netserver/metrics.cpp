/*
 * Counts uploads by outcome, database errors and request durations in relaxed atomics, and renders
 * them as Prometheus text. countUpload, countDatabaseError and observeRequest may run on any
 * thread. text reads each counter on its own, so one scrape can see a counter a step ahead of
 * another, but a value never goes back between scrapes.
 */
#include "netserver/metrics.h"

Metrics::Metrics()
{
    // std::atomic's default constructor does not zero the value before C++20, so both arrays are
    // zeroed here.
    for (auto &count : uploads)
        count = 0;
    for (auto &count : buckets)
        count = 0;
}

void Metrics::countUpload(UploadOutcome outcome)
{
    // The outcome's enum value is the index; outcomeCount sizes the array to cover every value up
    // to DatabaseError.
    uploads[size_t(outcome)].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::countDatabaseError()
{
    databaseErrors.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::observeRequest(double seconds)
{
    size_t bucket = 0;
    // Stops at the first bound not below the duration. 0.003 s passes 0.001 and 0.0025 and lands
    // in bucket 2, the one up to 0.005. Anything above 2.5 runs off the end into the extra last
    // bucket, +Inf.
    while (bucket < bucketBounds.size() && seconds > bucketBounds[bucket])
        ++bucket;
    buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    requestCount.fetch_add(1, std::memory_order_relaxed);
    // The sum is kept in whole microseconds so that it fits an integer atomic; fractions of a
    // microsecond are dropped.
    requestMicroseconds.fetch_add(quint64(seconds * 1e6), std::memory_order_relaxed);
}

QByteArray Metrics::text() const
{
    QByteArray out;
    out += "# HELP orvanta_uploads_accepted_total Uploads answered 200 (stored, or already stored).\n"
           "# TYPE orvanta_uploads_accepted_total counter\n";
    // Stored and Duplicate both count as accepted, so each duplicate appears both in this total
    // and in the next one.
    const quint64 accepted = uploads[size_t(UploadOutcome::Stored)] + uploads[size_t(UploadOutcome::Duplicate)];
    out += "orvanta_uploads_accepted_total " + QByteArray::number(accepted) + '\n';
    out += "# HELP orvanta_uploads_duplicate_total Accepted uploads whose reading was already stored.\n"
           "# TYPE orvanta_uploads_duplicate_total counter\n";
    out += "orvanta_uploads_duplicate_total " + QByteArray::number(quint64(uploads[size_t(UploadOutcome::Duplicate)]))
        + '\n';
    out += "# HELP orvanta_uploads_refused_total Uploads refused, by reason.\n"
           "# TYPE orvanta_uploads_refused_total counter\n";
    for (int i = 0; i < outcomeCount; ++i) {
        const auto outcome = UploadOutcome(i);
        if (outcome == UploadOutcome::Stored || outcome == UploadOutcome::Duplicate)
            continue;
        out += QByteArray("orvanta_uploads_refused_total{reason=\"") + outcomeName(outcome) + "\"} "
            + QByteArray::number(quint64(uploads[size_t(i)])) + '\n';
    }
    out += "# HELP orvanta_database_errors_total Failed transactions and connections.\n"
           "# TYPE orvanta_database_errors_total counter\n";
    out += "orvanta_database_errors_total " + QByteArray::number(quint64(databaseErrors)) + '\n';
    out += "# HELP orvanta_request_duration_seconds Time from a request read to its answer.\n"
           "# TYPE orvanta_request_duration_seconds histogram\n";
    quint64 cumulative = 0;
    // Histogram lines must be cumulative: each adds the counts of all faster buckets, so the last
    // line, +Inf, holds them all.
    for (size_t i = 0; i < buckets.size(); ++i) {
        cumulative += buckets[i];
        const QByteArray bound = i < bucketBounds.size() ? QByteArray::number(bucketBounds[i]) : QByteArray("+Inf");
        out += "orvanta_request_duration_seconds_bucket{le=\"" + bound + "\"} " + QByteArray::number(cumulative) + '\n';
    }
    out += "orvanta_request_duration_seconds_sum " + QByteArray::number(double(requestMicroseconds) / 1e6, 'f', 6) + '\n';
    out += "orvanta_request_duration_seconds_count " + QByteArray::number(quint64(requestCount)) + '\n';
    return out;
}
