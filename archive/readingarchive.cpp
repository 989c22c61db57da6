/*
 * Keeps station readings in an SQLite file: one row per station record, holding its raw bytes,
 * plus integer sums per UTC hour and per UTC day that charts and daily summaries read instead of
 * the rows. Opening accepts only a regular file, brings the schema up through the migration steps,
 * and in Keep mode switches the file to WAL; a file that SQLite or its own check finds damaged is
 * renamed aside and a new archive is started. Every write goes through writeTransaction: the rows
 * it changes note their times (touch), and refreshSums recomputes the rain steps, then the touched
 * hours, then their days, just before the commit. A ReadOnly archive never writes; damage it meets
 * is passed through a mutex-guarded set to the Keep archive of the same path in this process.
 * Reading goes through forEachRecord, which decodes each row again from its bytes.
 */
#include "readingarchive.h"

#include <QHash>
#include <QMap>

#include "archivelog.h"

#include "common/clock.h"
#include "common/qtcompat.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SQLite's primary result codes, as Qt's driver hands them on.
constexpr int SqliteBusy = 5;
// isBusy treats a locked table like a busy file: in both cases writeTransaction keeps the
// connection open for the next try.
constexpr int SqliteLocked = 6;
// Together with SqliteNotADatabase, these are the codes isDamage takes as a damaged file, besides
// an error text containing "malformed".
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

// Sums are kept per hour and per (UTC) day, so a wide chart or a year of
// daily figures never has to go through every reading.
constexpr qint64 HourSlot = 3600;
// slotStart(t, DaySlot) floors to UTC midnight. dailySummaries uses the hour sums only where every
// local day bound falls on a whole hour.
constexpr qint64 DaySlot = 86400;
// A rain step longer than this (seconds) is booked only in a period that
// holds all of it; shorter ones where they end (HistorySource's continuity).
constexpr qint64 LongRainSpan = 2700;

// The lowest qint64. It serves as the open lower bound of forEachRecord when from is invalid, and
// as the "after" of a gap with no row before it in storeWalked, so that its "time > ?" clause
// matches every row.
constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

// The first schema. Later versions add their own steps after it; a released
// step is never changed.
const char *const SchemaVersion1[] = {
    "CREATE TABLE readings ("
    " id INTEGER PRIMARY KEY,"
    " time INTEGER NOT NULL,"            // UTC, seconds since 1970
    " address INTEGER NOT NULL,"         // of the record in the station's memory
    " source INTEGER NOT NULL,"          // 0 read live, 1 read from the history
    " gap INTEGER NOT NULL DEFAULT 0,"   // records missing before: 0 none, 1 to look for, 2 lost
    " indoor_temperature REAL, indoor_humidity REAL,"
    " outdoor_temperature REAL, outdoor_humidity REAL,"
    " absolute_pressure REAL, relative_pressure REAL,"
    " wind_speed REAL, wind_gust REAL, wind_direction REAL, wind_direction_name TEXT,"
    " rain REAL,"
    " raw BLOB NOT NULL)",
    "CREATE INDEX readings_time ON readings (time)",
    "CREATE INDEX readings_pending ON readings (gap) WHERE gap = 1",
    "CREATE TABLE summary ("
    " width INTEGER NOT NULL, start INTEGER NOT NULL,"
    " indoor_temperature_min REAL, indoor_temperature_max REAL, indoor_temperature_sum REAL,"
    " indoor_temperature_n INTEGER NOT NULL, indoor_temperature_breaks INTEGER NOT NULL,"
    " indoor_humidity_min REAL, indoor_humidity_max REAL, indoor_humidity_sum REAL,"
    " indoor_humidity_n INTEGER NOT NULL, indoor_humidity_breaks INTEGER NOT NULL,"
    " outdoor_temperature_min REAL, outdoor_temperature_max REAL, outdoor_temperature_sum REAL,"
    " outdoor_temperature_n INTEGER NOT NULL, outdoor_temperature_breaks INTEGER NOT NULL,"
    " outdoor_humidity_min REAL, outdoor_humidity_max REAL, outdoor_humidity_sum REAL,"
    " outdoor_humidity_n INTEGER NOT NULL, outdoor_humidity_breaks INTEGER NOT NULL,"
    " absolute_pressure_min REAL, absolute_pressure_max REAL, absolute_pressure_sum REAL,"
    " absolute_pressure_n INTEGER NOT NULL, absolute_pressure_breaks INTEGER NOT NULL,"
    " relative_pressure_min REAL, relative_pressure_max REAL, relative_pressure_sum REAL,"
    " relative_pressure_n INTEGER NOT NULL, relative_pressure_breaks INTEGER NOT NULL,"
    " wind_speed_min REAL, wind_speed_max REAL, wind_speed_sum REAL,"
    " wind_speed_n INTEGER NOT NULL, wind_speed_breaks INTEGER NOT NULL,"
    " wind_gust_min REAL, wind_gust_max REAL, wind_gust_sum REAL,"
    " wind_gust_n INTEGER NOT NULL, wind_gust_breaks INTEGER NOT NULL,"
    " wind_direction_min REAL, wind_direction_max REAL, wind_direction_sum REAL,"
    " wind_direction_n INTEGER NOT NULL, wind_direction_breaks INTEGER NOT NULL,"
    " rain_min REAL, rain_max REAL, rain_sum REAL, rain_n INTEGER NOT NULL, rain_breaks INTEGER NOT NULL,"
    " PRIMARY KEY (width, start)) WITHOUT ROWID",
    nullptr,
};

// Schema 2: a compact archive. A row keeps the record's 16 bytes, from
// which every value is decoded again (the relative pressure, which depends on
// the altitude set when it was stored, is kept in hundredths of a hPa), and
// the rain counted since the row before it with rain (rain_step counts over
// rain_span seconds; none across a loss, a reset or an implausible rise).
// The sums per hour and per day hold integers (tenths; hundredths of a hPa)
// and are worked out in the program after these steps.
const char *const SchemaVersion2[] = {
    "CREATE TABLE compact ("
    " id INTEGER PRIMARY KEY,"
    " time INTEGER NOT NULL,"
    " address INTEGER NOT NULL,"
    " source INTEGER NOT NULL,"
    " gap INTEGER NOT NULL DEFAULT 0,"
    " relative_pressure INTEGER,"
    " rain_step INTEGER, rain_span INTEGER,"
    " raw BLOB NOT NULL)",
    "INSERT INTO compact (id, time, address, source, gap, relative_pressure, raw)"
    " SELECT id, time, address, source, gap, CAST(round(relative_pressure * 100) AS INTEGER), raw FROM readings",
    "DROP TABLE readings",
    "DROP TABLE summary",
    "ALTER TABLE compact RENAME TO readings",
    "CREATE INDEX readings_time ON readings (time)",
    "CREATE INDEX readings_pending ON readings (gap) WHERE gap = 1",
    "CREATE INDEX readings_long_rain ON readings (time) WHERE rain_span > 2700",
    "CREATE TABLE hours ("
    " start INTEGER PRIMARY KEY, records INTEGER NOT NULL, first INTEGER, last INTEGER,"
    " rain INTEGER, rain_steps INTEGER,"
    " dir_0 INTEGER, dir_1 INTEGER, dir_2 INTEGER, dir_3 INTEGER, dir_4 INTEGER, dir_5 INTEGER, dir_6 INTEGER, dir_7 INTEGER, dir_8 INTEGER, dir_9 INTEGER, dir_10 INTEGER, dir_11 INTEGER, dir_12 INTEGER, dir_13 INTEGER, dir_14 INTEGER, dir_15 INTEGER,"
    " indoor_temperature_n INTEGER, indoor_temperature_min INTEGER, indoor_temperature_max INTEGER, indoor_temperature_sum INTEGER,"
    " indoor_humidity_n INTEGER, indoor_humidity_min INTEGER, indoor_humidity_max INTEGER, indoor_humidity_sum INTEGER,"
    " outdoor_temperature_n INTEGER, outdoor_temperature_min INTEGER, outdoor_temperature_max INTEGER, outdoor_temperature_sum INTEGER,"
    " outdoor_humidity_n INTEGER, outdoor_humidity_min INTEGER, outdoor_humidity_max INTEGER, outdoor_humidity_sum INTEGER,"
    " relative_pressure_n INTEGER, relative_pressure_min INTEGER, relative_pressure_max INTEGER, relative_pressure_sum INTEGER,"
    " wind_speed_n INTEGER, wind_speed_min INTEGER, wind_speed_max INTEGER, wind_speed_sum INTEGER,"
    " wind_gust_n INTEGER, wind_gust_min INTEGER, wind_gust_max INTEGER, wind_gust_sum INTEGER,"
    " dew_point_n INTEGER, dew_point_min INTEGER, dew_point_max INTEGER, dew_point_sum INTEGER,"
    " wind_chill_n INTEGER, wind_chill_min INTEGER, wind_chill_max INTEGER, wind_chill_sum INTEGER,"
    " heat_index_n INTEGER, heat_index_min INTEGER, heat_index_max INTEGER, heat_index_sum INTEGER,"
    " feels_like_n INTEGER, feels_like_min INTEGER, feels_like_max INTEGER, feels_like_sum INTEGER)",
    "CREATE TABLE days ("
    " start INTEGER PRIMARY KEY, records INTEGER NOT NULL, first INTEGER, last INTEGER,"
    " rain INTEGER, rain_steps INTEGER,"
    " dir_0 INTEGER, dir_1 INTEGER, dir_2 INTEGER, dir_3 INTEGER, dir_4 INTEGER, dir_5 INTEGER, dir_6 INTEGER, dir_7 INTEGER, dir_8 INTEGER, dir_9 INTEGER, dir_10 INTEGER, dir_11 INTEGER, dir_12 INTEGER, dir_13 INTEGER, dir_14 INTEGER, dir_15 INTEGER,"
    " indoor_temperature_n INTEGER, indoor_temperature_min INTEGER, indoor_temperature_max INTEGER, indoor_temperature_sum INTEGER,"
    " indoor_humidity_n INTEGER, indoor_humidity_min INTEGER, indoor_humidity_max INTEGER, indoor_humidity_sum INTEGER,"
    " outdoor_temperature_n INTEGER, outdoor_temperature_min INTEGER, outdoor_temperature_max INTEGER, outdoor_temperature_sum INTEGER,"
    " outdoor_humidity_n INTEGER, outdoor_humidity_min INTEGER, outdoor_humidity_max INTEGER, outdoor_humidity_sum INTEGER,"
    " relative_pressure_n INTEGER, relative_pressure_min INTEGER, relative_pressure_max INTEGER, relative_pressure_sum INTEGER,"
    " wind_speed_n INTEGER, wind_speed_min INTEGER, wind_speed_max INTEGER, wind_speed_sum INTEGER,"
    " wind_gust_n INTEGER, wind_gust_min INTEGER, wind_gust_max INTEGER, wind_gust_sum INTEGER,"
    " dew_point_n INTEGER, dew_point_min INTEGER, dew_point_max INTEGER, dew_point_sum INTEGER,"
    " wind_chill_n INTEGER, wind_chill_min INTEGER, wind_chill_max INTEGER, wind_chill_sum INTEGER,"
    " heat_index_n INTEGER, heat_index_min INTEGER, heat_index_max INTEGER, heat_index_sum INTEGER,"
    " feels_like_n INTEGER, feels_like_min INTEGER, feels_like_max INTEGER, feels_like_sum INTEGER)",
    nullptr,
};

// Schema 3: the light sensor of the 20-byte stations. A row's raw bytes are
// 20 long for such a station; the solar radiation, which depends on the
// coefficient set when it was stored, is kept beside them in tenths of a
// W/m², and the sums gain the solar radiation and the UV index. Every row
// stays as it was: a 16-byte record has no light values.
const char *const SchemaVersion3[] = {
    "ALTER TABLE readings ADD COLUMN solar_radiation INTEGER",
    "ALTER TABLE hours ADD COLUMN solar_radiation_n INTEGER",
    "ALTER TABLE hours ADD COLUMN solar_radiation_min INTEGER",
    "ALTER TABLE hours ADD COLUMN solar_radiation_max INTEGER",
    "ALTER TABLE hours ADD COLUMN solar_radiation_sum INTEGER",
    "ALTER TABLE hours ADD COLUMN uv_index_n INTEGER",
    "ALTER TABLE hours ADD COLUMN uv_index_min INTEGER",
    "ALTER TABLE hours ADD COLUMN uv_index_max INTEGER",
    "ALTER TABLE hours ADD COLUMN uv_index_sum INTEGER",
    "ALTER TABLE days ADD COLUMN solar_radiation_n INTEGER",
    "ALTER TABLE days ADD COLUMN solar_radiation_min INTEGER",
    "ALTER TABLE days ADD COLUMN solar_radiation_max INTEGER",
    "ALTER TABLE days ADD COLUMN solar_radiation_sum INTEGER",
    "ALTER TABLE days ADD COLUMN uv_index_n INTEGER",
    "ALTER TABLE days ADD COLUMN uv_index_min INTEGER",
    "ALTER TABLE days ADD COLUMN uv_index_max INTEGER",
    "ALTER TABLE days ADD COLUMN uv_index_sum INTEGER",
    nullptr,
};

