#pragma once

#include "netserver/storage.h"

#include <QByteArray>
#include <QString>

// The JSON the API answers with. Times are ISO 8601 in UTC; a value not
// known is left out of "latest" and null in a reading, never 0.
QString isoTime(qint64 seconds);
// Parses ISO 8601 ("2024-05-01T12:00:00Z", an offset, or no zone for UTC).
std::optional<qint64> parseIsoTime(const QString &text);

QByteArray stationsJson(const QVector<StationSummary> &stations);
QByteArray readingsJson(const QVector<StoredReading> &readings);
// Buckets of a chart: their start times (UTC seconds, as numbers for the
// page's scripts) and, per value, arrays of min, max and mean with null
// where a bucket had no such value.
QByteArray bucketsJson(const QVector<ReadingBucket> &buckets, qint64 from, qint64 to, qint64 bucketSeconds,
                       const std::optional<int> &timezone);
