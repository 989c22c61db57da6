/*
 * Turns stations, readings and chart buckets into compact JSON, and converts between epoch seconds
 * and ISO 8601 text. One table of value names and ReadingValues members drives both the stations'
 * "latest" object and every reading, so the two use the same keys; an unknown value becomes JSON
 * null or is left out.
 */
#include "netserver/apijson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// An empty optional gives JSON null rather than 0, so a client can tell an unknown value from a
// zero.
QJsonValue jsonNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Pairs each JSON key with a pointer to the ReadingValues member it reads; a member without a row
// here never reaches the output.
const std::pair<const char *, std::optional<double> ReadingValues::*> valueNames[] = {
    {"temperature", &ReadingValues::temperature}, {"pressure", &ReadingValues::pressure},
    {"humidity", &ReadingValues::humidity},       {"wind", &ReadingValues::wind},
    {"gust", &ReadingValues::gust},               {"direction", &ReadingValues::direction},
    {"dewpoint", &ReadingValues::dewpoint},       {"rain", &ReadingValues::rain},
    {"daily_rain", &ReadingValues::dailyRain},    {"solar", &ReadingValues::solar},
    {"uv", &ReadingValues::uv},
};

} // namespace

QString isoTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

std::optional<qint64> parseIsoTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    // A time with no zone parses as local time; relabelling it UTC keeps its digits, so
    // "2024-05-01T12:00:00" means 12:00 UTC whatever the computer's zone.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toSecsSinceEpoch();
}

QByteArray stationsJson(const QVector<StationSummary> &stations)
{
    QJsonArray list;
    for (const StationSummary &station : stations) {
        QJsonObject object;
        object.insert(QStringLiteral("name"), station.name);
        object.insert(QStringLiteral("anonymous"), station.anonymous);
        object.insert(QStringLiteral("latitude"), jsonNumber(station.latitude));
        object.insert(QStringLiteral("longitude"), jsonNumber(station.longitude));
        object.insert(QStringLiteral("altitude"), jsonNumber(station.altitude));
        object.insert(QStringLiteral("verified"), station.verified);
        object.insert(QStringLiteral("timezone"),
                      station.timezone ? QJsonValue(*station.timezone) : QJsonValue(QJsonValue::Null));
        object.insert(QStringLiteral("last_seen"),
                      station.lastSeen ? QJsonValue(isoTime(*station.lastSeen)) : QJsonValue(QJsonValue::Null));
        QJsonObject latest;
        for (const auto &[name, member] : valueNames) {
            if (station.latest.*member)
                latest.insert(QLatin1String(name), *(station.latest.*member));
        }
        object.insert(QStringLiteral("latest"), latest);
        list.append(object);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray readingsJson(const QVector<StoredReading> &readings)
{
    QJsonArray list;
    for (const StoredReading &reading : readings) {
        QJsonObject object;
        object.insert(QStringLiteral("time"), isoTime(reading.time));
        // Every key is written in each reading, null where unknown, so all readings have the same
        // shape.
        for (const auto &[name, member] : valueNames)
            object.insert(QLatin1String(name), jsonNumber(reading.values.*member));
        list.append(object);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray bucketsJson(const QVector<ReadingBucket> &buckets, qint64 from, qint64 to, qint64 bucketSeconds,
                       const std::optional<int> &timezone)
{
    QJsonObject object;
    object.insert(QStringLiteral("from"), isoTime(from));
    object.insert(QStringLiteral("to"), isoTime(to));
    // Converted to double, which is exact for any count of seconds below 2^53.
    object.insert(QStringLiteral("bucket_seconds"), double(bucketSeconds));
    object.insert(QStringLiteral("timezone"), timezone ? QJsonValue(*timezone) : QJsonValue(QJsonValue::Null));
    QJsonArray starts;
    QJsonArray counts;
    // The start and count arrays run parallel to each value's min, max and mean arrays, one entry
    // per bucket, index for index.
    for (const ReadingBucket &bucket : buckets) {
        starts.append(double(bucket.start));
        counts.append(bucket.count);
    }
    object.insert(QStringLiteral("start"), starts);
    object.insert(QStringLiteral("count"), counts);
    // Each listed value becomes an object of three arrays under its name.
    const std::pair<const char *, ValueSpread ReadingBucket::*> spreads[] = {
        {"temperature", &ReadingBucket::temperature}, {"humidity", &ReadingBucket::humidity},
        {"pressure", &ReadingBucket::pressure},       {"wind", &ReadingBucket::wind},
        {"gust", &ReadingBucket::gust}};
    for (const auto &[name, member] : spreads) {
        QJsonArray min, max, mean;
        for (const ReadingBucket &bucket : buckets) {
            const ValueSpread &spread = bucket.*member;
            min.append(jsonNumber(spread.min));
            max.append(jsonNumber(spread.max));
            // Means are rounded to two decimals: 21.34567 × 100 = 2134.567, which rounds to 2135,
            // giving 21.35. Min and max go out unrounded.
            mean.append(jsonNumber(spread.mean ? std::optional<double>(std::round(*spread.mean * 100) / 100)
                                               : std::nullopt));
        }
        QJsonObject arrays;
        arrays.insert(QStringLiteral("min"), min);
        arrays.insert(QStringLiteral("max"), max);
        arrays.insert(QStringLiteral("mean"), mean);
        object.insert(QLatin1String(name), arrays);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