// Steps from version n to n + 1, index n.
const char *const *const Migrations[] = {SchemaVersion1, SchemaVersion2, SchemaVersion3};
// Migrations[n] must lead from schema n to n + 1. migrate's loop then runs every step once, from
// the file's version up to SchemaVersion, and a new schema needs a new array here and a raised
// SchemaVersion together.
static_assert(sizeof(Migrations) / sizeof(Migrations[0]) == ReadingArchive::SchemaVersion,
              "one migration step for every schema version");

// Floors time to a multiple of width, negative times included, where C++ division truncates toward
// zero. slotStart(7199, 3600) is 3600; slotStart(-1, 3600) has quotient 0 and remainder -1, so it
// gives -3600.
qint64 slotStart(qint64 time, qint64 width)
{
    const qint64 q = time / width;
    return (time % width < 0 ? q - 1 : q) * width;
}

// recordFromQuery reads these columns by position: 0 id, 1 time, 2 address, 3 source, 4 gap, 5
// relative_pressure, 6 raw, 7 solar_radiation. Queries that append rain_step and rain_span find
// them at 8 and 9.
QString selectColumns()
{
    return QStringLiteral("id, time, address, source, gap, relative_pressure, raw, solar_radiation");
}

// The quantities the sums per hour and per day keep, and the integers they
// keep them in.
constexpr Quantity SummedQuantities[] = {
    Quantity::IndoorTemperature, Quantity::IndoorHumidity, Quantity::OutdoorTemperature, Quantity::OutdoorHumidity,
    Quantity::RelativePressure,  Quantity::WindSpeed,      Quantity::WindGust,           Quantity::DewPoint,
    Quantity::WindChill,         Quantity::HeatIndex,      Quantity::FeelsLike,          Quantity::SolarRadiation,
    Quantity::UvIndex,
};
// 13 quantities. Each takes four columns (n, min, max, sum) in hours and days, which is where the
// 4 * SummedCount in the placeholder counts comes from.
constexpr int SummedCount = int(sizeof(SummedQuantities) / sizeof(SummedQuantities[0]));

// The position of a quantity in SummedQuantities, or -1 for one without hour and day sums (the
// wind direction, the rain, the absolute pressure, the illuminance). Callers then read the rows
// instead.
int summedIndex(Quantity quantity)
{
    for (int i = 0; i < SummedCount; ++i) {
        if (SummedQuantities[i] == quantity)
            return i;
    }
    return -1;
}

// The factor by which a value is kept as an integer: hundredths for the relative pressure, tenths
// for everything else. For example, 1013.25 hPa is kept as 101325, and dividing the stored min,
// max and sum by the factor gives the values back.
double scaleOf(Quantity quantity)
{
    return quantity == Quantity::RelativePressure ? 100.0 : 10.0;
}

// The columns that follow start in hours and days, in the order bind() binds them and fromQuery()
// reads them: 5 fixed columns, dir_0 to dir_15, then four per summed quantity, 5 + 16 + 4 * 13 =
// 73 in all.
QString sumColumns()
{
    QString columns = QStringLiteral("records, first, last, rain, rain_steps");
    for (int sector = 0; sector < 16; ++sector)
        columns += QStringLiteral(", dir_%1").arg(sector);
    for (Quantity q : SummedQuantities)
        columns += QStringLiteral(", %1_n, %1_min, %1_max, %1_sum").arg(QLatin1String(quantityColumn(q)));
    return columns;
}

// What one slot (an hour, a day) sums up.
struct SlotSums
{
    // Together with rainSteps, this decides empty(), and an empty slot makes writeSums delete the
    // slot's row.
    int records = 0;
    // Absolute seconds here. bind stores first and last as offsets from the slot's start, and
    // fromQuery adds the start back.
    qint64 first = 0;   // times of the first and the last record (seconds)
    qint64 last = 0;
    qint64 rain = 0;    // counts of the short rain steps ending in the slot
    // A slot with rainSteps 0 binds rain as NULL, so a rain sum of zero counts stays distinct from
    // no rain step at all.
    int rainSteps = 0;
    struct Values
    {
        // While n is 0, min and max mean nothing; add() checks n before comparing them.
        int n = 0;
        qint64 min = 0;
        qint64 max = 0;
        qint64 sum = 0;
    };
    // Indexed like SummedQuantities.
    std::array<Values, SummedCount> values{};
    std::array<int, 16> directions{};   // records with the wind from each sector, N first

    // A slot holding only a rain step, such as the step of a row lying exactly at the hour's end,
    // still counts as not empty.
    bool empty() const { return records == 0 && rainSteps == 0; }

    // Folds one row in: widens first and last, counts its wind sector, and adds each summed value
    // scaled to an integer by scaleOf.
    void addRecord(const ArchivedRecord &record)
    {
        if (records == 0 || record.time < first)
            first = record.time;
        if (records == 0 || record.time > last)
            last = record.time;
        ++records;
        // Rounds the degrees to the nearest of 16 sectors of 22.5°, and % 16 turns the top back
        // into sector 0. For 350°, 350 / 22.5 = 15.56 rounds to 16, and 16 % 16 = 0.
        if (const std::optional<double> degrees = record.value(Quantity::WindDirection))
            ++directions[size_t(int(std::lround(*degrees / 22.5)) % 16)];
        for (int i = 0; i < SummedCount; ++i) {
            const std::optional<double> v = record.value(SummedQuantities[i]);
            if (!v)
                continue;
            // Each value is rounded to the stored integer before it is added, so sums built from
            // rows and sums merged from hours agree exactly.
            const qint64 scaled = std::llround(*v * scaleOf(SummedQuantities[i]));
            add(values[size_t(i)], Values{1, scaled, scaled, scaled});
        }
    }
    // Merges from into to. An empty from leaves to untouched, and an empty to takes from's min and
    // max outright.
    static void add(Values &to, const Values &from)
    {
        if (from.n == 0)
            return;
        to.min = to.n == 0 ? from.min : std::min(to.min, from.min);
        to.max = to.n == 0 ? from.max : std::max(to.max, from.max);
        to.sum += from.sum;
        to.n += from.n;
    }
    // refreshDay uses this to sum hours into a day.
    void merge(const SlotSums &other)
    {
        // An hour with only a rain step reads first and last as its start (fromQuery turns NULL
        // into 0), so those two move only when the other slot holds records.
        if (other.records > 0) {
            first = records == 0 ? other.first : std::min(first, other.first);
            last = records == 0 ? other.last : std::max(last, other.last);
            records += other.records;
        }
        rain += other.rain;
        rainSteps += other.rainSteps;
        for (int sector = 0; sector < 16; ++sector)
            directions[size_t(sector)] += other.directions[size_t(sector)];
        for (int i = 0; i < SummedCount; ++i)
            add(values[size_t(i)], other.values[size_t(i)]);
    }
    // From a row of `SELECT start, <sumColumns()>`.
    static SlotSums fromQuery(const QSqlQuery &q)
    {
        // Positions: 0 is start, 1 to 5 are the fixed columns, 6 to 21 the sectors, and 22 + 4i to
        // 25 + 4i belong to quantity i. A NULL reads as 0, which matches the NULLs bind writes for
        // counts of zero.
        SlotSums s;
        const qint64 start = q.value(0).toLongLong();
        s.records = q.value(1).toInt();
        s.first = start + q.value(2).toLongLong();
        s.last = start + q.value(3).toLongLong();
        s.rain = q.value(4).toLongLong();
        s.rainSteps = q.value(5).toInt();
        for (int sector = 0; sector < 16; ++sector)
            s.directions[size_t(sector)] = q.value(6 + sector).toInt();
        for (int i = 0; i < SummedCount; ++i) {
            Values &v = s.values[size_t(i)];
            v.n = q.value(22 + 4 * i).toInt();
            v.min = q.value(23 + 4 * i).toLongLong();
            v.max = q.value(24 + 4 * i).toLongLong();
            v.sum = q.value(25 + 4 * i).toLongLong();
        }
        return s;
    }
    // Binds start and every column of sumColumns(), in order.
    void bind(QSqlQuery &q, qint64 start) const
    {
        // Binds start first, then the columns of sumColumns in order. Counts of zero and the
        // values of an empty quantity go in as NULL; first and last go in as offsets from start.
        q.addBindValue(start);
        q.addBindValue(records);
        q.addBindValue(records > 0 ? QVariant(first - start) : QtCompat::nullVariant(QMetaType::LongLong));
        q.addBindValue(records > 0 ? QVariant(last - start) : QtCompat::nullVariant(QMetaType::LongLong));
        q.addBindValue(rainSteps > 0 ? QVariant(rain) : QtCompat::nullVariant(QMetaType::LongLong));
        q.addBindValue(rainSteps > 0 ? QVariant(rainSteps) : QtCompat::nullVariant(QMetaType::Int));
        for (int count : directions)
            q.addBindValue(count > 0 ? QVariant(count) : QtCompat::nullVariant(QMetaType::Int));
        for (const Values &v : values) {
            q.addBindValue(v.n > 0 ? QVariant(v.n) : QtCompat::nullVariant(QMetaType::Int));
            for (qint64 x : {v.min, v.max, v.sum})
                q.addBindValue(v.n > 0 ? QVariant(x) : QtCompat::nullVariant(QMetaType::LongLong));
        }
    }
};

// The rain count and status of a record that has a rain value.
struct RainReading
{
    qint64 time = 0;
    quint16 count = 0;
    quint8 status = 0;
};

// Only for a record whose decoded rain exists and whose raw bytes number at least 16. The count is
// bytes 13 and 14, little-endian, and the status is byte 15, as rainStep uses them.
std::optional<RainReading> rainReading(const ArchivedRecord &record)
{
    if (!record.value(Quantity::Rain) || record.raw.size() < 16)
        return std::nullopt;
    const auto *b = reinterpret_cast<const quint8 *>(record.raw.constData());
    return RainReading{record.time, quint16(b[13] | b[14] << 8), b[15]};
}

// The counts that fell between two records with rain, as the rain charts
// count them (history/raintotals.cpp's rainSteps): none across a reset, nor
// for a rise faster than any rain.
std::optional<int> rainStep(const RainReading &before, const RainReading &after)
{
    // A fall in the count is accepted only when bit 0x80 of after's status is set, and is then
    // read as the counter wrapping past 65535. From 65530 to 4, the difference is -65526 + 65536 =
    // 10.
    int difference = int(after.count) - int(before.count);
    if (difference < 0) {
        if (!(after.status & 0x80))
            return std::nullopt;
        difference += 65536;
    }
    // The minutes between the two records, rounded up and at least 1 (61 seconds gives 2). Over 5
    // minutes the rise may be at most 134 * 5 + 10 = 680 counts, so a rise of 700 gives no step.
    const qint64 minutes = std::max<qint64>(1, (after.time - before.time + 59) / 60);
    if (qint64(difference) > 134 * minutes + 10)
        return std::nullopt;
    return difference;
}

// The relative pressure as readings.relative_pressure keeps it: hundredths of a hPa, or NULL when
// the record has none. recordFromQuery divides it by 100 again.
QVariant pressureHundredths(const ArchivedRecord &row)
{
    const std::optional<double> p = row.value(Quantity::RelativePressure);
    return p ? QVariant(qint64(std::llround(*p * 100.0))) : QtCompat::nullVariant(QMetaType::LongLong);
}

// The solar radiation in tenths of a W/m², or NULL. recordFromQuery divides it by 10 again.
QVariant radiationTenths(const ArchivedRecord &row)
{
    const std::optional<double> r = row.value(Quantity::SolarRadiation);
    return r ? QVariant(qint64(std::llround(*r * 10.0))) : QtCompat::nullVariant(QMetaType::LongLong);
}

