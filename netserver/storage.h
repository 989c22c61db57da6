#pragma once

#include "netserver/databasespec.h"
#include "netserver/uploadrecord.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class QSqlQuery;

// A station as the list and the API show it, with its latest reading.
struct StationSummary
{
    QString name;
    bool anonymous = false;
    bool verified = false;   // it has a key, so its uploads are its own
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitude;
    std::optional<int> timezone;      // whole hours east of UTC, as the station last sent it
    std::optional<qint64> lastSeen;   // time of the latest reading
    ReadingValues latest;
};

struct StoredReading
{
    qint64 time = 0;
    ReadingValues values;
};

// The smallest, largest and mean of one value over a bucket of readings;
// empty when no reading in the bucket had that value.
struct ValueSpread
{
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> mean;
};

// The readings of one stretch of time folded into one, for charts that
// cover more readings than a page can draw.
struct ReadingBucket
{
    qint64 start = 0;     // the bucket's first second
    int count = 0;        // readings in it
    ValueSpread temperature;
    ValueSpread humidity;
    ValueSpread pressure;
    ValueSpread wind;
    ValueSpread gust;
};

// A value's extremes over a stretch of time, with the time each was read.
struct Extreme
{
    std::optional<double> value;
    std::optional<qint64> time;
};
struct DayExtremes
{
    Extreme minTemperature, maxTemperature;
    Extreme minHumidity, maxHumidity;
    Extreme minPressure, maxPressure;
    Extreme maxWind, maxGust;
};

// One connection to the server's database (SQLite file or PostgreSQL), and
// every statement the server runs, bound parameters only. A Qt SQL
// connection belongs to the thread that opened it: each thread that needs
// the database opens its own Storage.
class Storage
{
public:
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    // Opens the database (creating an SQLite file readable by its owner
    // only) and brings its schema up to date.
    static std::unique_ptr<Storage> open(const DatabaseSpec &spec, QString *error);

    // The newest schema this program knows; a database at a later version
    // was written by a newer program and is not touched.
    static int latestSchemaVersion();
    int schemaVersion();

    bool isSqlite() const { return sqlite; }
    bool ping();
    QString lastError() const { return error; }

    // ---- administration
    enum class AddResult { Added, Claimed, Exists, Failed };
    // A new named station with this key hash; a station that uploaded
    // without a key so far is claimed (given the key).
    AddResult addStation(const QString &name, const QByteArray &keyHash, qint64 now);
    // The station and all its readings; false when there was none.
    bool removeStation(const QString &name, bool *failed);
    // Every station, or (with a name) that one only.
    std::optional<QVector<StationSummary>> stations(const std::optional<QString> &only = std::nullopt);

    // ---- ingest (the writer's connection)
    bool begin();
    bool commit();
    void rollback();
    // Stores one upload inside the open transaction: the key, duplicate and
    // pace checks, then the row. DatabaseError leaves the transaction to be
    // rolled back.
    UploadOutcome ingest(const UploadRecord &record, qint64 minIntervalSeconds);

    // ---- reading back
    // Readings from..to inclusive, oldest first, at most limit; empty when
    // the station is unknown (found tells which).
    std::optional<QVector<StoredReading>> readings(const QString &station, qint64 from, qint64 to, int limit,
                                                   bool *found);
    // The readings from..to (to excluded) folded into buckets of
    // bucketSeconds counted from `from`; only buckets holding a reading are
    // returned, oldest first. found tells whether the station exists.
    std::optional<QVector<ReadingBucket>> buckets(const QString &station, qint64 from, qint64 to,
                                                  qint64 bucketSeconds, bool *found);
    // The extremes of a station's readings from..to (to excluded); the
    // earliest reading wins a tie.
    std::optional<DayExtremes> extremes(const QString &station, qint64 from, qint64 to);
    // The readings stored for a station at a time (tests and tools).
    int countReadings(const QString &station, std::optional<qint64> time = std::nullopt);

private:
    Storage() = default;
    bool migrate();
    bool run(QSqlQuery &query);
    bool exec(const QString &sql);
    std::unique_ptr<QSqlQuery> prepared(const QString &sql);

    QString connectionName;
    QSqlDatabase db;
    bool sqlite = false;
    QString error;
    struct Statements;
    std::unique_ptr<Statements> statements;
};
