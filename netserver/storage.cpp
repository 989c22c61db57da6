/*
 * Keeps stations and their readings in SQLite or PostgreSQL through one Qt SQL connection per
 * Storage object. open makes the connection, first creating the SQLite file private and switching
 * it to WAL. It then brings the schema up to date and prepares the statements that ingest reuses;
 * a failure anywhere returns null with the reason. ingest finds or creates the station, checks its
 * key, answers resent readings as duplicates, takes the station's upload slot and inserts the
 * reading. addStation and removeStation run in transactions of their own. The other read methods
 * prepare fresh queries on each call, and most failures leave the driver's message in error.
 */
#include "netserver/storage.h"

#include "netserver/stationkey.h"
#include "common/qtcompat.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Numbers the connection names, so that no two Storage objects share a Qt connection, which must
// stay on the thread that made it.
QAtomicInt connectionCounter;

// Each step is a list of statements both SQLite and PostgreSQL accept; the
// one difference, how a row number is generated, is filled in per driver.
QStringList migrationSteps(int version, bool sqlite)
{
    // In SQLite an INTEGER PRIMARY KEY column is the rowid and numbers itself; BIGSERIAL does the
    // same in PostgreSQL.
    const QString id = sqlite ? QStringLiteral("INTEGER PRIMARY KEY") : QStringLiteral("BIGSERIAL PRIMARY KEY");
    switch (version) {
    case 1:
        return {
            QStringLiteral("CREATE TABLE stations ("
                           " id %1,"
                           " name VARCHAR(64) NOT NULL UNIQUE,"
                           " anonymous INTEGER NOT NULL DEFAULT 0,"
                           " key_hash VARCHAR(64),"
                           " latitude DOUBLE PRECISION,"
                           " longitude DOUBLE PRECISION,"
                           " altitude DOUBLE PRECISION,"
                           " timezone INTEGER,"
                           " created BIGINT NOT NULL,"
                           " last_upload BIGINT)").arg(id),
            QStringLiteral("CREATE TABLE readings ("
                           " station_id BIGINT NOT NULL REFERENCES stations (id),"
                           " reading_time BIGINT NOT NULL,"
                           " received BIGINT NOT NULL,"
                           " verified INTEGER NOT NULL,"
                           " temperature DOUBLE PRECISION,"
                           " pressure DOUBLE PRECISION,"
                           " humidity DOUBLE PRECISION,"
                           " wind DOUBLE PRECISION,"
                           " gust DOUBLE PRECISION,"
                           " direction DOUBLE PRECISION,"
                           " dewpoint DOUBLE PRECISION,"
                           " rain DOUBLE PRECISION,"
                           " daily_rain DOUBLE PRECISION,"
                           " solar DOUBLE PRECISION,"
                           " uv DOUBLE PRECISION,"
                           " PRIMARY KEY (station_id, reading_time))"),
        };
    // A version without steps returns an empty list, and migrate then only records the version
    // number.
    default:
        return {};
    }
}

// Raising this without adding its case to migrationSteps would record a version whose tables were
// never made.
constexpr int latestVersion = 1;

QVariant bindable(const std::optional<double> &value)
{
    // An absent value binds as a NULL of type double rather than as an empty QVariant.
    return value ? QVariant(*value) : QtCompat::nullVariant(QMetaType::Double);
}