// Division rounded toward minus infinity, whatever the signs: floorDiv(-1500, 1000) gives -2 where
// / gives -1. -floorDiv(-a, b) is the ceiling that ceilSeconds and the slot bounds use.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// SQLite's own words ("database or disk is full"), without Qt's note of the step.
QString reasonOf(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// An invalid QDateTime stands for an open end. The caller passes the bound to use instead: NoTime
// for a start, the largest qint64 for an end.
qint64 secondsOf(const QDateTime &when, qint64 open)
{
    return when.isValid() ? when.toSecsSinceEpoch() : open;
}

// Gives each ReadingArchive its own connection name, counted atomically so that archives made on
// different threads never share one. Qt looks connections up by this name.
QString connectionName()
{
    static std::atomic_int next{0};
    return QStringLiteral("orvanta-archive-%1").arg(next++);
}

// Words for openFile's error when the path is not a regular file. The mode comes from lstat, so a
// symbolic link is named as a link, not as what it points to.
const char *fileKind(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "something else";
}

// Archives a reader of this process found damaged: the monitor's own
// connection (on the engine's thread) checks them at its next use.
std::mutex damageMutex;
// Absolute paths reported by ReadOnly archives, which may run on other threads, hence damageMutex.
// The Keep archive of each path takes its report once.
QSet<QString> damageReported;

void reportDamage(const QString &absolutePath)
{
    std::lock_guard<std::mutex> lock(damageMutex);
    damageReported.insert(absolutePath);
}

// Removes the path and returns whether it was there, so one report makes exactly one check due.
bool takeDamageReport(const QString &absolutePath)
{
    std::lock_guard<std::mutex> lock(damageMutex);
    return damageReported.remove(absolutePath);
}

} // namespace

// The prepared queries of an open archive. They belong to m_db's connection, so closeDatabase
// resets them before closing it, and isOpen() is simply whether they exist.
struct ReadingArchive::Statements
{
    explicit Statements(const QSqlDatabase &db)
        : insert(db)
        , update(db)
        , updateKeepingGap(db)
        , match(db)
        , hourRows(db)
        , rainUpdate(db)
    {
    }

    QSqlQuery insert;
    QSqlQuery update;
    QSqlQuery updateKeepingGap;
    QSqlQuery match;
    QSqlQuery hourRows;
    QSqlQuery rainUpdate;
};

// Nothing is opened here; the first open(), or a call that needs the file, does that. A null clock
// means the system clock, which is used only to stamp set-aside files.
ReadingArchive::ReadingArchive(const QString &path, Mode mode, const Clock *clock)
    : m_path(path)
    , m_mode(mode)
    , m_clock(clock ? clock : &Clock::system())
    , m_connectionName(connectionName())
{
}

ReadingArchive::~ReadingArchive()
{
    close();
}

bool ReadingArchive::isOpen() const
{
    return m_statements != nullptr;
}

// Hands out the notice of the last set-aside once and leaves the message empty, so the caller
// shows it a single time.
QString ReadingArchive::takeSetAsideMessage()
{
    QString message;
    std::swap(message, m_setAsideMessage);
    return message;
}

// Cheap enough to call before every use. It opens the file on first use, with one set-aside
// allowed. Otherwise it runs the integrity check only when one is due in Keep mode: after a
// reader's damage report, a journal left holding data, or a read that met damage.
bool ReadingArchive::open(QString *error)
{
    // The absolute path is worked out once, so a report made by a reader under the same path
    // matches it.
    if (m_absolutePath.isEmpty())
        m_absolutePath = QFileInfo(m_path).absoluteFilePath();
    if (m_mode == Mode::Keep && takeDamageReport(m_absolutePath))
        m_checkDue = true;
    if (!isOpen())
        return openFile(error, true);
    if (m_checkDue && m_mode == Mode::Keep) {
        QString why;
        bool damaged = false;
        // A check that could not run (busy) keeps the current connection and leaves the check due.
        // Only a damaged verdict sets the file aside and opens a new one.
        if (!checkIntegrity(&why, &damaged) && damaged)
            return setAside(why, error) && openFile(error, false);
    }
    return true;
}

// Adds a QSQLITE connection under this archive's name. With immutable set, the file is opened
// through SQLite's URI form with immutable=1, for a reader that cannot make the companion files.
bool ReadingArchive::connectDatabase(bool immutable)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // Waits up to BusyTimeoutMs for another connection's lock before a statement fails as busy.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    if (m_mode == Mode::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    if (immutable) {
        // SQLite's URI form: the path percent-encoded, no locks, no journal.
        options += QStringLiteral(";QSQLITE_OPEN_URI");
        m_db.setDatabaseName(QUrl::fromLocalFile(m_absolutePath).toString(QUrl::FullyEncoded)
                             + QStringLiteral("?immutable=1"));
    } else {
        m_db.setDatabaseName(m_absolutePath);
    }
    m_db.setConnectOptions(options);
    return m_db.open();
}

