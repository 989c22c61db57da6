/*
 * Declares the lock-free counters behind /metrics: one atomic per upload outcome and a
 * database-error count. It also holds a request-duration histogram whose eleven upper bounds in
 * seconds get one extra overflow bucket, with a request count and a microsecond sum beside it.
 */
#pragma once

#include "netserver/uploadrecord.h"

#include <QByteArray>

#include <array>
#include <atomic>

// The counters /metrics shows, in Prometheus' text format. Updated from any
// thread without locks.
class Metrics
{
public:
    Metrics();
    void countUpload(UploadOutcome outcome);
    void countDatabaseError();
    void observeRequest(double seconds);
    QByteArray text() const;

    static constexpr std::array<double, 11> bucketBounds{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                         0.1,   0.25,   0.5,   1.0,  2.5};

private:
    static constexpr int outcomeCount = int(UploadOutcome::DatabaseError) + 1;
    std::array<std::atomic<quint64>, outcomeCount> uploads;
    std::atomic<quint64> databaseErrors{0};
    std::array<std::atomic<quint64>, bucketBounds.size() + 1> buckets;
    std::atomic<quint64> requestCount{0};
    std::atomic<quint64> requestMicroseconds{0};
};