std::optional<double> optionalDouble(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

const char readingColumns[] = "temperature, pressure, humidity, wind, gust, direction, dewpoint, rain, daily_rain, solar, uv";

// The values from column `first` on, in readingColumns' order.
ReadingValues valuesFrom(const QSqlQuery &query, int first)
{
    ReadingValues v;
    // This order must match readingColumns, since column first + i fills fields[i]. readings()
    // passes first = 1, after reading_time; stations() passes 8.
    std::optional<double> *const fields[] = {&v.temperature, &v.pressure, &v.humidity, &v.wind,
                                             &v.gust,        &v.direction, &v.dewpoint, &v.rain,
                                             &v.dailyRain,   &v.solar,    &v.uv};
    for (int i = 0; i < 11; ++i)
        *fields[i] = optionalDouble(query.value(first + i));
    return v;
}

// Creates the SQLite file with mode 0600 before SQLite does, so readings and
// key hashes are never readable by others; its -wal and -shm files take the
// same mode from it.
bool createPrivateFile(const QString &path, QString *error)
{
    // An existing file is left as it is, mode included; only a new file is made private.
    if (QFile::exists(path))
        return true;
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the open fail rather than reuse a file created between the check and here. The
    // fchmod after it sets exactly 0600, which the umask applied at open could have narrowed.
    const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

} // namespace

// The prepared statements that ingest reuses on every upload; open fills them all or fails.
struct Storage::Statements
{
    std::unique_ptr<QSqlQuery> findStation;
    std::unique_ptr<QSqlQuery> createStation;
    std::unique_ptr<QSqlQuery> findReading;
    std::unique_ptr<QSqlQuery> takeSlot;
    std::unique_ptr<QSqlQuery> insertReading;
};

Storage::~Storage()
{
    // The queries go first, and the last QSqlDatabase handle is dropped before removeDatabase, as
    // Qt needs a removed connection to be out of use.
    statements.reset();
    if (db.isOpen())
        db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

int Storage::latestSchemaVersion()
{
    return latestVersion;
}

std::unique_ptr<Storage> Storage::open(const DatabaseSpec &spec, QString *errorOut)
{
    std::unique_ptr<Storage> storage(new Storage);
    storage->connectionName = QStringLiteral("orvanta-server-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    // fail returns null. When it runs after the connection was added, the Storage's destructor
    // still removes that connection.
    auto fail = [&](const QString &text) {
        if (errorOut)
            *errorOut = text;
        return std::unique_ptr<Storage>();
    };
    if (spec.kind == DatabaseSpec::Kind::Sqlite) {
        QString createError;
        if (!createPrivateFile(spec.path, &createError))
            return fail(createError);
        storage->sqlite = true;
        storage->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), storage->connectionName);
        storage->db.setDatabaseName(spec.path);
        // SQLite waits up to 10 seconds for another writer's lock before failing with a busy
        // error.
        storage->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else if (spec.kind == DatabaseSpec::Kind::Postgres) {
        storage->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), storage->connectionName);
        storage->db.setHostName(spec.host);
        // Port 0 leaves the driver's default.
        if (spec.port)
            storage->db.setPort(spec.port);
        storage->db.setUserName(spec.user);
        storage->db.setPassword(spec.password);
        storage->db.setDatabaseName(spec.database);
        storage->db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        return fail(QStringLiteral("no usable database given"));
    }
    // isValid is false when the named driver plugin could not be loaded.
    if (!storage->db.isValid())
        return fail(QStringLiteral("the Qt SQL driver for %1 is missing").arg(spec.displayName()));
    if (!storage->db.open())
        return fail(QStringLiteral("cannot open %1: %2").arg(spec.displayName(), storage->db.lastError().text()));
    if (storage->sqlite) {
        // An answered upload must outlive a crash or a power cut: WAL with a
        // sync at every commit.
        if (!storage->exec(QStringLiteral("PRAGMA journal_mode=WAL"))
            || !storage->exec(QStringLiteral("PRAGMA synchronous=FULL")))
            return fail(storage->error);
    }
    if (!storage->migrate())
        return fail(storage->error);

    // Statements are prepared only after migrate, since they name tables a fresh database lacks
    // until then.
    auto &s = *(storage->statements = std::make_unique<Statements>());
    s.findStation = storage->prepared(QStringLiteral("SELECT id, key_hash FROM stations WHERE name = ?"));
    s.createStation = storage->prepared(
        QStringLiteral("INSERT INTO stations (name, anonymous, created) VALUES (?, ?, ?) ON CONFLICT (name) DO NOTHING"));
    s.findReading = storage->prepared(
        QStringLiteral("SELECT 1 FROM readings WHERE station_id = ? AND reading_time = ?"));
    // takeSlot changes the row only when the last upload is at least the interval old. With
    // last_upload 1000 and a 30-second interval, an upload received at 1025 binds 995 and changes
    // nothing, while one at 1030 binds 1000 and matches. COALESCE keeps the stored coordinates and
    // timezone when the upload has none.
    s.takeSlot = storage->prepared(QStringLiteral(
        "UPDATE stations SET last_upload = ?, latitude = COALESCE(?, latitude), longitude = COALESCE(?, longitude),"
        " altitude = COALESCE(?, altitude), timezone = COALESCE(?, timezone)"
        " WHERE id = ? AND (last_upload IS NULL OR last_upload <= ?)"));
    s.insertReading = storage->prepared(QStringLiteral(
        "INSERT INTO readings (station_id, reading_time, received, verified, %1)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (station_id, reading_time) DO NOTHING").arg(QLatin1String(readingColumns)));
    // prepared() left the failing statement's message in error.
    if (!s.findStation || !s.createStation || !s.findReading || !s.takeSlot || !s.insertReading)
        return fail(storage->error);
    return storage;
}