// Whether SQLite could make -shm beside the file: the folder must be writable, and the -shm path
// must be absent or a regular file. A link or anything else in its place counts as taken.
bool ReadingArchive::companionsCanBeMade() const
{
    const QByteArray folder = QFile::encodeName(QFileInfo(m_absolutePath).absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        return false;
    struct stat info;
    const QByteArray shm = QFile::encodeName(m_absolutePath + QStringLiteral("-shm"));
    return ::lstat(shm.constData(), &info) != 0 || S_ISREG(info.st_mode);
}

// True when -wal exists and is not an empty regular file. A -wal that is not a regular file counts
// as holding data, so it is never ignored.
bool ReadingArchive::journalHoldsData() const
{
    struct stat info;
    const QByteArray wal = QFile::encodeName(m_absolutePath + QStringLiteral("-wal"));
    return ::lstat(wal.constData(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size > 0);
}

bool ReadingArchive::checkIntegrity(QString *why, bool *damaged)
{
    *damaged = false;
    qCDebug(lcArchive).noquote() << "checking" << m_path;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check(3)"))) {
        m_lastError = q.lastError();
        *why = reasonOf(m_lastError);
        *damaged = isDamage(m_lastError);
        // Busy or otherwise kept from looking: looked at again next time.
        return false;
    }
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    if (q.lastError().isValid()) {
        m_lastError = q.lastError();
        *why = reasonOf(m_lastError);
        *damaged = isDamage(m_lastError);
        return false;
    }
    // A check that ran is no longer due, whatever it found. A check that failed to run returned
    // above and stays due.
    m_checkDue = false;
    if (problems == QStringList{QStringLiteral("ok")})
        return true;
    *why = QStringLiteral("SQLite's check found it damaged: %1").arg(problems.value(0).simplified());
    *damaged = true;
    return false;
}

void ReadingArchive::close()
{
    closeDatabase();
}

// Also forgets what was cached about the file (the newest row and the touched times) and assumes
// gaps may be pending, so a reopened or new file is looked at afresh.
void ReadingArchive::closeDatabase()
{
    m_statements.reset();
    if (m_db.isValid()) {
        m_db.close();
        // The handle is dropped before removeDatabase, which otherwise finds the connection still
        // in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_last.reset();
    m_lastLoaded = false;
    m_touched.clear();
    m_gapsMayBePending = true;
}

// Opens from scratch. mayRetry allows one set-aside followed by a single further open with
// mayRetry false, so a new file that fails as well ends in an error rather than a loop.
bool ReadingArchive::openFile(QString *error, bool mayRetry)
{
    closeDatabase();
    if (m_absolutePath.isEmpty())
        m_absolutePath = QFileInfo(m_path).absoluteFilePath();
    const QByteArray native = QFile::encodeName(m_absolutePath);

    // Only a regular file is an archive: SQLite would follow a link, and
    // something else in its place is not ours to rename. The file is only
    // looked at (lstat, access), never opened here: closing any descriptor
    // of it would drop every lock this process holds on it, the writer's
    // included, and another program would then take the live journal away.
    struct stat info;
    bool exists = false;
    if (::lstat(native.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            if (error)
                *error = QStringLiteral("%1 is %2, not a regular file").arg(m_path, QLatin1String(fileKind(info.st_mode)));
            return false;
        }
        exists = true;
        // A file unreadable for lack of permission is set aside only in Keep mode and on the first
        // attempt. Other errno values, and the second attempt, are reported as errors.
        if (::access(native.constData(), R_OK) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            if (m_mode == Mode::Keep && errno == EACCES && mayRetry)
                return setAside(QStringLiteral("cannot be read (%1)").arg(reason), error) && openFile(error, false);
            if (error)
                *error = QStringLiteral("cannot read %1: %2").arg(m_path, reason);
            return false;
        }
    } else if (m_mode == Mode::ReadOnly) {
        // A missing file is an error only for a reader; in Keep mode SQLite creates it.
        if (error)
            *error = QStringLiteral("no archive at %1").arg(m_path);
        return false;
    }
    // A journal left behind with pages in it: the last program that wrote
    // here did not close the file (a crash, a kill, a power cut). The file
    // is checked before anything is added to it. (A reader may leave an
    // empty journal; the last writer to close empties and removes it.)
    if (m_mode == Mode::Keep && exists && journalHoldsData())
        m_checkDue = true;

    // When the connection itself fails, isDamage decides from SQLite's code whether to set the
    // file aside and try once more, as above.
    if (!connectDatabase(false)) {
        m_lastError = m_db.lastError();
        const QString reason = reasonOf(m_lastError);
        const bool damaged = isDamage(m_lastError);
        closeDatabase();
        if (damaged && m_mode == Mode::Keep && mayRetry)
            return setAside(reason, error) && openFile(error, false);
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(m_path, reason);
        return false;
    }

    QString why;
    bool damaged = false;
    bool ready = prepareSchema(&why, &damaged);
    // An immutable retry is made only for a reader whose failure was not damage and that cannot
    // make the companion files.
    if (!ready && !damaged && m_mode == Mode::ReadOnly && !companionsCanBeMade()) {
        // A folder the reader cannot write (or a journal's place taken):
        // SQLite cannot make the shared index a WAL reader needs. With no
        // journal to read, the file alone is the whole archive, and it is
        // read as a file nobody changes meanwhile.
        if (journalHoldsData()) {
            why = QStringLiteral("its journal holds records and the folder cannot be written (%1)").arg(why);
        } else {
            closeDatabase();
            // prepareSchema runs only when the immutable connection opened; otherwise the reason
            // comes from the connection's own error.
            ready = connectDatabase(true) && prepareSchema(&why, &damaged);
            if (!m_db.isOpen())
                why = reasonOf(m_db.lastError());
        }
    }
    // In Keep mode, a due check runs right after opening, before anything is written.
    if (ready && m_checkDue && m_mode == Mode::Keep && !checkIntegrity(&why, &damaged) && damaged)
        ready = false;
    if (!ready) {
        closeDatabase();
        // exists keeps a file that SQLite had only just created from being set aside.
        if (damaged && exists && m_mode == Mode::Keep && mayRetry)
            return setAside(why, error) && openFile(error, false);
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(m_path, why);
        return false;
    }
    m_statements = std::make_unique<Statements>(m_db);
    Statements &s = *m_statements;
    // The statements are prepared once per open. A failure closes everything again, so isOpen()
    // never reports half-prepared statements.
    const bool prepared =
        s.insert.prepare(QStringLiteral("INSERT INTO readings (time, address, source, gap, relative_pressure, raw, "
                                        "solar_radiation) VALUES (?, ?, ?, ?, ?, ?, ?)"))
        && s.update.prepare(QStringLiteral("UPDATE readings SET time = ?, gap = ?, relative_pressure = ?, raw = ?, "
                                           "solar_radiation = ? WHERE id = ?"))
        && s.updateKeepingGap.prepare(QStringLiteral("UPDATE readings SET time = ?, relative_pressure = ?, raw = ?, "
                                                     "solar_radiation = ? WHERE id = ?"))
        && s.match.prepare(QStringLiteral("SELECT id, raw, gap FROM readings WHERE address = ? AND time BETWEEN ? AND ? "
                                          "ORDER BY abs(time - ?) LIMIT 1"))
        && s.hourRows.prepare(QStringLiteral("SELECT %1, rain_step, rain_span FROM readings WHERE time >= ? AND time <= ? "
                                             "ORDER BY time, id").arg(selectColumns()))
        && s.rainUpdate.prepare(QStringLiteral("UPDATE readings SET rain_step = ?, rain_span = ? WHERE id = ?"));
    if (!prepared) {
        const QString reason = QStringLiteral("cannot open %1: %2").arg(m_path, reasonOf(m_db.lastError()));
        closeDatabase();
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

// Reads user_version before changing anything. A newer version is refused without counting as
// damage; a version-0 file that holds objects is another database and counts as damaged; an older
// version is migrated (Keep) or refused (ReadOnly). It ends by checking the three tables and
// reading max(time).
bool ReadingArchive::prepareSchema(QString *why, bool *damaged)
{
    // Takes the query's error as the reason and sets damaged from its SQLite code. It returns
    // false so that each failing step can return it.
    auto failed = [this, why, damaged](const QSqlQuery &q) {
        m_lastError = q.lastError();
        *why = reasonOf(m_lastError);
        *damaged = isDamage(m_lastError);
        return false;
    };
    QSqlQuery q(m_db);
    // Looked at before anything is changed: a file that is not ours is set
    // aside exactly as it was found.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return failed(q);
    const int version = q.value(0).toInt();
    if (version > SchemaVersion) {
        *why = QStringLiteral("it was written by a newer version of the program (schema %1, this one knows %2); "
                              "it is left as it is")
                   .arg(version)
                   .arg(SchemaVersion);
        return false;
    }
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
        return failed(q);
    const int objects = q.value(0).toInt();
    // A new SQLite file has version 0 and no objects. Only that case counts as empty and is
    // migrated from Migrations[0].
    if (version == 0 && objects > 0) {
        *why = QStringLiteral("it is a database of something else");
        *damaged = true;
        return false;
    }
    if (m_mode == Mode::Keep) {
        // A reader never changes the journal; the monitor made it WAL.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
            return failed(q);
        // journal_mode returns the mode actually in force. Anything but wal fails the open,
        // without counting as damage.
        if (!q.next() || q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            *why = QStringLiteral("the journal cannot be switched to WAL");
            return false;
        }
        // A crash of the program never loses a commit in WAL mode; only a
        // power cut may cost the last ones, and never the file. The journal
        // is folded back about every megabyte and cut down to that size, and
        // the cache kept small: a program that runs for months writes a few
        // pages a cycle and reads almost nothing.
        for (const char *pragma : {"PRAGMA synchronous = NORMAL", "PRAGMA wal_autocheckpoint = 256",
                                   "PRAGMA journal_size_limit = 1048576", "PRAGMA cache_size = -512"}) {
            if (!q.exec(QLatin1String(pragma)))
                return failed(q);
        }
    }
    if (version < SchemaVersion) {
        if (m_mode == Mode::ReadOnly) {
            *why = version == 0 ? QStringLiteral("it is empty")
                                : QStringLiteral("its schema %1 is older; the monitor brings it up to date").arg(version);
            return false;
        }
        if (!migrate(version, why)) {
            *damaged = isDamage(m_lastError);
            return false;
        }
    }
    // Every table, and the newest row: a file whose pages are gone shows here.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('readings', 'hours', 'days')"))
        || !q.next())
        return failed(q);
    // All three tables (readings, hours and days) must exist.
    if (q.value(0).toInt() != 3) {
        *why = QStringLiteral("its tables are missing");
        *damaged = true;
        return false;
    }
    if (!q.exec(QStringLiteral("SELECT max(time) FROM readings")) || !q.next())
        return failed(q);
    return true;
}

// Every step from schema from up to SchemaVersion, the rebuild of the sums and the new
// user_version run in one IMMEDIATE transaction, so a failure anywhere rolls back to the old
// schema untouched. VACUUM cannot run inside a transaction, so it comes after the commit.
bool ReadingArchive::migrate(int from, QString *why)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_lastError = q.lastError();
        *why = reasonOf(m_lastError);
        return false;
    }
    for (int version = from; version < SchemaVersion; ++version) {
        // Each step array ends with a nullptr.
        for (const char *const *step = Migrations[version]; *step; ++step) {
            if (!q.exec(QLatin1String(*step))) {
                m_lastError = q.lastError();
                *why = reasonOf(m_lastError);
                q.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
    }
    // Schema 2's rain steps and sums come from the rows brought over.
    if (from < 2 && !rebuildSums()) {
        *why = reasonOf(m_lastError);
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    // The version is ours, not outside input: it cannot be a bound parameter here.
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)) || !q.exec(QStringLiteral("COMMIT"))) {
        m_lastError = q.lastError();
        *why = reasonOf(m_lastError);
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    // The pages the old layout took are given back once (a failure here
    // costs only the space).
    if (from == 1 && !q.exec(QStringLiteral("VACUUM")))
        qCInfo(lcArchive).noquote() << m_path << "could not be compacted:" << reasonOf(q.lastError());
    return true;
}

// Builds every rain step, then every hour and day, from all rows in one ordered pass rather than
// one refreshHour per hour. An empty readings table leaves nothing to do.
bool ReadingArchive::rebuildSums()
{
    QSqlQuery first(m_db);
    if (!first.exec(QStringLiteral("SELECT min(time), max(time) FROM readings")) || !first.next()) {
        m_lastError = first.lastError();
        return false;
    }
    if (first.value(0).isNull())
        return true;
    QVector<qint64> changed;
    // The changed times are not used here, since every hour is rebuilt anyway.
    if (!refreshRainSteps(first.value(0).toLongLong(), first.value(1).toLongLong(), &changed))
        return false;
    // One pass through the rows in time order: a record's values go to the
    // hour it lies in, its rain step to the hour it closes.
    QSqlQuery rows(m_db);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT %1, rain_step, rain_span FROM readings ORDER BY time, id").arg(selectColumns()))) {
        m_lastError = rows.lastError();
        return false;
    }
    QSqlQuery write(m_db);
    write.prepare(QStringLiteral("INSERT OR REPLACE INTO hours (start, %1) VALUES (?%2)")
                      .arg(sumColumns(), QStringLiteral(", ?").repeated(5 + 16 + 4 * SummedCount)));
    // Hours not written yet, keyed by start. A row can add to two of them: its own hour, and
    // through its rain step the hour holding time - 1.
    QMap<qint64, SlotSums> open;
    // Writes and drops each open hour that starts before hour. Rows come in time order, and a row
    // at t adds only to slotStart(t - 1) and slotStart(t), both at or after slotStart(t - 1), so
    // no later row can reach the hours dropped.
    auto flushBefore = [&](qint64 hour) {
        while (!open.isEmpty() && open.firstKey() < hour) {
            open.first().bind(write, open.firstKey());
            if (!run(write))
                return false;
            open.erase(open.begin());
        }
        return true;
    };
    while (rows.next()) {
        const ArchivedRecord r = recordFromQuery(rows);
        if (!flushBefore(slotStart(r.time - 1, HourSlot)))
            return false;
        // The values go to the hour holding r.time.
        open[slotStart(r.time, HourSlot)].addRecord(r);
        // Columns 8 and 9 are rain_step and rain_span. A short step is booked in the hour holding
        // r.time - 1, so a row at exactly 10:00:00 closes the 09:00 hour, which matches
        // refreshHour's window (start, start + 3600].
        if (!rows.value(8).isNull() && rows.value(9).toLongLong() <= LongRainSpan) {
            SlotSums &closing = open[slotStart(r.time - 1, HourSlot)];
            closing.rain += rows.value(8).toLongLong();
            ++closing.rainSteps;
        }
    }
    if (rows.lastError().isValid()) {
        m_lastError = rows.lastError();
        return false;
    }
    if (!flushBefore(std::numeric_limits<qint64>::max()))
        return false;
    // The days from the hours.
    QSqlQuery hours(m_db);
    hours.setForwardOnly(true);
    // The distinct UTC days of the hours just written; refreshDay then sums each day from its
    // hours.
    if (!hours.exec(QStringLiteral("SELECT DISTINCT start - start % 86400 FROM hours ORDER BY 1"))) {
        m_lastError = hours.lastError();
        return false;
    }
    QVector<qint64> days;
    while (hours.next())
        days << hours.value(0).toLongLong();
    for (qint64 day : qAsConst(days)) {
        if (!refreshDay(day))
            return false;
    }
    return true;
}

// Closes the connection and renames the file to <path>.damaged-<UTC stamp>, adding -2, -3, … while
// that name is taken. The -wal and -journal files move with it, and -shm is removed. A failed
// rename of the main file returns false and leaves everything where it was.
bool ReadingArchive::setAside(const QString &reason, QString *error)
{
    closeDatabase();
    // The new file starts without a check due.
    m_checkDue = false;
    const QString stamp = m_clock->now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = m_absolutePath + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_absolutePath + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (::rename(QFile::encodeName(m_absolutePath).constData(), QFile::encodeName(aside).constData()) != 0) {
        const QString message = QStringLiteral("%1 is damaged (%2) and cannot be set aside: %3")
                                    .arg(m_path, reason, QString::fromLocal8Bit(std::strerror(errno)));
        qCWarning(lcArchive).noquote() << message;
        if (error)
            *error = message;
        return false;
    }
    // Its journal belongs with it; the shared-memory index is rebuilt from them.
    for (const char *suffix : {"-wal", "-journal"}) {
        const QString companion = m_absolutePath + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            ::rename(QFile::encodeName(companion).constData(), QFile::encodeName(aside + QLatin1String(suffix)).constData());
    }
    QFile::remove(m_absolutePath + QStringLiteral("-shm"));
    // Kept for takeSetAsideMessage as well as logged.
    m_setAsideMessage = QStringLiteral("%1 was damaged (%2); it was renamed %3 and a new archive started")
                            .arg(m_path, reason, QFileInfo(aside).fileName());
    qCWarning(lcArchive).noquote() << m_setAsideMessage;
    return true;
}

// isBusy masks the code the same way.
bool ReadingArchive::isDamage(const QSqlError &error)
{
    // The primary code, also when the driver hands on an extended one.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    // Besides the two codes, any error whose SQLite text contains "malformed" counts as damage,
    // whatever its code.
    return code == SqliteCorrupt || code == SqliteNotADatabase
           || error.databaseText().contains(QLatin1String("malformed"));
}

// A busy or locked error leaves writeTransaction's connection open for a later try.
bool ReadingArchive::isBusy(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == SqliteBusy || code == SqliteLocked;
}

// run and exec both keep the failing query's error in m_lastError, which fail() and readFailure()
// turn into the message.
bool ReadingArchive::run(QSqlQuery &query)
{
    if (query.exec())
        return true;
    m_lastError = query.lastError();
    return false;
}

bool ReadingArchive::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    m_lastError = q.lastError();
    return false;
}

// Builds "<path>: cannot <doing>: <reason>" from m_lastError, logs it at debug level and hands it
// to error when given. It always returns false so that callers can return it.
bool ReadingArchive::fail(const char *doing, QString *error)
{
    const QString message = QStringLiteral("%1: cannot %2: %3").arg(m_path, QLatin1String(doing), reasonOf(m_lastError));
    qCDebug(lcArchive).noquote() << message;
    if (error)
        *error = message;
    return false;
}

// A Keep archive marks its own check due; a reader reports the path for the Keep archive of the
// same path in this process.
bool ReadingArchive::readFailure(const char *doing, QString *error)
{
    fail(doing, error);
    // Damage a read came upon is checked by the monitor's connection (this
    // one, or the engine's in this process) before its next use, and the
    // file set aside when SQLite's own check agrees.
    if (isDamage(m_lastError)) {
        if (m_mode == Mode::Keep)
            m_checkDue = true;
        else
            reportDamage(m_absolutePath);
    }
    return false;
}

// Runs work between BEGIN IMMEDIATE and COMMIT, with refreshSums just before the commit, so rows
// and their sums change together. On failure everything rolls back and the cached newest row is
// restored. Damage sets the file aside and runs the work once more on the new archive; busy keeps
// the connection; any other failure closes it.
bool ReadingArchive::writeTransaction(const char *doing, const std::function<bool()> &work, QString *error)
{
    if (m_mode == Mode::ReadOnly) {
        if (error)
            *error = QStringLiteral("%1 is open for reading only").arg(m_path);
        return false;
    }
    // Two attempts at most, and the second only after a set-aside.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!open(error))
            return false;
        // Touched times left by an earlier failed run are dropped, so only this transaction's rows
        // are summed.
        m_touched.clear();
        const std::optional<LastRow> last = m_last;
        const bool lastLoaded = m_lastLoaded;
        if (exec(QStringLiteral("BEGIN IMMEDIATE")) && work() && refreshSums() && exec(QStringLiteral("COMMIT")))
            return true;
        // The error is saved first, because the ROLLBACK's own exec would overwrite m_lastError.
        const QSqlError failure = m_lastError;
        exec(QStringLiteral("ROLLBACK"));
        m_lastError = failure;
        // Nothing of the transaction stayed, so neither does what it noted.
        m_last = last;
        m_lastLoaded = lastLoaded;
        if (isDamage(failure)) {
            if (!setAside(reasonOf(failure), error))
                return false;
            continue;   // once more, into the new archive
        }
        fail(doing, error);
        // Busy or locked: the connection is fine and the next write tries
        // again. Anything else (a full disk, a failing device) is opened
        // afresh next time.
        if (!isBusy(failure))
            closeDatabase();
        return false;
    }
    return false;
}

// Notes a time whose hour, and the hour before it (for a rain step ending there), must be summed
// again before the commit.
void ReadingArchive::touch(qint64 time)
{
    m_touched << time;
}

