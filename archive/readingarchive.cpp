#include "readingarchive.h"

#include <QHash>

#include "archivelog.h"

#include "common/clock.h"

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
constexpr int SqliteLocked = 6;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

// Sums are kept for slots of these widths, so a wide chart or a year of
// daily figures never has to go through every reading.
constexpr qint64 FineSlot = 600;
constexpr qint64 CoarseSlot = 3600;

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

// Steps from version n to n + 1, index n.
const char *const *const Migrations[] = {SchemaVersion1};
static_assert(sizeof(Migrations) / sizeof(Migrations[0]) == ReadingArchive::SchemaVersion,
              "one migration step for every schema version");

qint64 slotStart(qint64 time, qint64 width)
{
    const qint64 q = time / width;
    return (time % width < 0 ? q - 1 : q) * width;
}

QString valueColumns()
{
    QStringList columns;
    for (Quantity q : allQuantities())
        columns << QLatin1String(quantityColumn(q));
    return columns.join(QStringLiteral(", "));
}

QString selectColumns()
{
    return QStringLiteral("id, time, address, source, gap, ") + valueColumns()
           + QStringLiteral(", wind_direction_name, raw");
}

QVariant optionalValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QVariant::Double);
}

// SQLite's own words ("database or disk is full"), without Qt's note of the step.
QString reasonOf(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

qint64 secondsOf(const QDateTime &when, qint64 open)
{
    return when.isValid() ? when.toSecsSinceEpoch() : open;
}

QString connectionName()
{
    static std::atomic_int next{0};
    return QStringLiteral("orvanta-archive-%1").arg(next++);
}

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
QSet<QString> damageReported;

void reportDamage(const QString &absolutePath)
{
    std::lock_guard<std::mutex> lock(damageMutex);
    damageReported.insert(absolutePath);
}

bool takeDamageReport(const QString &absolutePath)
{
    std::lock_guard<std::mutex> lock(damageMutex);
    return damageReported.remove(absolutePath);
}

} // namespace

struct ReadingArchive::Statements
{
    explicit Statements(const QSqlDatabase &db)
        : insert(db)
        , update(db)
        , updateKeepingGap(db)
        , match(db)
        , slotDelete(db)
        , slotInsert(db)
    {
    }

    QSqlQuery insert;
    QSqlQuery update;
    QSqlQuery updateKeepingGap;
    QSqlQuery match;
    QSqlQuery slotDelete;
    QSqlQuery slotInsert;
};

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

QString ReadingArchive::takeSetAsideMessage()
{
    QString message;
    std::swap(message, m_setAsideMessage);
    return message;
}

bool ReadingArchive::open(QString *error)
{
    if (m_absolutePath.isEmpty())
        m_absolutePath = QFileInfo(m_path).absoluteFilePath();
    if (m_mode == Mode::Keep && takeDamageReport(m_absolutePath))
        m_checkDue = true;
    if (!isOpen())
        return openFile(error, true);
    if (m_checkDue && m_mode == Mode::Keep) {
        QString why;
        bool damaged = false;
        if (!checkIntegrity(&why, &damaged) && damaged)
            return setAside(why, error) && openFile(error, false);
    }
    return true;
}

bool ReadingArchive::connectDatabase(bool immutable)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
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