bool Storage::run(QSqlQuery &query)
{
    // Executes a statement that is already prepared and bound; on failure the driver's message
    // goes to error.
    if (query.exec())
        return true;
    error = query.lastError().text();
    return false;
}

bool Storage::exec(const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    error = query.lastError().text();
    return false;
}

std::unique_ptr<QSqlQuery> Storage::prepared(const QString &sql)
{
    auto query = std::make_unique<QSqlQuery>(db);
    if (!query->prepare(sql)) {
        error = query->lastError().text();
        return nullptr;
    }
    return query;
}

bool Storage::migrate()
{
    // The version table holds one row per applied step, and MAX(version) is the current version.
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")))
        return false;
    int version = schemaVersion();
    if (version < 0)
        return false;
    if (version > latestVersion) {
        error = QStringLiteral("the database has schema version %1; this program knows up to %2")
                    .arg(version).arg(latestVersion);
        return false;
    }
    // Each step runs in its own transaction together with its version row, so a failure leaves the
    // previous version recorded and the step is tried again at the next open. A fresh database
    // reads 0, runs step 1 and records 1.
    while (version < latestVersion) {
        ++version;
        if (!begin())
            return false;
        for (const QString &statement : migrationSteps(version, sqlite)) {
            if (!exec(statement)) {
                rollback();
                return false;
            }
        }
        QSqlQuery mark(db);
        mark.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
        mark.addBindValue(version);
        if (!run(mark) || !commit()) {
            rollback();
            return false;
        }
    }
    return true;
}

int Storage::schemaVersion()
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !query.next()) {
        error = query.lastError().text();
        return -1;
    }
    // MAX over an empty table yields one NULL row, read here as version 0.
    return query.value(0).isNull() ? 0 : query.value(0).toInt();
}

bool Storage::ping()
{
    QSqlQuery query(db);
    // A cheap round trip; ReadPool drops and reopens a connection that fails it.
    return query.exec(QStringLiteral("SELECT 1")) && query.next() && query.value(0).toInt() == 1;
}

bool Storage::begin()
{
    if (db.transaction())
        return true;
    error = db.lastError().text();
    return false;
}

bool Storage::commit()
{
    if (db.commit())
        return true;
    error = db.lastError().text();
    return false;
}

void Storage::rollback()
{
    db.rollback();
}

Storage::AddResult Storage::addStation(const QString &name, const QByteArray &keyHash, qint64 now)
{
    if (!begin())
        return AddResult::Failed;
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT id, key_hash, anonymous FROM stations WHERE name = ?"));
    find.addBindValue(name);
    if (!run(find)) {
        rollback();
        return AddResult::Failed;
    }
    AddResult result = AddResult::Added;
    QSqlQuery write(db);
    if (find.next()) {
        // A name not yet present is inserted with the key hash. An existing row with no key hash
        // and anonymous 0, as ingest makes for a non-anonymous upload, is claimed by setting its
        // hash. A row that has a key or is marked anonymous gives Exists and changes nothing.
        if (!find.value(1).isNull() || find.value(2).toInt() != 0) {
            rollback();
            return AddResult::Exists;
        }
        write.prepare(QStringLiteral("UPDATE stations SET key_hash = ? WHERE id = ?"));
        write.addBindValue(QString::fromLatin1(keyHash));
        write.addBindValue(find.value(0));
        result = AddResult::Claimed;
    } else {
        write.prepare(QStringLiteral("INSERT INTO stations (name, anonymous, key_hash, created) VALUES (?, 0, ?, ?)"));
        write.addBindValue(name);
        write.addBindValue(QString::fromLatin1(keyHash));
        write.addBindValue(now);
    }
    if (!run(write) || !commit()) {
        rollback();
        return AddResult::Failed;
    }
    return result;
}