// Recomputes the rain steps from the earliest to the latest touched time and adds the times of
// rows whose step changed. It then rebuilds each hour holding such a time t or t - 1, and each day
// of those hours.
bool ReadingArchive::refreshSums()
{
    if (m_touched.isEmpty())
        return true;
    const auto [lo, hi] = std::minmax_element(m_touched.cbegin(), m_touched.cend());
    QVector<qint64> times = m_touched;
    if (!refreshRainSteps(*lo, *hi, &times))
        return false;
    QVector<qint64> hours;
    // A row at 10:00:00 gives the hours 10:00 and 09:00: its values belong to the first, its rain
    // step to the second.
    for (qint64 time : qAsConst(times))
        hours << slotStart(time, HourSlot) << slotStart(time - 1, HourSlot);
    std::sort(hours.begin(), hours.end());
    hours.erase(std::unique(hours.begin(), hours.end()), hours.end());
    QVector<qint64> days;
    for (qint64 hour : qAsConst(hours)) {
        if (!refreshHour(hour))
            return false;
        // The hours are sorted and unique, so their days come in order and comparing with the last
        // one added keeps each day once.
        if (days.isEmpty() || days.last() != slotStart(hour, DaySlot))
            days << slotStart(hour, DaySlot);
    }
    for (qint64 day : qAsConst(days)) {
        if (!refreshDay(day))
            return false;
    }
    m_touched.clear();
    return true;
}

// Recomputes rain_step and rain_span for the rows from the last rain row before from through the
// first rain row after to, and writes only those that differ, adding their times to changed. With
// no rain row before from, the scan starts at from and the first rain row gets no step.
bool ReadingArchive::refreshRainSteps(qint64 from, qint64 to, QVector<qint64> *changed)
{
    // From the last row with rain before from: the steps of every row up to
    // and including the first one with rain after to follow from it.
    std::optional<std::pair<qint64, qint64>> start;   // time and id
    {
        QSqlQuery back(m_db);
        back.setForwardOnly(true);
        // Walks back until it meets a row with a rain reading; rows without rain are passed over.
        back.prepare(QStringLiteral("SELECT %1 FROM readings WHERE time < ? ORDER BY time DESC, id DESC").arg(selectColumns()));
        back.addBindValue(from);
        if (!run(back))
            return false;
        while (back.next()) {
            const ArchivedRecord r = recordFromQuery(back);
            if (rainReading(r)) {
                start = std::make_pair(r.time, r.id);
                break;
            }
        }
    }
    QSqlQuery rows(m_db);
    rows.setForwardOnly(true);
    rows.prepare(QStringLiteral("SELECT %1, rain_step, rain_span FROM readings WHERE time >= ? ORDER BY time, id")
                     .arg(selectColumns()));
    rows.addBindValue(start ? start->first : from);
    if (!run(rows))
        return false;
    struct Change
    {
        qint64 id;
        QVariant step;
        QVariant span;
    };
    QVector<Change> changes;
    // Rows at the start row's time but ahead of its id are skipped until the start row itself
    // comes up. With no start row, every row counts from the first one.
    bool reached = !start;
    std::optional<std::pair<qint64, quint16>> before;   // time and address of the row before
    std::optional<RainReading> lastRain;
    bool breakSince = false;
    while (rows.next()) {
        const ArchivedRecord r = recordFromQuery(rows);
        if (!reached) {
            if (r.id != start->second)
                continue;
            reached = true;
            before = std::make_pair(r.time, r.address);
            lastRain = rainReading(r);
            continue;
        }
        // A row after a lost gap, or one out of the station's order (followsOn), breaks the chain:
        // the next rain row then gets no step from the rain row before the break.
        bool broken = r.gapBefore == GapBefore::Lost;
        if (before && !followsOn(before->second, before->first, r.address, r.time))
            broken = true;
        before = std::make_pair(r.time, r.address);
        breakSince = breakSince || broken;
        const std::optional<RainReading> rain = rainReading(r);
        QVariant step = QtCompat::nullVariant(QMetaType::Int);
        QVariant span = QtCompat::nullVariant(QMetaType::LongLong);
        if (rain) {
            if (lastRain && !breakSince) {
                if (const std::optional<int> counts = rainStep(*lastRain, *rain)) {
                    step = *counts;
                    span = rain->time - lastRain->time;
                }
            }
            // breakSince is reset only at a rain row, so a break among rows without rain still
            // parts the two rain rows around it.
            lastRain = rain;
            breakSince = false;
        }
        const QVariant oldStep = rows.value(8);
        const QVariant oldSpan = rows.value(9);
        // Compares both nullness and values, so unchanged rows are not rewritten and their hours
        // are not summed again.
        if (oldStep.isNull() != step.isNull() || oldSpan.isNull() != span.isNull()
            || (!step.isNull() && (oldStep.toLongLong() != step.toLongLong() || oldSpan.toLongLong() != span.toLongLong()))) {
            changes.append(Change{r.id, step, span});
            changed->append(r.time);
        }
        // Stops after the first rain row past to, whose reading every later step starts from.
        if (rain && r.time > to)
            break;
    }
    if (rows.lastError().isValid()) {
        m_lastError = rows.lastError();
        return false;
    }
    // Ends the read of readings before the updates below write to the same table.
    rows.finish();
    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("UPDATE readings SET rain_step = ?, rain_span = ? WHERE id = ?"));
    for (const Change &c : qAsConst(changes)) {
        update.addBindValue(c.step);
        update.addBindValue(c.span);
        update.addBindValue(c.id);
        if (!run(update))
            return false;
    }
    return true;
}

// Reads the rows in [start, start + 3600]. Values come from the rows before the hour's end and
// short rain steps from the rows after its start, so the row exactly at start + 3600 adds its step
// here and its values to the next hour.
bool ReadingArchive::refreshHour(qint64 start)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1, rain_step, rain_span FROM readings WHERE time >= ? AND time <= ? "
                             "ORDER BY time, id").arg(selectColumns()));
    q.addBindValue(start);
    q.addBindValue(start + HourSlot);
    if (!run(q))
        return false;
    SlotSums sums;
    while (q.next()) {
        const qint64 time = q.value(1).toLongLong();
        if (time < start + HourSlot)
            sums.addRecord(recordFromQuery(q));
        if (time > start && !q.value(8).isNull() && q.value(9).toLongLong() <= LongRainSpan) {
            sums.rain += q.value(8).toLongLong();
            ++sums.rainSteps;
        }
    }
    return writeSums(QStringLiteral("hours"), start, &sums);
}

// Merges the hours in [start, start + 86400). A day without hours is empty, and writeSums deletes
// its row.
bool ReadingArchive::refreshDay(qint64 start)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT start, %1 FROM hours WHERE start >= ? AND start < ?").arg(sumColumns()));
    q.addBindValue(start);
    q.addBindValue(start + DaySlot);
    if (!run(q))
        return false;
    SlotSums sums;
    while (q.next())
        sums.merge(SlotSums::fromQuery(q));
    return writeSums(QStringLiteral("days"), start, &sums);
}

// The slot comes in through a void pointer because SlotSums is local to this file. An empty slot
// deletes the row, so hours and days keep no rows for empty slots.
bool ReadingArchive::writeSums(const QString &table, qint64 start, const void *sumsOfSlot)
{
    const SlotSums &sums = *static_cast<const SlotSums *>(sumsOfSlot);
    // The table is one of the archive's own two names.
    QSqlQuery q(m_db);
    if (sums.empty()) {
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE start = ?").arg(table));
        q.addBindValue(start);
    } else {
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (start, %2) VALUES (?%3)")
                      .arg(table, sumColumns(), QStringLiteral(", ?").repeated(5 + 16 + 4 * SummedCount)));
        sums.bind(q, start);
    }
    return run(q);
}

// Binds in the column order of the prepared insert. The row's time is touched so that its hour is
// summed before the commit.
bool ReadingArchive::storeRow(const ArchivedRecord &row, qint64 *id)
{
    QSqlQuery &q = m_statements->insert;
    q.addBindValue(row.time);
    q.addBindValue(int(row.address));
    q.addBindValue(int(row.source));
    q.addBindValue(int(row.gapBefore));
    q.addBindValue(pressureHundredths(row));
    q.addBindValue(row.raw);
    q.addBindValue(radiationTenths(row));
    if (!run(q))
        return false;
    // lastInsertId gives the new row's id, which storeLive keeps in m_last.
    if (id)
        *id = q.lastInsertId().toLongLong();
    touch(row.time);
    return true;
}

// keepGap picks the statement without the gap column, so the row's gap mark stays as it was.
bool ReadingArchive::updateRow(qint64 id, const ArchivedRecord &row, bool keepGap)
{
    QSqlQuery &q = keepGap ? m_statements->updateKeepingGap : m_statements->update;
    q.addBindValue(row.time);
    if (!keepGap)
        q.addBindValue(int(row.gapBefore));
    q.addBindValue(pressureHundredths(row));
    q.addBindValue(row.raw);
    q.addBindValue(radiationTenths(row));
    q.addBindValue(id);
    if (!run(q))
        return false;
    // Only the new time is touched here; callers touch the old one themselves, since the row may
    // move out of its hour.
    touch(row.time);
    return true;
}

// Caches the newest row (by time, then id) until closeDatabase, or a rolled-back write, restores
// or resets it. An empty archive leaves m_last empty but marked as loaded.
bool ReadingArchive::loadLast()
{
    if (m_lastLoaded)
        return true;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT id, time, address FROM readings ORDER BY time DESC, id DESC LIMIT 1"))) {
        m_lastError = q.lastError();
        return false;
    }
    m_last.reset();
    if (q.next())
        m_last = LastRow{q.value(0).toLongLong(), q.value(1).toLongLong(), quint16(q.value(2).toInt())};
    m_lastLoaded = true;
    return true;
}