bool ReadingArchive::companionsCanBeMade() const
{
    const QByteArray folder = QFile::encodeName(QFileInfo(m_absolutePath).absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        return false;
    struct stat info;
    const QByteArray shm = QFile::encodeName(m_absolutePath + QStringLiteral("-shm"));
    return ::lstat(shm.constData(), &info) != 0 || S_ISREG(info.st_mode);
}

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

void ReadingArchive::closeDatabase()
{
    m_statements.reset();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_last.reset();
    m_lastLoaded = false;
    m_touched.clear();
    m_gapsMayBePending = true;
}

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
        if (::access(native.constData(), R_OK) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            if (m_mode == Mode::Keep && errno == EACCES && mayRetry)
                return setAside(QStringLiteral("cannot be read (%1)").arg(reason), error) && openFile(error, false);
            if (error)
                *error = QStringLiteral("cannot read %1: %2").arg(m_path, reason);
            return false;
        }
    } else if (m_mode == Mode::ReadOnly) {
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
    if (!ready && !damaged && m_mode == Mode::ReadOnly && !companionsCanBeMade()) {
        // A folder the reader cannot write (or a journal's place taken):
        // SQLite cannot make the shared index a WAL reader needs. With no
        // journal to read, the file alone is the whole archive, and it is
        // read as a file nobody changes meanwhile.
        if (journalHoldsData()) {
            why = QStringLiteral("its journal holds records and the folder cannot be written (%1)").arg(why);
        } else {
            closeDatabase();
            ready = connectDatabase(true) && prepareSchema(&why, &damaged);
            if (!m_db.isOpen())
                why = reasonOf(m_db.lastError());
        }
    }
    if (ready && m_checkDue && m_mode == Mode::Keep && !checkIntegrity(&why, &damaged) && damaged)
        ready = false;
    if (!ready) {
        closeDatabase();
        if (damaged && exists && m_mode == Mode::Keep && mayRetry)
            return setAside(why, error) && openFile(error, false);
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(m_path, why);
        return false;
    }
    m_statements = std::make_unique<Statements>(m_db);
    const QString columns = QStringLiteral("time, address, source, gap, ") + valueColumns()
                            + QStringLiteral(", wind_direction_name, raw");
    QString set;
    for (Quantity q : allQuantities())
        set += QLatin1String(quantityColumn(q)) + QStringLiteral(" = ?, ");
    QString slotSelect;
    QString slotColumns;
    for (Quantity q : allQuantities()) {
        const QString c = QLatin1String(quantityColumn(q));
        slotColumns += QStringLiteral(", %1_min, %1_max, %1_sum, %1_n, %1_breaks").arg(c);
        slotSelect += QStringLiteral(", MIN(%1), MAX(%1), SUM(%1), COUNT(%1), SUM(%1 IS NULL OR gap <> 0)").arg(c);
    }
    Statements &s = *m_statements;
    const bool prepared =
        s.insert.prepare(QStringLiteral("INSERT INTO readings (%1) VALUES (?, ?, ?, ?%2)")
                             .arg(columns, QStringLiteral(", ?").repeated(QuantityCount + 2)))
        && s.update.prepare(QStringLiteral("UPDATE readings SET time = ?, gap = ?, %1wind_direction_name = ?, raw = ? "
                                           "WHERE id = ?")
                                .arg(set))
        && s.updateKeepingGap.prepare(QStringLiteral("UPDATE readings SET time = ?, %1wind_direction_name = ?, raw = ? "
                                                     "WHERE id = ?")
                                          .arg(set))
        && s.match.prepare(QStringLiteral("SELECT id, raw, gap FROM readings WHERE address = ? AND time BETWEEN ? AND ? "
                                          "ORDER BY abs(time - ?) LIMIT 1"))
        && s.slotDelete.prepare(QStringLiteral("DELETE FROM summary WHERE width = ? AND start = ?"))
        // Every row of one slot shares time / width: one group, or none when
        // the slot is empty.
        && s.slotInsert.prepare(QStringLiteral("INSERT INTO summary (width, start%1) SELECT ?, ?%2 FROM readings "
                                               "WHERE time >= ? AND time < ? GROUP BY time / ?")
                                    .arg(slotColumns, slotSelect));
    if (!prepared) {
        const QString reason = QStringLiteral("cannot open %1: %2").arg(m_path, reasonOf(m_db.lastError()));
        closeDatabase();
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

bool ReadingArchive::prepareSchema(QString *why, bool *damaged)
{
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
    if (version == 0 && objects > 0) {
        *why = QStringLiteral("it is a database of something else");
        *damaged = true;
        return false;
    }
    if (m_mode == Mode::Keep) {
        // A reader never changes the journal; the monitor made it WAL.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
            return failed(q);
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
    // Both tables, and the newest row: a file whose pages are gone shows here.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('readings', 'summary')"))
        || !q.next())
        return failed(q);
    if (q.value(0).toInt() != 2) {
        *why = QStringLiteral("its tables are missing");
        *damaged = true;
        return false;
    }
    if (!q.exec(QStringLiteral("SELECT max(time) FROM readings")) || !q.next())
        return failed(q);
    return true;
}

bool ReadingArchive::migrate(int from, QString *why)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_lastError = q.lastError();
        *why = reasonOf(m_lastError);
        return false;
    }
    for (int version = from; version < SchemaVersion; ++version) {
        for (const char *const *step = Migrations[version]; *step; ++step) {
            if (!q.exec(QLatin1String(*step))) {
                m_lastError = q.lastError();
                *why = reasonOf(m_lastError);
                q.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
    }
    // The version is ours, not outside input: it cannot be a bound parameter here.
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)) || !q.exec(QStringLiteral("COMMIT"))) {
        m_lastError = q.lastError();
        *why = reasonOf(m_lastError);
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

bool ReadingArchive::setAside(const QString &reason, QString *error)
{
    closeDatabase();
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
    m_setAsideMessage = QStringLiteral("%1 was damaged (%2); it was renamed %3 and a new archive started")
                            .arg(m_path, reason, QFileInfo(aside).fileName());
    qCWarning(lcArchive).noquote() << m_setAsideMessage;
    return true;
}

bool ReadingArchive::isDamage(const QSqlError &error)
{
    // The primary code, also when the driver hands on an extended one.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == SqliteCorrupt || code == SqliteNotADatabase
           || error.databaseText().contains(QLatin1String("malformed"));
}

bool ReadingArchive::isBusy(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == SqliteBusy || code == SqliteLocked;
}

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

bool ReadingArchive::fail(const char *doing, QString *error)
{
    const QString message = QStringLiteral("%1: cannot %2: %3").arg(m_path, QLatin1String(doing), reasonOf(m_lastError));
    qCDebug(lcArchive).noquote() << message;
    if (error)
        *error = message;
    return false;
}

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

bool ReadingArchive::writeTransaction(const char *doing, const std::function<bool()> &work, QString *error)
{
    if (m_mode == Mode::ReadOnly) {
        if (error)
            *error = QStringLiteral("%1 is open for reading only").arg(m_path);
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!open(error))
            return false;
        m_touched.clear();
        const std::optional<LastRow> last = m_last;
        const bool lastLoaded = m_lastLoaded;
        if (exec(QStringLiteral("BEGIN IMMEDIATE")) && work() && refreshSlots() && exec(QStringLiteral("COMMIT")))
            return true;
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

void ReadingArchive::touch(qint64 time)
{
    m_touched << time;
}

bool ReadingArchive::refreshSlots()
{
    QVector<std::pair<qint64, qint64>> toRefresh;
    for (qint64 time : qAsConst(m_touched)) {
        for (qint64 width : {FineSlot, CoarseSlot})
            toRefresh.append({width, slotStart(time, width)});
    }
    std::sort(toRefresh.begin(), toRefresh.end());
    toRefresh.erase(std::unique(toRefresh.begin(), toRefresh.end()), toRefresh.end());
    Statements &s = *m_statements;
    for (const auto &[width, start] : qAsConst(toRefresh)) {
        s.slotDelete.addBindValue(width);
        s.slotDelete.addBindValue(start);
        if (!run(s.slotDelete))
            return false;
        s.slotInsert.addBindValue(width);
        s.slotInsert.addBindValue(start);
        s.slotInsert.addBindValue(start);
        s.slotInsert.addBindValue(start + width);
        s.slotInsert.addBindValue(width);
        if (!run(s.slotInsert))
            return false;
    }
    m_touched.clear();
    return true;
}

bool ReadingArchive::storeRow(const ArchivedRecord &row, qint64 *id)
{
    QSqlQuery &q = m_statements->insert;
    q.addBindValue(row.time);
    q.addBindValue(int(row.address));
    q.addBindValue(int(row.source));
    q.addBindValue(int(row.gapBefore));
    for (const std::optional<double> &value : row.values)
        q.addBindValue(optionalValue(value));
    q.addBindValue(row.windDirectionName.isEmpty() ? QVariant(QVariant::String) : QVariant(row.windDirectionName));
    q.addBindValue(row.raw);
    if (!run(q))
        return false;
    if (id)
        *id = q.lastInsertId().toLongLong();
    touch(row.time);
    return true;
}

bool ReadingArchive::updateRow(qint64 id, const ArchivedRecord &row, bool keepGap)
{
    QSqlQuery &q = keepGap ? m_statements->updateKeepingGap : m_statements->update;
    q.addBindValue(row.time);
    if (!keepGap)
        q.addBindValue(int(row.gapBefore));
    for (const std::optional<double> &value : row.values)
        q.addBindValue(optionalValue(value));
    q.addBindValue(row.windDirectionName.isEmpty() ? QVariant(QVariant::String) : QVariant(row.windDirectionName));
    q.addBindValue(row.raw);
    q.addBindValue(id);
    if (!run(q))
        return false;
    touch(row.time);
    return true;
}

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
        const qint64 slack = HistoryWalk::MatchSlackSeconds;
        // The station started its current record this long ago.
        const qint64 currentStart = live.time - qint64(quint8(live.current[0])) * 60;
        ArchivedRecord current = archivedRecord(live.current, live.stationAltitude, live.time, live.pointer,
                                                RecordSource::Live);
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

        current.gapBefore = GapBefore::Pending;
        const bool previousInRing = StationHistory::isRecordAddress(live.pointer)
                                    && live.previous.size() >= StationHistory::RecordBytes;
        if (m_last && previousInRing && m_last->address == StationHistory::previousRecord(live.pointer)) {
            // The station moved on by one record since the last row, and this
            // read brought that record as it was finally stored.
            const qint64 storedAt = currentStart;
            const qint64 startedAt = storedAt - qint64(quint8(live.previous[0])) * 60;
            if (m_last->time >= startedAt - slack && m_last->time <= storedAt + slack) {
                const ArchivedRecord finished = archivedRecord(live.previous, live.stationAltitude, storedAt,
                                                               m_last->address, RecordSource::Live);
                touch(m_last->time);
                if (!updateRow(m_last->id, finished, true))
                    return false;
                current.gapBefore = GapBefore::None;
            }
        }
        qint64 id = 0;
        if (!storeRow(current, &id))
            return false;
        m_last = LastRow{id, live.time, live.pointer};
        if (current.gapBefore == GapBefore::Pending)
            m_gapsMayBePending = true;
        return true;
    }, error);
}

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
        if (!run(before) || !before.next()) {
            readFailure("look for gaps", error);
            return BackfillTarget();
        }
        if (!before.value(0).isNull())
            gap.previousTime = before.value(0).toLongLong();
        target.gaps << gap;
    }
    if (!target.gaps.isEmpty()) {
        target.after = target.gaps.first().previousTime;
        QSqlQuery newest(m_db);
        newest.prepare(QStringLiteral("SELECT address, raw FROM readings WHERE id = ?"));
        newest.addBindValue(target.gaps.last().rowId);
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

bool ReadingArchive::storeHistoryRows(const QVector<HistoryRecord> &oldestFirst, double stationAltitude,
                                      bool markOldestAsGap)
{
    QSqlQuery &match = m_statements->match;
    for (int i = 0; i < oldestFirst.size(); ++i) {
        const HistoryRecord &record = oldestFirst.at(i);
        ArchivedRecord row = archivedRecord(record.bytes, stationAltitude, record.time, record.address,
                                            RecordSource::History);
        const bool lostBefore = i == 0 && markOldestAsGap;
        row.gapBefore = lostBefore ? GapBefore::Lost : GapBefore::None;
        // The same station record: at its address within the minutes it
        // covered (a lap of the ring later the address holds another).
        const qint64 span = qint64(quint8(record.bytes[0])) * 60;
        match.addBindValue(int(record.address));
        match.addBindValue(record.time - span - HistoryWalk::MatchSlackSeconds);
        match.addBindValue(record.time + HistoryWalk::MatchSlackSeconds);
        match.addBindValue(record.time);
        if (!run(match))
            return false;
        if (!match.next()) {
            match.finish();
            if (!storeRow(row, nullptr))
                return false;
            continue;
        }
        const qint64 id = match.value(0).toLongLong();
        const bool sameBytes = match.value(1).toByteArray() == record.bytes;
        match.finish();
        if (sameBytes && !lostBefore)
            continue;
        // A live row of it gets the bytes as the station finally stored
        // them; where it came from stays as it was.
        QSqlQuery old(m_db);
        old.prepare(QStringLiteral("SELECT time, source, gap FROM readings WHERE id = ?"));
        old.addBindValue(id);
        if (!run(old) || !old.next())
            return false;
        touch(old.value(0).toLongLong());
        row.source = RecordSource(old.value(1).toInt());
        if (!lostBefore)
            row.gapBefore = GapBefore(old.value(2).toInt());
        if (!updateRow(id, row, false))
            return false;
    }
    return true;
}

bool ReadingArchive::storeHistory(const QVector<HistoryRecord> &oldestFirst, double stationAltitude,
                                  bool markOldestAsGap, QString *error)
{
    if (oldestFirst.isEmpty())
        return true;
    return writeTransaction("store the station's history", [&] {
        return storeHistoryRows(oldestFirst, stationAltitude, markOldestAsGap);
    }, error);
}

bool ReadingArchive::storeWalked(const QVector<HistoryRecord> &oldestFirst, double stationAltitude,
                                 const BackfillTarget &target, std::optional<qint64> walkedTo, HistoryWalk::End end,
                                 QString *error)
{
    if (oldestFirst.isEmpty() && (end == HistoryWalk::End::NotYet || !target.pending()))
        return true;
    return writeTransaction("store the station's history", [&] {
        if (!storeHistoryRows(oldestFirst, stationAltitude, false))
            return false;
        // Each gap's rows: after the row before it, up to its own.
        QSqlQuery clear(m_db);
        clear.prepare(QStringLiteral("UPDATE readings SET gap = 0 WHERE gap = 1 AND time > ? AND time <= ?"));
        QSqlQuery mark(m_db);
        mark.prepare(QStringLiteral("UPDATE readings SET gap = ? WHERE id = (SELECT id FROM readings "
                                    "WHERE time > ? AND time <= ? ORDER BY time, id LIMIT 1)"));
        const qint64 slack = HistoryWalk::MatchSlackSeconds;
        for (const PendingGap &gap : target.gaps) {
            const qint64 after = gap.previousTime ? *gap.previousTime : NoTime;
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
    ArchivedRecord r;
    r.id = q.value(0).toLongLong();
    r.time = q.value(1).toLongLong();
    r.address = quint16(q.value(2).toInt());
    r.source = RecordSource(q.value(3).toInt());
    r.gapBefore = GapBefore(q.value(4).toInt());
    for (int i = 0; i < QuantityCount; ++i) {
        const QVariant v = q.value(5 + i);
        if (!v.isNull())
            r.values[size_t(i)] = v.toDouble();
    }
    r.windDirectionName = q.value(5 + QuantityCount).toString();
    r.raw = q.value(6 + QuantityCount).toByteArray();
    return r;
}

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

QVector<ArchivedRecord> ReadingArchive::records(const QDateTime &from, const QDateTime &to, QString *error)
{
    QVector<ArchivedRecord> result;
    forEachRecord(from, to, [&result](const ArchivedRecord &r) {
        result << r;
        return true;
    }, error);
    return result;
}

std::optional<ArchivedRecord> ReadingArchive::oldestRecordWith(const QVector<Quantity> &quantities, qint64 from,
                                                               qint64 until, QString *error)
{
    if (error)
        error->clear();
    if (!open(error))
        return std::nullopt;
    QString valued;
    for (const Quantity quantity : quantities)
        valued += QStringLiteral(" AND %1 IS NOT NULL").arg(QLatin1String(quantityColumn(quantity)));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM readings WHERE time >= ? AND time <= ?%2 ORDER BY time, id LIMIT 1")
                  .arg(selectColumns(), valued));
    q.addBindValue(from);
    q.addBindValue(until);
    if (!run(q)) {
        readFailure("look for a record to send again", error);
        return std::nullopt;
    }
    if (q.next())
        return recordFromQuery(q);
    if (q.lastError().isValid()) {
        m_lastError = q.lastError();
        readFailure("look for a record to send again", error);
    }
    return std::nullopt;
}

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
    if (!open(error))
        return series;
    const qint64 start = from.toSecsSinceEpoch();
    const qint64 end = to.toSecsSinceEpoch();
    const qint64 width = std::max<qint64>(1, (end - start + buckets - 1) / buckets);
    series.bucketSeconds = width;

    const QString c = QLatin1String(quantityColumn(quantity));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const qint64 slot = width >= CoarseSlot ? CoarseSlot : width >= FineSlot ? FineSlot : 0;
    if (slot > 0) {
        // A slot that began before the range still counts in the first bucket.
        q.prepare(QStringLiteral("SELECT max(0, (start - ?) / ?), min(%1_min), max(%1_max), sum(%1_sum), sum(%1_n), "
                                 "sum(%1_breaks) FROM summary WHERE width = ? AND start > ? AND start < ? "
                                 "GROUP BY 1 ORDER BY 1")
                      .arg(c));
        q.addBindValue(start);
        q.addBindValue(width);
        q.addBindValue(slot);
        q.addBindValue(start - slot);
        q.addBindValue(end);
    } else {
        q.prepare(QStringLiteral("SELECT (time - ?) / ?, min(%1), max(%1), sum(%1), count(%1), "
                                 "sum(%1 IS NULL OR gap <> 0) FROM readings WHERE time >= ? AND time < ? "
                                 "GROUP BY 1 ORDER BY 1")
                      .arg(c));
        q.addBindValue(start);
        q.addBindValue(width);
        q.addBindValue(start);
        q.addBindValue(end);
    }
    if (!run(q)) {
        readFailure("read the series", error);
        return series;
    }
    // A break in a bucket keeps lines away from it on both sides: where in
    // the bucket it lies is not known.
    bool breakSince = false;
    while (q.next()) {
        const qint64 index = q.value(0).toLongLong();
        const int count = q.value(4).toInt();
        const bool broken = q.value(5).toLongLong() > 0;
        if (count == 0) {
            breakSince = breakSince || broken;
            continue;
        }
        SeriesBucket b;
        b.start = QDateTime::fromSecsSinceEpoch(start + index * width, Qt::UTC);
        b.end = QDateTime::fromSecsSinceEpoch(std::min(end, start + (index + 1) * width), Qt::UTC);
        b.minimum = q.value(1).toDouble();
        b.maximum = q.value(2).toDouble();
        b.mean = q.value(3).toDouble() / count;
        b.count = count;
        b.gapBefore = breakSince || broken;
        breakSince = broken;
        series.buckets << b;
    }
    return series;
}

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
    for (QDate d = first; d <= last.addDays(1); d = d.addDays(1))
        bounds << QDateTime(d, QTime(0, 0), zone).toSecsSinceEpoch();
    qint64 slot = CoarseSlot;
    for (qint64 b : qAsConst(bounds)) {
        if (slotStart(b, CoarseSlot) != b)
            slot = FineSlot;
    }
    for (qint64 b : qAsConst(bounds)) {
        if (slotStart(b, FineSlot) != b)
            slot = 0;
    }

    const QString c = QLatin1String(quantityColumn(quantity));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool evenDays = slot > 0;
    for (int i = 1; i < bounds.size(); ++i)
        evenDays = evenDays && bounds.at(i) - bounds.at(i - 1) == 86400;
    if (evenDays) {
        // No change of the clock in the range: the database sums up the days.
        q.prepare(QStringLiteral("SELECT (start - ?) / 86400, min(%1_min), max(%1_max), sum(%1_sum), sum(%1_n) "
                                 "FROM summary WHERE width = ? AND start >= ? AND start < ? AND %1_n > 0 "
                                 "GROUP BY 1 ORDER BY 1")
                      .arg(c));
        q.addBindValue(bounds.first());
        q.addBindValue(slot);
        q.addBindValue(bounds.first());
        q.addBindValue(bounds.last());
        if (!run(q)) {
            readFailure("sum up the days", error);
            return days;
        }
        while (q.next()) {
            DailySummary d;
            d.date = first.addDays(q.value(0).toLongLong());
            d.minimum = q.value(1).toDouble();
            d.maximum = q.value(2).toDouble();
            d.count = q.value(4).toInt();
            d.mean = q.value(3).toDouble() / d.count;
            days << d;
        }
        return days;
    }
    if (slot > 0) {
        q.prepare(QStringLiteral("SELECT start, %1_min, %1_max, %1_sum, %1_n FROM summary "
                                 "WHERE width = ? AND start >= ? AND start < ? AND %1_n > 0 ORDER BY start")
                      .arg(c));
        q.addBindValue(slot);
    } else {
        q.prepare(QStringLiteral("SELECT time, %1, %1, %1, 1 FROM readings "
                                 "WHERE time >= ? AND time < ? AND %1 IS NOT NULL ORDER BY time")
                      .arg(c));
    }
    q.addBindValue(bounds.first());
    q.addBindValue(bounds.last());
    if (!run(q)) {
        readFailure("sum up the days", error);
        return days;
    }
    int day = 0;
    DailySummary current;
    double sum = 0.0;
    auto flush = [&] {
        if (current.count > 0) {
            current.mean = sum / current.count;
            days << current;
        }
        current = DailySummary();
        sum = 0.0;
    };
    while (q.next()) {
        const qint64 time = q.value(0).toLongLong();
        while (day + 1 < bounds.size() && time >= bounds.at(day + 1)) {
            flush();
            ++day;
        }
        const double minimum = q.value(1).toDouble();
        const double maximum = q.value(2).toDouble();
        const int count = q.value(4).toInt();
        if (current.count == 0) {
            current.date = first.addDays(day);
            current.minimum = minimum;
            current.maximum = maximum;
        } else {
            current.minimum = std::min(current.minimum, minimum);
            current.maximum = std::max(current.maximum, maximum);
        }
        current.count += count;
        sum += q.value(3).toDouble();
    }
    flush();
    return days;
}

// ---- what a chart reads -------------------------------------------------------

namespace {

// Seconds in the archive, milliseconds on a chart: the first second at or
// after a time in ms, so [from, to) in ms keeps its meaning in seconds.
qint64 ceilSeconds(qint64 ms)
{
    return ms >= 0 ? (ms + 999) / 1000 : -((-ms) / 1000);
}

} // namespace

bool ReadingArchive::columnValues(Quantity quantity, qint64 fromMs, qint64 toMs, int columns,
                                  QVector<ColumnValues> *result, QString *error)
{
    result->clear();
    if (columns < 1 || toMs <= fromMs)
        return true;
    if (!open(error))
        return false;
    // The column name is one of the archive's own, never outside text.
    const QString c = QString::fromLatin1(quantityColumn(quantity));
    const QString column = QStringLiteral("((time * 1000 - :from) * :columns / :span)");
    const QString where = QStringLiteral(" FROM readings WHERE time >= :first AND time < :last");
    const auto bind = [&](QSqlQuery &q) {
        q.bindValue(QStringLiteral(":from"), fromMs);
        q.bindValue(QStringLiteral(":columns"), columns);
        q.bindValue(QStringLiteral(":span"), toMs - fromMs);
        q.bindValue(QStringLiteral(":first"), ceilSeconds(fromMs));
        q.bindValue(QStringLiteral(":last"), ceilSeconds(toMs));
    };

    // Counts, mean and the first and last value of each column...
    QSqlQuery totals(m_db);
    totals.setForwardOnly(true);
    totals.prepare(QStringLiteral("SELECT %1 AS col, COUNT(*), COUNT(%2), AVG(%2),"
                                  " MIN(CASE WHEN %2 IS NOT NULL THEN time END),"
                                  " MAX(CASE WHEN %2 IS NOT NULL THEN time END)")
                       .arg(column, c)
                   + where + QStringLiteral(" GROUP BY col ORDER BY col"));
    bind(totals);
    if (!run(totals))
        return readFailure("read a series", error);
    QHash<int, int> index;
    while (totals.next()) {
        ColumnValues v;
        v.column = totals.value(0).toInt();
        v.records = totals.value(1).toInt();
        v.count = totals.value(2).toInt();
        v.mean = totals.value(3).toDouble();
        v.firstTimeMs = totals.value(4).toLongLong() * 1000;
        v.lastTimeMs = totals.value(5).toLongLong() * 1000;
        index.insert(v.column, result->size());
        result->append(v);
    }
    // ...then each extreme with the time of a record that holds it (SQLite
    // takes a bare column from the row of the one MIN or MAX in a query).
    for (const bool lowest : {true, false}) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT %1 AS col, %2(%3), time").arg(column, lowest ? QStringLiteral("MIN") : QStringLiteral("MAX"), c)
                  + where + QStringLiteral(" AND %1 IS NOT NULL GROUP BY col").arg(c));
        bind(q);
        if (!run(q))
            return readFailure("read a series", error);
        while (q.next()) {
            const auto it = index.constFind(q.value(0).toInt());
            if (it == index.constEnd())
                continue;
            ColumnValues &v = (*result)[*it];
            if (lowest) {
                v.minimum = q.value(1).toDouble();
                v.minimumTimeMs = q.value(2).toLongLong() * 1000;
            } else {
                v.maximum = q.value(1).toDouble();
                v.maximumTimeMs = q.value(2).toLongLong() * 1000;
            }
        }
    }
    return true;
}