bool Storage::removeStation(const QString &name, bool *failed)
{
    *failed = true;
    if (!begin())
        return false;
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT id FROM stations WHERE name = ?"));
    find.addBindValue(name);
    if (!run(find)) {
        rollback();
        return false;
    }
    // No such station gives false with *failed cleared, which tells a missing name apart from a
    // database error.
    if (!find.next()) {
        rollback();
        *failed = false;
        return false;
    }
    const QVariant id = find.value(0);
    // Readings go first, since their station_id references the station row.
    QSqlQuery dropReadings(db);
    dropReadings.prepare(QStringLiteral("DELETE FROM readings WHERE station_id = ?"));
    dropReadings.addBindValue(id);
    QSqlQuery dropStation(db);
    dropStation.prepare(QStringLiteral("DELETE FROM stations WHERE id = ?"));
    dropStation.addBindValue(id);
    if (!run(dropReadings) || !run(dropStation) || !commit()) {
        rollback();
        return false;
    }
    *failed = false;
    return true;
}

std::optional<QVector<StationSummary>> Storage::stations(const std::optional<QString> &only)
{
    QSqlQuery query(db);
    // Forward-only lets the driver hand rows over one by one instead of keeping them for seeking
    // back.
    query.setForwardOnly(true);
    // The latest reading of each station comes through the primary key
    // (station_id, reading_time): one index probe a station.
    const QString sql = QStringLiteral(
        "SELECT s.name, s.anonymous, CASE WHEN s.key_hash IS NULL THEN 0 ELSE 1 END,"
        " s.latitude, s.longitude, s.altitude, s.timezone, r.reading_time, %1"
        " FROM stations s LEFT JOIN readings r ON r.station_id = s.id"
        " AND r.reading_time = (SELECT MAX(x.reading_time) FROM readings x WHERE x.station_id = s.id)"
        "%2 ORDER BY s.name").arg(QStringLiteral("r.temperature, r.pressure, r.humidity, r.wind, r.gust, r.direction,"
                                              " r.dewpoint, r.rain, r.daily_rain, r.solar, r.uv"),
                                  only ? QStringLiteral(" WHERE s.name = ?") : QString());
    if (!query.prepare(sql)) {
        error = query.lastError().text();
        return std::nullopt;
    }
    if (only)
        query.addBindValue(*only);
    if (!run(query))
        return std::nullopt;
    QVector<StationSummary> list;
    // Columns are 0 name, 1 anonymous, 2 whether a key hash exists, 3 to 6 position and timezone,
    // 7 the latest reading time, and 8 on its values. A station without readings comes through the
    // LEFT JOIN with NULLs there, so lastSeen and latest stay unset.
    while (query.next()) {
        StationSummary station;
        station.name = query.value(0).toString();
        station.anonymous = query.value(1).toInt() != 0;
        station.verified = query.value(2).toInt() != 0;
        station.latitude = optionalDouble(query.value(3));
        station.longitude = optionalDouble(query.value(4));
        station.altitude = optionalDouble(query.value(5));
        if (!query.value(6).isNull())
            station.timezone = query.value(6).toInt();
        if (!query.value(7).isNull()) {
            station.lastSeen = query.value(7).toLongLong();
            station.latest = valuesFrom(query, 8);
        }
        list.append(station);
    }
    return list;
}