// Stores a live reading: an update of the newest row when it is the same station record, otherwise
// a new row, finishing the row before it when the station moved on by exactly one record.
bool ReadingArchive::storeLive(const LiveRecord &live, QString *error)
{
    if (live.current.size() < StationHistory::RecordBytes) {
        if (error)
            *error = QStringLiteral("%1: a record of %2 bytes is no record").arg(m_path).arg(live.current.size());
        return false;
    }
    // A record is stamped when it was read. A clock behind the newest row
    // would put it among the rows of the past, out of the station's order,
    // and its history would later come twice: nothing is stored until the
    // clock is past the newest row again. The station's own current record
    // keeps its row; only its values are brought up to date.
    m_clockBehind = false;
    // This runs outside the transaction and only in Keep mode. A reading of the record that is
    // already newest (same pointer) passes, and the update below keeps the later of the two times.
    if (m_mode == Mode::Keep && open(error) && loadLast() && m_last && live.time < m_last->time
        && !(m_last->address == live.pointer)) {
        m_clockBehind = true;
        if (error)
            *error = QStringLiteral("%1: the clock is behind the newest record (%2 UTC); readings are not archived "
                                    "until it is right")
                         .arg(m_path, QDateTime::fromSecsSinceEpoch(m_last->time, Qt::UTC)
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        qCDebug(lcArchive).noquote() << "a reading at" << live.time << "is older than the newest row";
        return false;
    }
    return writeTransaction("store the reading", [this, &live] {
        if (!loadLast())
            return false;
        // With a delay byte of 3 read at 12:00:00, currentStart is 11:57:00, and a newest row at
        // the same pointer from 11:55:00 or later (two minutes of slack) is the same record.
        const qint64 slack = HistoryWalk::MatchSlackSeconds;
        // The station started its current record this long ago.
        const qint64 currentStart = live.time - qint64(quint8(live.current[0])) * 60;
        ArchivedRecord current = archivedRecord(live.current, live.stationAltitude, live.time, live.pointer,
                                                RecordSource::Live, m_solarCoefficient);
        // The old time is touched, since the row may move to a later hour.
        if (m_last && m_last->address == live.pointer && m_last->time >= currentStart - slack) {
            // The same record as last time, with newer values; a clock set
            // back leaves it where it was.
            current.time = std::max(m_last->time, live.time);
            touch(m_last->time);
            if (!updateRow(m_last->id, current, true))
                return false;
            m_last->time = current.time;
            return true;
        }

        // The gap stays pending unless the record before this one turns out to be the newest row.
        current.gapBefore = GapBefore::Pending;
        const bool previousInRing = StationHistory::isRecordAddress(live.pointer)
                                    && live.previous.size() >= StationHistory::RecordBytes;
        // For example, if the record before has a delay byte of 5 and currentStart is 11:57:00,
        // the newest row matches when its time lies between 11:50:00 and 11:59:00. It is then
        // rewritten with the final bytes and stamped 11:57:00.
        if (m_last && previousInRing && m_last->address == StationHistory::previousRecord(live.pointer)) {
            // The station moved on by one record since the last row, and this
            // read brought that record as it was finally stored.
            const qint64 storedAt = currentStart;
            const qint64 startedAt = storedAt - qint64(quint8(live.previous[0])) * 60;
            if (m_last->time >= startedAt - slack && m_last->time <= storedAt + slack) {
                const ArchivedRecord finished = archivedRecord(live.previous, live.stationAltitude, storedAt,
                                                               m_last->address, RecordSource::Live,
                                                               m_solarCoefficient);
                touch(m_last->time);
                if (!updateRow(m_last->id, finished, true))
                    return false;
                current.gapBefore = GapBefore::None;
            }
        }
        qint64 id = 0;
        if (!storeRow(current, &id))
            return false;
        // m_last follows the insert, so the next reading in this process needs no query; a
        // rollback restores the saved one.
        m_last = LastRow{id, live.time, live.pointer};
        if (current.gapBefore == GapBefore::Pending)
            m_gapsMayBePending = true;
        return true;
    }, error);
}

// Lists every row marked gap = 1, oldest first, with the time of the row before each. after is the
// previous time of the oldest gap, and resume is the newest gap's row, from which a walk can carry
// on. Nothing is looked up while no write has left a gap since the last look.
ReadingArchive::BackfillTarget ReadingArchive::backfillTarget(QString *error)
{
    BackfillTarget target;
    if (!open(error) || !m_gapsMayBePending)
        return target;
    QSqlQuery pending(m_db);
    pending.setForwardOnly(true);
    if (!pending.exec(QStringLiteral("SELECT id, time FROM readings WHERE gap = 1 ORDER BY time, id"))) {
        m_lastError = pending.lastError();
        readFailure("look for gaps", error);
        return target;
    }
    QSqlQuery before(m_db);
    before.prepare(QStringLiteral("SELECT max(time) FROM readings WHERE time < ?"));
    while (pending.next()) {
        PendingGap gap;
        gap.rowId = pending.value(0).toLongLong();
        gap.time = pending.value(1).toLongLong();
        before.addBindValue(gap.time);
        // The time of the row before each gap, bound and run once per gap.
        if (!run(before) || !before.next()) {
            readFailure("look for gaps", error);
            return BackfillTarget();
        }
        // A gap row that is the archive's oldest row has no previousTime.
        if (!before.value(0).isNull())
            gap.previousTime = before.value(0).toLongLong();
        target.gaps << gap;
    }
    if (!target.gaps.isEmpty()) {
        target.after = target.gaps.first().previousTime;
        QSqlQuery newest(m_db);
        newest.prepare(QStringLiteral("SELECT address, raw FROM readings WHERE id = ?"));
        newest.addBindValue(target.gaps.last().rowId);
        // A failure here only leaves resume unset, so a walk then starts from the current record.
        if (run(newest) && newest.next()) {
            WalkResume resume;
            resume.address = quint16(newest.value(0).toInt());
            resume.time = target.gaps.last().time;
            resume.bytes = newest.value(1).toByteArray();
            target.resume = resume;
        }
    }
    // Until a write leaves a new gap, there is no need to look again.
    m_gapsMayBePending = target.pending();
    return target;
}

// True when the walk ended without reaching the archive and some gap spans the oldest record
// found. That gap's previous row lies more than the slack before that record while the gap row
// lies after it, so the records in between are gone.
bool ReadingArchive::lossBeforeOldest(const BackfillTarget &target, HistoryWalk::End end,
                                      std::optional<qint64> oldestTime)
{
    if (end == HistoryWalk::End::ReachedArchive || !oldestTime)
        return false;
    return std::any_of(target.gaps.cbegin(), target.gaps.cend(), [oldestTime](const PendingGap &gap) {
        return gap.previousTime && *gap.previousTime + HistoryWalk::MatchSlackSeconds < *oldestTime
               && gap.time > *oldestTime;
    });
}

// Stores a walk's records oldest first, matching each to a row at the same address within the
// minutes the record covered. A new record is inserted, an unchanged one skipped, and a changed
// one rewritten, keeping its source and, unless it is marked lost, its gap.
bool ReadingArchive::storeHistoryRows(const QVector<HistoryRecord> &oldestFirst, double stationAltitude,
                                      bool markOldestAsGap)
{
    QSqlQuery &match = m_statements->match;
    for (int i = 0; i < oldestFirst.size(); ++i) {
        const HistoryRecord &record = oldestFirst.at(i);
        ArchivedRecord row = archivedRecord(record.bytes, stationAltitude, record.time, record.address,
                                            RecordSource::History, m_solarCoefficient);
        const bool lostBefore = i == 0 && markOldestAsGap;
        row.gapBefore = lostBefore ? GapBefore::Lost : GapBefore::None;
        // The same station record: at its address within the minutes it
        // covered (a lap of the ring later the address holds another).
        const qint64 span = qint64(quint8(record.bytes[0])) * 60;
        // A record at 12:10:00 with a delay byte of 5 matches rows at its address from 12:03:00 to
        // 12:12:00, the nearest in time first.
        match.addBindValue(int(record.address));
        match.addBindValue(record.time - span - HistoryWalk::MatchSlackSeconds);
        match.addBindValue(record.time + HistoryWalk::MatchSlackSeconds);
        match.addBindValue(record.time);
        if (!run(match))
            return false;
        if (!match.next()) {
            // The shared match statement is reset before the insert so that it can be bound again
            // for the next record.
            match.finish();
            if (!storeRow(row, nullptr))
                return false;
            continue;
        }
        const qint64 id = match.value(0).toLongLong();
        const bool sameBytes = match.value(1).toByteArray() == record.bytes;
        match.finish();
        // With markOldestAsGap, the oldest record's row is rewritten even when its bytes are the
        // same, so that it takes the lost mark.
        if (sameBytes && !lostBefore)
            continue;
        // A live row of it gets the bytes as the station finally stored
        // them; where it came from stays as it was.
        QSqlQuery old(m_db);
        old.prepare(QStringLiteral("SELECT time, source, gap FROM readings WHERE id = ?"));
        old.addBindValue(id);
        if (!run(old) || !old.next())
            return false;
        // The row's old time is touched too, since the update may move it to another hour.
        touch(old.value(0).toLongLong());
        row.source = RecordSource(old.value(1).toInt());
        if (!lostBefore)
            row.gapBefore = GapBefore(old.value(2).toInt());
        if (!updateRow(id, row, false))
            return false;
    }
    return true;
}

// An empty list needs no transaction.
bool ReadingArchive::storeHistory(const QVector<HistoryRecord> &oldestFirst, double stationAltitude,
                                  bool markOldestAsGap, QString *error)
{
    if (oldestFirst.isEmpty())
        return true;
    return writeTransaction("store the station's history", [&] {
        return storeHistoryRows(oldestFirst, stationAltitude, markOldestAsGap);
    }, error);
}

// Stores a walk's records and settles each pending gap by how far the walk got, where walkedTo is
// the oldest time reached. While the walk goes on, a gap it got past is cleared, and one it has
// entered moves its mark to the oldest row stored. Once the walk is over, gaps it did not reach
// become lost unless it reached the archive.
bool ReadingArchive::storeWalked(const QVector<HistoryRecord> &oldestFirst, double stationAltitude,
                                 const BackfillTarget &target, std::optional<qint64> walkedTo, HistoryWalk::End end,
                                 QString *error)
{
    // With no records there is nothing to write, unless a finished walk still has gaps to settle.
    if (oldestFirst.isEmpty() && (end == HistoryWalk::End::NotYet || !target.pending()))
        return true;
    return writeTransaction("store the station's history", [&] {
        if (!storeHistoryRows(oldestFirst, stationAltitude, false))
            return false;
        // Each gap's rows: after the row before it, up to its own.
        QSqlQuery clear(m_db);
        // Clears every pending mark in (after, gap.time], the gap's own row included, as well as
        // any row just stored inside that range.
        clear.prepare(QStringLiteral("UPDATE readings SET gap = 0 WHERE gap = 1 AND time > ? AND time <= ?"));
        QSqlQuery mark(m_db);
        // Puts the new state on the oldest row in that range, which after a partial walk is the
        // oldest record it stored.
        mark.prepare(QStringLiteral("UPDATE readings SET gap = ? WHERE id = (SELECT id FROM readings "
                                    "WHERE time > ? AND time <= ? ORDER BY time, id LIMIT 1)"));
        const qint64 slack = HistoryWalk::MatchSlackSeconds;
        for (const PendingGap &gap : target.gaps) {
            const qint64 after = gap.previousTime ? *gap.previousTime : NoTime;
            // A gap whose previous row is at 08:00:00 counts as reached once the walk got back to
            // 08:02:00 or earlier.
            const bool reached = walkedTo && gap.previousTime && *walkedTo <= *gap.previousTime + slack;
            std::optional<GapBefore> state;
            if (end != HistoryWalk::End::NotYet) {
                // The walk is over: what it did not reach is lost, unless it
                // reached the archive or nothing older was ever archived.
                if (end != HistoryWalk::End::ReachedArchive && gap.previousTime && !reached)
                    state = GapBefore::Lost;
                else
                    state = GapBefore::None;
            } else if (reached) {
                state = GapBefore::None;
            } else if (walkedTo && *walkedTo < gap.time) {
                // Under way into this gap: the records not read yet lie
                // before the oldest one stored, which now carries the mark.
                state = GapBefore::Pending;
            } else {
                continue;   // not reached yet
            }
            clear.addBindValue(after);
            clear.addBindValue(gap.time);
            if (!run(clear))
                return false;
            if (*state != GapBefore::None) {
                mark.addBindValue(int(*state));
                mark.addBindValue(after);
                mark.addBindValue(gap.time);
                if (!run(mark))
                    return false;
                m_gapsMayBePending = true;
            }
            // Both the gap's row and the oldest point reached are touched, so the hours whose gap
            // marks changed are summed again.
            touch(gap.time);
            if (walkedTo)
                touch(std::max(*walkedTo, after));
        }
        return true;
    }, error);
}

bool ReadingArchive::closeGaps(const BackfillTarget &target, HistoryWalk::End end, std::optional<qint64> oldestTime,
                               QString *error)
{
    if (!target.pending())
        return true;
    return writeTransaction("close the gaps", [&] {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("UPDATE readings SET gap = ? WHERE id = ? AND gap = 1"));
        for (const PendingGap &gap : target.gaps) {
            GapBefore state = GapBefore::Lost;
            if (end == HistoryWalk::End::ReachedArchive || !gap.previousTime)
                state = GapBefore::None;
            else if (oldestTime && *oldestTime <= *gap.previousTime + HistoryWalk::MatchSlackSeconds)
                state = GapBefore::None;   // the history reached back to the row before
            else if (oldestTime && gap.time > *oldestTime)
                state = GapBefore::None;   // the loss lies before the oldest record found
            q.addBindValue(int(state));
            q.addBindValue(gap.rowId);
            if (!run(q))
                return false;
            touch(gap.time);
        }
        return true;
    }, error);
}

// --- reading ---------------------------------------------------------------

ArchivedRecord ReadingArchive::recordFromQuery(const QSqlQuery &q) const
{
    // Every value comes from the record's own bytes, decoded as when it was
    // stored; only the relative pressure depends on the altitude of then.
    ArchivedRecord r = archivedRecord(q.value(6).toByteArray(), 0.0, q.value(1).toLongLong(),
                                      quint16(q.value(2).toInt()), RecordSource(q.value(3).toInt()));
    r.id = q.value(0).toLongLong();
    r.gapBefore = GapBefore(q.value(4).toInt());
    // The record above is decoded without the altitude and coefficient in force when it was
    // stored. The pressure and radiation kept with the row replace those two values.
    const QVariant pressure = q.value(5);
    r.values[size_t(Quantity::RelativePressure)] =
        pressure.isNull() ? std::nullopt : std::optional<double>(pressure.toLongLong() / 100.0);
    // Likewise the solar radiation, with the coefficient of then.
    const QVariant radiation = q.value(7);
    r.values[size_t(Quantity::SolarRadiation)] =
        radiation.isNull() ? std::nullopt : std::optional<double>(radiation.toLongLong() / 10.0);
    return r;
}

// Gives 0 both for an empty archive and on failure; error tells the two apart.
int ReadingArchive::recordCount(QString *error)
{
    if (!open(error))
        return 0;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM readings")) || !q.next()) {
        m_lastError = q.lastError();
        readFailure("count the records", error);
        return 0;
    }
    return q.value(0).toInt();
}

// nullopt both when there are no rows and on failure, where error is set.
std::optional<ArchivedRecord> ReadingArchive::newestRecord(QString *error)
{
    if (!open(error))
        return std::nullopt;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM readings ORDER BY time DESC, id DESC LIMIT 1").arg(selectColumns()))) {
        m_lastError = q.lastError();
        readFailure("read the newest record", error);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return recordFromQuery(q);
}

// Visits the rows in [from, to) by time, then id; an invalid bound is open. visit returning false
// stops early, which still counts as success.
bool ReadingArchive::forEachRecord(const QDateTime &from, const QDateTime &to,
                                   const std::function<bool(const ArchivedRecord &)> &visit, QString *error)
{
    if (!open(error))
        return false;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM readings WHERE time >= ? AND time < ? ORDER BY time, id")
                  .arg(selectColumns()));
    q.addBindValue(secondsOf(from, NoTime));
    q.addBindValue(secondsOf(to, std::numeric_limits<qint64>::max()));
    if (!run(q))
        return readFailure("read the records", error);
    while (q.next()) {
        if (!visit(recordFromQuery(q)))
            return true;
    }
    if (q.lastError().isValid()) {
        m_lastError = q.lastError();
        return readFailure("read the records", error);
    }
    return true;
}