bool ReadingArchive::timeSpan(qint64 *oldestMs, qint64 *newestMs, QString *error)
{
    *oldestMs = *newestMs = 0;
    if (!open(error))
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT MIN(time), MAX(time), COUNT(*) FROM readings"));
    if (!run(q) || !q.next())
        return readFailure("read the archive's span", error);
    if (q.value(2).toLongLong() == 0)
        return false;
    *oldestMs = q.value(0).toLongLong() * 1000;
    *newestMs = q.value(1).toLongLong() * 1000;
    return true;
}

bool ReadingArchive::forEachRainCount(qint64 fromMs, qint64 toMs,
                                      const std::function<void(qint64, quint16, quint8, bool)> &visit, QString *error)
{
    if (!open(error))
        return false;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Every row, those without rain too: a loss or a break in the station's
    // order there still parts the counts on either side.
    q.prepare(QStringLiteral("SELECT time, substr(raw, 14, 3), gap, address, rain IS NOT NULL FROM readings"
                             " WHERE time >= ? AND time < ? ORDER BY time, id"));
    q.addBindValue(ceilSeconds(fromMs));
    q.addBindValue(ceilSeconds(toMs));
    if (!run(q))
        return readFailure("read the rain counts", error);
    bool breakSince = false;
    std::optional<std::pair<qint64, quint16>> before;   // time and address of the row before
    while (q.next()) {
        const qint64 time = q.value(0).toLongLong();
        const quint16 address = quint16(q.value(3).toInt());
        bool broken = GapBefore(q.value(2).toInt()) == GapBefore::Lost;
        if (before && !followsOn(before->second, before->first, address, time))
            broken = true;
        before = std::make_pair(time, address);
        breakSince = breakSince || broken;
        const QByteArray b = q.value(1).toByteArray();
        if (!q.value(4).toBool() || b.size() < 3)
            continue;
        visit(time * 1000, quint16(quint8(b[0]) | quint8(b[1]) << 8), quint8(b[2]), breakSince);
        breakSince = false;
    }
    return true;
}

bool ReadingArchive::followsOn(quint16 fromAddress, qint64 fromTime, quint16 toAddress, qint64 toTime)
{
    if (!StationHistory::isRecordAddress(fromAddress) || !StationHistory::isRecordAddress(toAddress))
        return true;
    // The station stores a record a minute apart at the most often; a row
    // further on in its memory than the minutes between allow (or behind the
    // one before) was not stored after it: a clock set back put it there.
    const int records = StationHistory::recordsBetween(fromAddress, toAddress);
    return records <= std::max<qint64>(0, toTime - fromTime) / 60 + 2;
}

bool ReadingArchive::forEachDirection(qint64 fromMs, qint64 toMs, const std::function<void(qint64, double)> &visit,
                                      QString *error)
{
    if (!open(error))
        return false;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT time, wind_direction FROM readings"
                             " WHERE time >= ? AND time < ? AND wind_direction IS NOT NULL ORDER BY time, id"));
    q.addBindValue(ceilSeconds(fromMs));
    q.addBindValue(ceilSeconds(toMs));
    if (!run(q))
        return readFailure("read the wind directions", error);
    while (q.next())
        visit(q.value(0).toLongLong() * 1000, q.value(1).toDouble());
    return true;
}