UploadOutcome Storage::ingest(const UploadRecord &record, qint64 minIntervalSeconds)
{
    // Opens no transaction of its own and reuses the prepared statements; each finish() ends a
    // statement's result set before it is bound again.
    Statements &s = *statements;
    auto failed = [this](QSqlQuery &query) {
        error = query.lastError().text();
        return UploadOutcome::DatabaseError;
    };

    s.findStation->addBindValue(record.station);
    if (!s.findStation->exec())
        return failed(*s.findStation);
    // An unknown name is created, anonymous as the upload says. ON CONFLICT DO NOTHING lets a
    // concurrent create of the same name pass without error, and the second lookup then reads
    // whichever row exists.
    if (!s.findStation->next()) {
        s.findStation->finish();
        s.createStation->addBindValue(record.station);
        s.createStation->addBindValue(record.anonymous ? 1 : 0);
        s.createStation->addBindValue(record.received);
        if (!s.createStation->exec())
            return failed(*s.createStation);
        s.findStation->addBindValue(record.station);
        if (!s.findStation->exec())
            return failed(*s.findStation);
        if (!s.findStation->next()) {
            error = QStringLiteral("station row missing after insert");
            return UploadOutcome::DatabaseError;
        }
    }
    const qint64 stationId = s.findStation->value(0).toLongLong();
    const QVariant keyHash = s.findStation->value(1);
    s.findStation->finish();

    // A station with a key hash takes only uploads whose key hashes to it. A station without one
    // takes any upload, and its readings are stored unverified.
    const bool verified = !keyHash.isNull();
    if (verified && !StationKey::matches(record.key, keyHash.toString().toLatin1()))
        return UploadOutcome::WrongKey;

    // A resent reading is answered as stored, so a sender whose answer got
    // lost can try again without being told to slow down.
    s.findReading->addBindValue(stationId);
    s.findReading->addBindValue(record.time);
    if (!s.findReading->exec())
        return failed(*s.findReading);
    const bool duplicate = s.findReading->next();
    s.findReading->finish();
    if (duplicate)
        return UploadOutcome::Duplicate;

    // The pace is kept in the station's row, so every instance on the same
    // database sees it; the conditional update is atomic under PostgreSQL's
    // row lock as under SQLite's write lock.
    s.takeSlot->addBindValue(record.received);
    s.takeSlot->addBindValue(bindable(record.latitude));
    s.takeSlot->addBindValue(bindable(record.longitude));
    s.takeSlot->addBindValue(bindable(record.altitude));
    s.takeSlot->addBindValue(record.timezone ? QVariant(*record.timezone) : QtCompat::nullVariant(QMetaType::Int));
    s.takeSlot->addBindValue(stationId);
    s.takeSlot->addBindValue(record.received - minIntervalSeconds);
    if (!s.takeSlot->exec())
        return failed(*s.takeSlot);
    // No row changed means the station's last upload is less than minIntervalSeconds before
    // record.received, so the reading is not stored.
    if (s.takeSlot->numRowsAffected() != 1)
        return UploadOutcome::TooSoon;

    const ReadingValues &v = record.values;
    QSqlQuery &insert = *s.insertReading;
    insert.addBindValue(stationId);
    insert.addBindValue(record.time);
    insert.addBindValue(record.received);
    insert.addBindValue(verified ? 1 : 0);
    // Same order as readingColumns, after the four leading columns, which fills all fifteen
    // placeholders.
    for (const auto *value : {&v.temperature, &v.pressure, &v.humidity, &v.wind, &v.gust, &v.direction,
                              &v.dewpoint, &v.rain, &v.dailyRain, &v.solar, &v.uv})
        insert.addBindValue(bindable(*value));
    if (!insert.exec())
        return failed(insert);
    // Another instance stored the same reading a moment ago.
    if (insert.numRowsAffected() == 0)
        return UploadOutcome::Duplicate;
    return UploadOutcome::Stored;
}

std::optional<QVector<StoredReading>> Storage::readings(const QString &station, qint64 from, qint64 to, int limit,
                                                        bool *found)
{
    *found = false;
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT id FROM stations WHERE name = ?"));
    find.addBindValue(station);
    if (!run(find))
        return std::nullopt;
    // An unknown station gives an empty list with *found false; nullopt is kept for database
    // errors.
    if (!find.next())
        return QVector<StoredReading>();
    *found = true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Both ends are inclusive here, unlike in buckets and extremes, and at most limit rows come
    // back, oldest first.
    query.prepare(QStringLiteral("SELECT reading_time, %1 FROM readings WHERE station_id = ?"
                                 " AND reading_time >= ? AND reading_time <= ? ORDER BY reading_time LIMIT ?")
                      .arg(QLatin1String(readingColumns)));
    query.addBindValue(find.value(0).toLongLong());
    query.addBindValue(from);
    query.addBindValue(to);
    query.addBindValue(limit);
    if (!run(query))
        return std::nullopt;
    QVector<StoredReading> list;
    while (query.next())
        list.append({query.value(0).toLongLong(), valuesFrom(query, 1)});
    return list;
}