// Failures reach the caller only through error; the result holds whatever was read before them.
QVector<ArchivedRecord> ReadingArchive::records(const QDateTime &from, const QDateTime &to, QString *error)
{
    QVector<ArchivedRecord> result;
    forEachRecord(from, to, [&result](const ArchivedRecord &r) {
        result << r;
        return true;
    }, error);
    return result;
}

// The first record from from through until, inclusive, that holds every listed quantity. until + 1
// turns the inclusive end into forEachRecord's exclusive one, and the largest qint64 means no end.
std::optional<ArchivedRecord> ReadingArchive::oldestRecordWith(const QVector<Quantity> &quantities, qint64 from,
                                                               qint64 until, QString *error)
{
    // Cleared first, so the caller can tell "none found" (empty error) from a failed read.
    if (error)
        error->clear();
    // Values live in the record's bytes, so the test runs on the decoded
    // record; the window is short (the server's resend window).
    std::optional<ArchivedRecord> found;
    const bool read = forEachRecord(
        QDateTime::fromSecsSinceEpoch(from, Qt::UTC),
        until == std::numeric_limits<qint64>::max() ? QDateTime() : QDateTime::fromSecsSinceEpoch(until + 1, Qt::UTC),
        [&](const ArchivedRecord &r) {
            for (const Quantity quantity : quantities) {
                if (!r.values[size_t(quantity)])
                    return true;
            }
            found = r;
            return false;
        },
        error);
    if (!read)
        return std::nullopt;
    return found;
}

namespace {

// Seconds in the archive, milliseconds on a chart: the first second at or
// after a time in ms, so [from, to) in ms keeps its meaning in seconds.
qint64 ceilSeconds(qint64 ms)
{
    // ceilSeconds(1500) = -floorDiv(-1500, 1000) = 2, and ceilSeconds(2000) = 2.
    return -floorDiv(-ms, 1000);
}

} // namespace

// Splits [from, to) into buckets of equal width and gives each bucket that has values its min, max
// and mean. A bucket without values is left out, but its break carries over to the next bucket
// shown.
Series ReadingArchive::series(Quantity quantity, const QDateTime &from, const QDateTime &to, int buckets,
                              QString *error)
{
    Series series;
    series.quantity = quantity;
    series.from = from.toUTC();
    series.to = to.toUTC();
    if (!from.isValid() || !to.isValid() || buckets < 1 || to <= from) {
        if (error)
            *error = QStringLiteral("no time range for a series");
        return series;
    }
    const qint64 start = from.toSecsSinceEpoch();
    const qint64 end = to.toSecsSinceEpoch();
    // The width is rounded up: 3600 seconds in 7 buckets gives 515-second buckets, and the last
    // one is cut off at to.
    const qint64 width = std::max<qint64>(1, (end - start + buckets - 1) / buckets);
    series.bucketSeconds = width;
    // A break in a bucket keeps lines away from it on both sides: where in
    // the bucket it lies is not known.
    struct Open
    {
        qint64 index = -1;
        SeriesBucket bucket;
        double sum = 0.0;
        bool broken = false;
    } open;
    bool breakSince = false;
    auto close = [&] {
        if (open.index < 0)
            return;
        if (open.bucket.count == 0) {
            breakSince = breakSince || open.broken;
        } else {
            open.bucket.start = QDateTime::fromSecsSinceEpoch(start + open.index * width, Qt::UTC);
            open.bucket.end = QDateTime::fromSecsSinceEpoch(std::min(end, start + (open.index + 1) * width), Qt::UTC);
            open.bucket.mean = open.sum / open.bucket.count;
            open.bucket.gapBefore = breakSince || open.broken;
            // A break inside this bucket also marks the next bucket shown.
            breakSince = open.broken;
            series.buckets << open.bucket;
        }
        open = Open();
    };
    const bool read = forEachRecord(from, to, [&](const ArchivedRecord &r) {
        const qint64 index = (r.time - start) / width;
        if (index != open.index) {
            close();
            open.index = index;
        }
        const std::optional<double> v = r.value(quantity);
        // A record without the value, or with any gap mark, breaks the bucket.
        if (!v || r.gapBefore != GapBefore::None)
            open.broken = true;
        if (v) {
            SeriesBucket &b = open.bucket;
            b.minimum = b.count == 0 ? *v : std::min(b.minimum, *v);
            b.maximum = b.count == 0 ? *v : std::max(b.maximum, *v);
            ++b.count;
            open.sum += *v;
        }
        return true;
    }, error);
    // After a failed read, the series holds only the buckets closed before it, and error tells
    // what happened.
    if (!read)
        return series;
    close();
    return series;
}

// The min, max, mean and count of a quantity for each local day from first to last in zone; days
// without values are left out. The hour sums are used when every day bound falls on a whole UTC
// hour, and the rows are read otherwise.
QVector<DailySummary> ReadingArchive::dailySummaries(Quantity quantity, const QDate &first, const QDate &last,
                                                     const QTimeZone &zone, QString *error)
{
    QVector<DailySummary> days;
    if (!first.isValid() || !last.isValid() || last < first || !zone.isValid()) {
        if (error)
            *error = QStringLiteral("no days to sum up");
        return days;
    }
    if (!open(error))
        return days;
    // Where each day begins, as the zone has it (a day may be 23 or 25 hours).
    QVector<qint64> bounds;
    // last.addDays(1) adds the end of the last day, so bounds holds one entry more than there are
    // days.
    for (QDate d = first; d <= last.addDays(1); d = d.addDays(1))
        bounds << QDateTime(d, QTime(0, 0), zone).toSecsSinceEpoch();
    const int index = summedIndex(quantity);
    bool hourly = index >= 0;
    // In a zone whose offset is, say, half an hour, the day bounds fall inside hours, so the rows
    // are read instead.
    for (qint64 b : qAsConst(bounds))
        hourly = hourly && slotStart(b, HourSlot) == b;

    int day = 0;
    DailySummary current;
    SlotSums::Values values;
    const double scale = scaleOf(quantity);
    auto flush = [&] {
        if (values.n > 0) {
            current.date = first.addDays(day);
            current.minimum = values.min / scale;
            current.maximum = values.max / scale;
            current.count = values.n;
            current.mean = double(values.sum) / values.n / scale;
            days << current;
        }
        current = DailySummary();
        values = SlotSums::Values();
    };
    // Flushes the current day and moves on while time is at or past that day's end. A day with no
    // values writes nothing.
    auto advanceTo = [&](qint64 time) {
        while (day + 1 < bounds.size() && time >= bounds.at(day + 1)) {
            flush();
            ++day;
        }
    };
    if (hourly) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT start, %1_n, %1_min, %1_max, %1_sum FROM hours "
                                 "WHERE start >= ? AND start < ? AND %1_n > 0 ORDER BY start")
                      .arg(QLatin1String(quantityColumn(quantity))));
        q.addBindValue(bounds.first());
        q.addBindValue(bounds.last());
        if (!run(q)) {
            readFailure("sum up the days", error);
            return QVector<DailySummary>();
        }
        while (q.next()) {
            advanceTo(q.value(0).toLongLong());
            // The hour's values are already scaled integers; flush divides them by scale.
            SlotSums::add(values, SlotSums::Values{q.value(1).toInt(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                                                   q.value(4).toLongLong()});
        }
    } else {
        const bool read = forEachRecord(QDateTime::fromSecsSinceEpoch(bounds.first(), Qt::UTC),
                                        QDateTime::fromSecsSinceEpoch(bounds.last(), Qt::UTC),
                                        [&](const ArchivedRecord &r) {
            advanceTo(r.time);
            if (const std::optional<double> v = r.value(quantity)) {
                const qint64 scaled = std::llround(*v * scale);
                SlotSums::add(values, SlotSums::Values{1, scaled, scaled, scaled});
            }
            return true;
        }, error);
        if (!read)
            return QVector<DailySummary>();
    }
    flush();
    return days;
}

// ---- what a chart reads -------------------------------------------------------

bool ReadingArchive::columnValues(Quantity quantity, qint64 fromMs, qint64 toMs, int columns,
                                  QVector<ColumnValues> *result, QString *error)
{
    result->clear();
    // An empty range, or no columns, gives an empty result rather than an error.
    if (columns < 1 || toMs <= fromMs)
        return true;
    if (!open(error))
        return false;
    const qint64 span = toMs - fromMs;
    const qint64 first = ceilSeconds(fromMs);
    const qint64 last = ceilSeconds(toMs);
    // The coarsest sums that still give a value per column, for the whole
    // slots inside the range; the rows themselves at its ragged ends.
    const int index = summedIndex(quantity);
    qint64 slot = 0;
    // Sums are used only for a quantity that has them, and only when one column spans at least a
    // day (days) or an hour (hours). A 30-day range takes days in 30 columns and hours in 100
    // columns.
    if (index >= 0)
        slot = span / columns >= DaySlot * 1000 ? DaySlot : span / columns >= HourSlot * 1000 ? HourSlot : 0;
    qint64 inner = first;
    qint64 outer = first;
    if (slot > 0) {
        // inner is the first slot boundary at or after first, and outer the last one at or before
        // last. The slots in [inner, outer) come from the sums; [first, inner) and [outer, last)
        // come from the rows. When no whole slot fits, everything is read from the rows.
        inner = -floorDiv(-first, slot) * slot;
        outer = floorDiv(last, slot) * slot;
        if (outer <= inner)
            inner = outer = first;
    }
    QMap<int, ColumnValues> byColumn;
    // A time's column is (ms - fromMs) * columns / span, so a slot counts in the column of its
    // start.
    auto columnOf = [&](qint64 seconds) { return int((seconds * 1000 - fromMs) * columns / span); };
    auto addRow = [&](const ArchivedRecord &r) {
        const int c = columnOf(r.time);
        auto it = byColumn.find(c);
        if (it == byColumn.end()) {
            it = byColumn.insert(c, ColumnValues());
            it->column = c;
        }
        ColumnValues &v = *it;
        ++v.records;
        const std::optional<double> value = r.value(quantity);
        if (!value)
            return true;
        const qint64 t = r.time * 1000;
        // An equal value at an earlier time takes over, so a column keeps the earliest time of its
        // minimum and maximum.
        if (v.count == 0 || *value < v.minimum || (*value == v.minimum && t < v.minimumTimeMs)) {
            v.minimum = *value;
            v.minimumTimeMs = t;
            v.minimumInSlot = false;
        }
        if (v.count == 0 || *value > v.maximum || (*value == v.maximum && t < v.maximumTimeMs)) {
            v.maximum = *value;
            v.maximumTimeMs = t;
            v.maximumInSlot = false;
        }
        v.firstTimeMs = v.count == 0 ? t : std::min(v.firstTimeMs, t);
        v.lastTimeMs = v.count == 0 ? t : std::max(v.lastTimeMs, t);
        // A running mean over the values counted so far.
        v.mean = (v.mean * v.count + *value) / (v.count + 1);
        ++v.count;
        return true;
    };
    auto rawPart = [&](qint64 from, qint64 to) {
        return from >= to
               || forEachRecord(QDateTime::fromSecsSinceEpoch(from, Qt::UTC), QDateTime::fromSecsSinceEpoch(to, Qt::UTC),
                                addRow, error);
    };
    if (!rawPart(first, inner))
        return false;
    if (outer > inner) {
        const QString c = QLatin1String(quantityColumn(quantity));
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT start, records, first, last, %1_n, %1_min, %1_max, %1_sum FROM %2 "
                                 "WHERE start >= ? AND start < ? AND records > 0 ORDER BY start")
                      .arg(c, slot == DaySlot ? QStringLiteral("days") : QStringLiteral("hours")));
        q.addBindValue(inner);
        q.addBindValue(outer);
        if (!run(q))
            return readFailure("read a series", error);
        const double scale = scaleOf(quantity);
        while (q.next()) {
            const qint64 start = q.value(0).toLongLong();
            const int col = columnOf(start);
            auto it = byColumn.find(col);
            if (it == byColumn.end()) {
                it = byColumn.insert(col, ColumnValues());
                it->column = col;
            }
            ColumnValues &v = *it;
            v.slotSeconds = slot;
            v.records += q.value(1).toInt();
            const int n = q.value(4).toInt();
            if (n == 0)
                continue;
            // A slot replaces the column's extremes only when its own are strictly lower or
            // higher, so a tie keeps whatever came first.
            const double minimum = q.value(5).toLongLong() / scale;
            const double maximum = q.value(6).toLongLong() / scale;
            const double sum = q.value(7).toLongLong() / scale;
            const qint64 firstMs = (start + q.value(2).toLongLong()) * 1000;
            const qint64 lastMs = (start + q.value(3).toLongLong()) * 1000;
            // The extremes lie somewhere in the slot: at its start, until
            // someone asks for the exact time (extremeTime).
            if (v.count == 0 || minimum < v.minimum) {
                v.minimum = minimum;
                v.minimumTimeMs = start * 1000;
                v.minimumInSlot = true;
            }
            if (v.count == 0 || maximum > v.maximum) {
                v.maximum = maximum;
                v.maximumTimeMs = start * 1000;
                v.maximumInSlot = true;
            }
            v.firstTimeMs = v.count == 0 ? firstMs : std::min(v.firstTimeMs, firstMs);
            v.lastTimeMs = v.count == 0 ? lastMs : std::max(v.lastTimeMs, lastMs);
            // The mean is weighted by n, since a slot's sum stands for n values.
            v.mean = (v.mean * v.count + sum) / (v.count + n);
            v.count += n;
        }
    }
    // When no slot fits, inner and outer both equal first, so this reads every row from first to
    // last.
    if (!rawPart(std::max(inner, outer), last))
        return false;
    result->reserve(byColumn.size());
    for (const ColumnValues &v : qAsConst(byColumn))
        result->append(v);
    return true;
}