std::optional<QVector<ReadingBucket>> Storage::buckets(const QString &station, qint64 from, qint64 to,
                                                      qint64 bucketSeconds, bool *found)
{
    *found = false;
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT id FROM stations WHERE name = ?"));
    find.addBindValue(station);
    if (!run(find))
        return std::nullopt;
    if (!find.next())
        return QVector<ReadingBucket>();
    *found = true;
    // A bucket width below 1 or an empty range gives no buckets, with *found still true.
    if (bucketSeconds < 1 || to <= from)
        return QVector<ReadingBucket>();
    // The database folds the readings (a year of 5-minute readings is
    // 105 120 rows), so only a few hundred rows come back. Integer division
    // of BIGINTs truncates alike in SQLite and PostgreSQL; from <= time, so
    // nothing is negative.
    QString columns;
    // Each column adds MIN, MAX and AVG in this order, which the spreads array below must match:
    // temperature takes result columns 2 to 4, gust 14 to 16.
    for (const char *name : {"temperature", "humidity", "pressure", "wind", "gust"})
        columns += QStringLiteral(", MIN(%1), MAX(%1), AVG(%1)").arg(QLatin1String(name));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT (reading_time - ?) / ? AS bucket, COUNT(*)%1 FROM readings"
                                 " WHERE station_id = ? AND reading_time >= ? AND reading_time < ?"
                                 " GROUP BY bucket ORDER BY bucket").arg(columns));
    // Bound in placeholder order: from and the width for the bucket number, then the station, from
    // and to for the filter.
    query.addBindValue(from);
    query.addBindValue(bucketSeconds);
    query.addBindValue(find.value(0).toLongLong());
    query.addBindValue(from);
    query.addBindValue(to);
    if (!run(query))
        return std::nullopt;
    QVector<ReadingBucket> list;
    while (query.next()) {
        ReadingBucket bucket;
        // A bucket number turns back into its start. With from 1000 and 3600-second buckets, a
        // reading at 4700 falls in bucket 1, which starts at 4600. Buckets without readings are
        // absent from the list.
        bucket.start = from + query.value(0).toLongLong() * bucketSeconds;
        bucket.count = query.value(1).toInt();
        ValueSpread *const spreads[] = {&bucket.temperature, &bucket.humidity, &bucket.pressure, &bucket.wind,
                                        &bucket.gust};
        for (int i = 0; i < 5; ++i) {
            // SQL's MIN, MAX and AVG skip NULLs and give NULL when every value is NULL, which
            // becomes an unset value here.
            spreads[i]->min = optionalDouble(query.value(2 + 3 * i));
            spreads[i]->max = optionalDouble(query.value(3 + 3 * i));
            spreads[i]->mean = optionalDouble(query.value(4 + 3 * i));
        }
        list.append(bucket);
    }
    return list;
}

std::optional<DayExtremes> Storage::extremes(const QString &station, qint64 from, qint64 to)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The station is found by name through the join, so an unknown station and a day without
    // readings both give a DayExtremes with nothing set.
    query.prepare(QStringLiteral("SELECT r.reading_time, r.temperature, r.humidity, r.pressure, r.wind, r.gust"
                                 " FROM readings r JOIN stations s ON s.id = r.station_id"
                                 " WHERE s.name = ? AND r.reading_time >= ? AND r.reading_time < ?"
                                 " ORDER BY r.reading_time"));
    query.addBindValue(station);
    query.addBindValue(from);
    query.addBindValue(to);
    if (!run(query))
        return std::nullopt;
    DayExtremes day;
    // Oldest first, and only a strictly better value replaces: the first
    // time a day's extreme was reached is the one shown.
    auto note = [](Extreme &extreme, const QVariant &value, qint64 time, bool lowest) {
        if (value.isNull())
            return;
        const double v = value.toDouble();
        // Temperatures 5, 3, 3 at times t1, t2, t3 leave the minimum 3 at t2, since the second 3
        // is not lower.
        if (!extreme.value || (lowest ? v < *extreme.value : v > *extreme.value)) {
            extreme.value = v;
            extreme.time = time;
        }
    };
    while (query.next()) {
        const qint64 time = query.value(0).toLongLong();
        note(day.minTemperature, query.value(1), time, true);
        note(day.maxTemperature, query.value(1), time, false);
        note(day.minHumidity, query.value(2), time, true);
        note(day.maxHumidity, query.value(2), time, false);
        note(day.minPressure, query.value(3), time, true);
        note(day.maxPressure, query.value(3), time, false);
        note(day.maxWind, query.value(4), time, false);
        note(day.maxGust, query.value(5), time, false);
    }
    return day;
}

int Storage::countReadings(const QString &station, std::optional<qint64> time)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM readings r JOIN stations s ON s.id = r.station_id"
                                 " WHERE s.name = ?%1").arg(time ? QStringLiteral(" AND r.reading_time = ?") : QString()));
    query.addBindValue(station);
    if (time)
        query.addBindValue(*time);
    // -1 on a database error, and an unknown station counts 0 readings. With time set, only the
    // reading at exactly that time is counted.
    if (!run(query) || !query.next())
        return -1;
    return query.value(0).toInt();
}