// Finds the first record in the range whose value lies within 1e-9 of value, giving the exact time
// of an extreme that columnValues placed at a slot's start. It returns false when none is found or
// the read fails.
bool ReadingArchive::extremeTime(Quantity quantity, qint64 fromMs, qint64 toMs, double value, qint64 *timeMs,
                                 QString *error)
{
    bool found = false;
    const bool read = forEachRecord(QDateTime::fromSecsSinceEpoch(ceilSeconds(fromMs), Qt::UTC),
                                    QDateTime::fromSecsSinceEpoch(ceilSeconds(toMs), Qt::UTC),
                                    [&](const ArchivedRecord &r) {
        const std::optional<double> v = r.value(quantity);
        if (v && std::abs(*v - value) < 1e-9) {
            *timeMs = r.time * 1000;
            found = true;
            return false;
        }
        return true;
    }, error);
    return read && found;
}

bool ReadingArchive::timeSpan(qint64 *oldestMs, qint64 *newestMs, QString *error)
{
    *oldestMs = *newestMs = 0;
    if (!open(error))
        return false;
    // Both ends from the time index, whatever the archive's size.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT time FROM readings ORDER BY time LIMIT 1")))
        return readFailure("read the archive's span", error);
    // An empty archive returns false with both times 0 and no error message.
    if (!q.next())
        return false;
    *oldestMs = q.value(0).toLongLong() * 1000;
    if (!q.exec(QStringLiteral("SELECT time FROM readings ORDER BY time DESC LIMIT 1")) || !q.next())
        return readFailure("read the archive's span", error);
    *newestMs = q.value(0).toLongLong() * 1000;
    return true;
}

// any is set only after a successful read; false is returned only on failure.
bool ReadingArchive::hasRecords(bool *any, QString *error)
{
    *any = false;
    if (!open(error))
        return false;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM readings)")) || !q.next())
        return readFailure("look into the archive", error);
    *any = q.value(0).toBool();
    return true;
}

// Hands visit each rain row's time in ms, its count and status, and whether a break (a lost gap or
// an out-of-order row) lies between it and the rain row before.
bool ReadingArchive::forEachRainCount(qint64 fromMs, qint64 toMs,
                                      const std::function<void(qint64, quint16, quint8, bool)> &visit, QString *error)
{
    // Every row, those without rain too: a loss or a break in the station's
    // order there still parts the counts on either side.
    bool breakSince = false;
    std::optional<std::pair<qint64, quint16>> before;   // time and address of the row before
    return forEachRecord(QDateTime::fromSecsSinceEpoch(ceilSeconds(fromMs), Qt::UTC),
                         QDateTime::fromSecsSinceEpoch(ceilSeconds(toMs), Qt::UTC), [&](const ArchivedRecord &r) {
        bool broken = r.gapBefore == GapBefore::Lost;
        if (before && !followsOn(before->second, before->first, r.address, r.time))
            broken = true;
        before = std::make_pair(r.time, r.address);
        breakSince = breakSince || broken;
        if (const std::optional<RainReading> rain = rainReading(r)) {
            visit(r.time * 1000, rain->count, rain->status, breakSince);
            breakSince = false;
        }
        return true;
    }, error);
}

// For each period (fromMs, toMs], the counts of the rain steps ending in it. With a slack of
// LongRainSpan in ms, the whole hours and days come from the sums and the ragged ends from the
// rows; with any other slack, every step up to the slack comes from the rows. A longer step counts
// only when it began at or after the period's start.
bool ReadingArchive::rainInPeriods(const QVector<std::pair<qint64, qint64>> &periodsMs, qint64 slackMs,
                                   QVector<RainSum> *sums, QString *error)
{
    sums->clear();
    if (!open(error))
        return false;
    // Steps of at most LongRainSpan are summed per hour and per day; with
    // another slack every step is looked at in the rows.
    const bool summed = slackMs == LongRainSpan * 1000;
    // The statements are prepared once and bound again for each period.
    QSqlQuery rows(m_db);
    rows.prepare(summed ? QStringLiteral("SELECT total(rain_step), count(rain_step) FROM readings "
                                         "WHERE time > ? AND time <= ? AND rain_span <= 2700")
                        : QStringLiteral("SELECT total(rain_step), count(rain_step) FROM readings "
                                         "WHERE time > ? AND time <= ? AND rain_span * 1000 <= ?"));
    QSqlQuery hours(m_db);
    hours.prepare(QStringLiteral("SELECT total(rain), total(rain_steps) FROM hours WHERE start >= ? AND start < ?"));
    QSqlQuery days(m_db);
    days.prepare(QStringLiteral("SELECT total(rain), total(rain_steps) FROM days WHERE start >= ? AND start < ?"));
    // A longer step counts only where all of it lies in the period.
    QSqlQuery longer(m_db);
    longer.prepare(summed ? QStringLiteral("SELECT total(rain_step), count(*) FROM readings "
                                           "WHERE rain_span > 2700 AND time > ? AND time <= ? AND time - rain_span >= ?")
                          : QStringLiteral("SELECT total(rain_step), count(*) FROM readings "
                                           "WHERE rain_span * 1000 > ? AND time > ? AND time <= ? AND time - rain_span >= ?"));
    bool ok = true;
    auto add = [&](QSqlQuery &q, RainSum &sum) {
        if (!run(q) || !q.next()) {
            ok = false;
            return;
        }
        // total() returns a real, 0.0 when there is nothing. known becomes true once any step is
        // counted, so a period with steps but zero rain differs from one without data.
        sum.counts += qint64(q.value(0).toDouble());
        sum.known = sum.known || q.value(1).toDouble() > 0;
        q.finish();
    };
    auto table = [&](QSqlQuery &q, qint64 from, qint64 to, RainSum &sum) {
        if (from >= to)
            return;
        q.addBindValue(from);
        q.addBindValue(to);
        add(q, sum);
    };
    for (const auto &[fromMs, toMs] : periodsMs) {
        RainSum sum;
        // (from, to] in whole seconds: a record at t is in it when t * 1000 is.
        const qint64 from = floorDiv(fromMs, 1000);
        const qint64 to = floorDiv(toMs, 1000);
        auto raw = [&](qint64 a, qint64 b) {
            if (a >= b)
                return;
            rows.addBindValue(a);
            rows.addBindValue(b);
            if (!summed)
                rows.addBindValue(slackMs);
            add(rows, sum);
        };
        // a is the first hour at or after from and b the last at or before to. The rows cover
        // (from, a] and (b, to]; the hours from a to b come from the sums, with days used for the
        // whole days inside.
        if (summed) {
            // (from, a] and (b, to] from the rows, the whole hours and days between from the sums.
            const qint64 a = -floorDiv(-from, HourSlot) * HourSlot;
            const qint64 b = floorDiv(to, HourSlot) * HourSlot;
            if (a >= b) {
                raw(from, to);
            } else {
                raw(from, a);
                raw(b, to);
                const qint64 da = -floorDiv(-a, DaySlot) * DaySlot;
                const qint64 db = floorDiv(b, DaySlot) * DaySlot;
                if (da < db) {
                    table(hours, a, da, sum);
                    table(days, da, db, sum);
                    table(hours, db, b, sum);
                } else {
                    table(hours, a, b, sum);
                }
            }
        } else {
            raw(from, to);
        }
        if (!summed)
            longer.addBindValue(slackMs);
        longer.addBindValue(from);
        longer.addBindValue(to);
        // A long step counts only when time - rain_span is at or after the first second of the
        // period.
        longer.addBindValue(ceilSeconds(fromMs));
        add(longer, sum);
        // Any failed query for a period makes the whole call fail; sums keeps the periods before
        // it.
        if (!ok)
            return readFailure("sum up the rain", error);
        sums->append(sum);
    }
    return true;
}

// Counts the rows in each of 16 wind sectors, N first, for [fromMs, toMs): rows at the ragged
// ends, hours and days for the whole slots between.
bool ReadingArchive::directionCounts(qint64 fromMs, qint64 toMs, std::array<int, 16> *counts, QString *error)
{
    counts->fill(0);
    if (!open(error))
        return false;
    const qint64 first = ceilSeconds(fromMs);
    const qint64 last = ceilSeconds(toMs);
    // The rows at the ragged ends, the whole hours and days between from the sums.
    qint64 a = -floorDiv(-first, HourSlot) * HourSlot;
    qint64 b = floorDiv(last, HourSlot) * HourSlot;
    // With no whole hour inside the range, a and b both become last, so rows(first, last) reads
    // everything.
    if (a >= b)
        a = b = last;
    auto rows = [&](qint64 from, qint64 to) {
        return from >= to
               || forEachRecord(QDateTime::fromSecsSinceEpoch(from, Qt::UTC), QDateTime::fromSecsSinceEpoch(to, Qt::UTC),
                                [counts](const ArchivedRecord &r) {
                                    if (const std::optional<double> degrees = r.value(Quantity::WindDirection))
                                        ++(*counts)[size_t(int(std::lround(*degrees / 22.5)) % 16)];
                                    return true;
                                }, error);
    };
    QString sums;
    for (int sector = 0; sector < 16; ++sector)
        sums += QStringLiteral("%1total(dir_%2)").arg(sector ? QStringLiteral(", ") : QString()).arg(sector);
    auto table = [&](const QString &name, qint64 from, qint64 to) {
        if (from >= to)
            return true;
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE start >= ? AND start < ?").arg(sums, name));
        q.addBindValue(from);
        q.addBindValue(to);
        if (!run(q) || !q.next())
            return readFailure("count the wind directions", error);
        // total() comes back as a real and is added as an int.
        for (int sector = 0; sector < 16; ++sector)
            (*counts)[size_t(sector)] += int(q.value(sector).toDouble());
        return true;
    };
    if (!rows(first, a) || !rows(b, last))
        return false;
    const qint64 da = -floorDiv(-a, DaySlot) * DaySlot;
    const qint64 db = floorDiv(b, DaySlot) * DaySlot;
    if (da < db)
        return table(QStringLiteral("hours"), a, da) && table(QStringLiteral("days"), da, db)
               && table(QStringLiteral("hours"), db, b);
    return table(QStringLiteral("hours"), a, b);
}

// A row whose address lies outside the ring never breaks the order.
bool ReadingArchive::followsOn(quint16 fromAddress, qint64 fromTime, quint16 toAddress, qint64 toTime)
{
    if (!StationHistory::isRecordAddress(fromAddress) || !StationHistory::isRecordAddress(toAddress))
        return true;
    // The station stores a record a minute apart at the most often; a row
    // further on in its memory than the minutes between allow (or behind the
    // one before) was not stored after it: a clock set back put it there.
    const int records = StationHistory::recordsBetween(fromAddress, toAddress);
    // Rows 10 minutes apart allow up to 10 + 2 = 12 records between their addresses; a later time
    // of less than a minute allows 2.
    return records <= std::max<qint64>(0, toTime - fromTime) / 60 + 2;
}

// Hands visit the time in ms and the degrees of each row in the range that has a wind direction.
bool ReadingArchive::forEachDirection(qint64 fromMs, qint64 toMs, const std::function<void(qint64, double)> &visit,
                                      QString *error)
{
    return forEachRecord(QDateTime::fromSecsSinceEpoch(ceilSeconds(fromMs), Qt::UTC),
                         QDateTime::fromSecsSinceEpoch(ceilSeconds(toMs), Qt::UTC), [&](const ArchivedRecord &r) {
        if (const std::optional<double> degrees = r.value(Quantity::WindDirection))
            visit(r.time * 1000, *degrees);
        return true;
    }, error);
}
