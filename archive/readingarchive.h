#pragma once

#include "archivedrecord.h"
#include "historywalk.h"
#include "quantity.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QTimeZone>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class QSqlQuery;

// One bucket of a series for a chart: the extremes of the values in it, so
// that a peak between two pixels still shows.
struct SeriesBucket
{
    QDateTime start;   // UTC; the bucket holds readings from start up to end
    QDateTime end;
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    int count = 0;     // readings with a value
    // Something is missing just before or inside this bucket: a reading
    // without a value for the quantity (a lost sensor, lost contact) or
    // records the archive never got. A chart draws no line into this bucket.
    bool gapBefore = false;
};

// A quantity over a time range, in buckets of equal width. Only buckets that
// hold at least one value are listed; a bucket without any is left out, and
// missing values never turn into zeros.
struct Series
{
    Quantity quantity = Quantity::OutdoorTemperature;
    QDateTime from;
    QDateTime to;
    qint64 bucketSeconds = 0;
    QVector<SeriesBucket> buckets;
};

// Minimum, maximum and mean of one quantity over one day.
struct DailySummary
{
    QDate date;
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    int count = 0;   // readings with a value
};

// The archive of every station record: an SQLite file ("archive.sqlite" in
// the working directory) through Qt SQL. One row per record the station
// stored, with its time, every decoded value (none where the record measured
// nothing), the raw bytes and whether it was read live or from the history.
//
// Each instance has a connection of its own and must be used, and destroyed,
// on the thread that opened it: the reading engine keeps one on its thread,
// and a window that shows the archive opens another (ReadOnly) on a worker.
//
// Writing is made to survive a crash at any moment: WAL journal, one
// transaction per reading cycle, bound parameters only. A damaged or
// unreadable file is renamed aside ("archive.sqlite.damaged-<time>") and a
// new archive started; a full disk or a file locked by someone else loses
// only that write, and the next one tries again.
class ReadingArchive
{
public:
    static constexpr int SchemaVersion = 3;
    static constexpr int BusyTimeoutMs = 200;
    static QString defaultPath() { return QStringLiteral("archive.sqlite"); }

    // W/m² per lux for the solar radiation of the records stored from now
    // on (a row keeps the radiation worked out when it was stored).
    void setSolarCoefficient(double wattsPerLux) { m_solarCoefficient = wattsPerLux; }

    enum class Mode {
        // The monitor's: the file is created when missing, and a damaged or
        // unreadable one is set aside for a new one.
        Keep,
        // A reader's (export, charts): only an existing archive, nothing in it
        // changed; damage is reported, never repaired.
        ReadOnly,
    };

    // The clock (not owned) names the files set aside; without one, the desktop's.
    explicit ReadingArchive(const QString &path = defaultPath(), Mode mode = Mode::Keep,
                            const Clock *clock = nullptr);
    ~ReadingArchive();

    ReadingArchive(const ReadingArchive &) = delete;
    ReadingArchive &operator=(const ReadingArchive &) = delete;

    // Opens the file (every call below opens it when needed). False with a
    // one-line reason when it cannot be had now.
    bool open(QString *error = nullptr);
    bool isOpen() const;
    void close();
    QString path() const { return m_path; }

    // The one-line message about a file set aside since the last call, or empty.
    QString takeSetAsideMessage();

    // --- what the reading engine stores -----------------------------------

    // One reading cycle's record: the current record at pointer, read at
    // time (UTC, seconds); previous is the record stored before it when the
    // same read brought it (empty otherwise).
    struct LiveRecord
    {
        qint64 time = 0;
        quint16 pointer = 0;
        QByteArray current;
        QByteArray previous;
        double stationAltitude = 0.0;
    };
    // Stores the current record, in one transaction: the row of the same
    // station record is brought up to date while the station has not moved
    // on; a new record gets a new row, and the one before it its final bytes
    // when they came with this read. When records between the two are not in
    // the archive, the new row says so (GapBefore::Pending).
    // A new record read at a time before the newest row is not stored (the
    // clock was set back): false, and clockBehind() says so.
    bool storeLive(const LiveRecord &record, QString *error = nullptr);
    bool clockBehind() const { return m_clockBehind; }

    // Rows after records missing from the archive, to be looked for in the
    // station's history.
    struct PendingGap
    {
        qint64 rowId = 0;
        qint64 time = 0;
        std::optional<qint64> previousTime;   // the row before it, if any
    };
    struct BackfillTarget
    {
        // Records stored up to this moment are archived already; none: the
        // archive holds nothing older than the first gap.
        std::optional<qint64> after;
        QVector<PendingGap> gaps;
        // The row of the newest gap, when its bytes are at hand: it and
        // every newer record are archived, so a walk may go on below it.
        std::optional<WalkResume> resume;
        bool pending() const { return !gaps.isEmpty(); }
    };
    BackfillTarget backfillTarget(QString *error = nullptr);

    // Whether records found by a walk that ended so leave a gap before the
    // oldest of them (the station no longer held what came before).
    static bool lossBeforeOldest(const BackfillTarget &target, HistoryWalk::End end,
                                 std::optional<qint64> oldestTime);

    // Stores history records, oldest first, in one transaction. A record
    // already archived (the same address within its time) is not stored
    // twice; a live row of it takes the record's final bytes and time.
    // markOldestAsGap says records are missing before the first one.
    bool storeHistory(const QVector<HistoryRecord> &oldestFirst, double stationAltitude, bool markOldestAsGap,
                      QString *error = nullptr);

    // Stores a walk's records read since the last call (oldest first) in
    // one transaction, as the walk goes on. The mark of each gap of target
    // the walk has come into moves down to the oldest record stored, so what
    // is not read yet still counts as missing (a walk cut short is taken up
    // again from there); walkedTo is the time of the oldest record the walk
    // looked at. Once the walk ended (end), the gaps are closed, or the
    // oldest record of a gap the walk did not reach through marked as lost.
    bool storeWalked(const QVector<HistoryRecord> &oldestFirst, double stationAltitude, const BackfillTarget &target,
                     std::optional<qint64> walkedTo, HistoryWalk::End end, QString *error = nullptr);

    // After a walk that ended so: the gaps of target are closed, or marked
    // as lost when the station's history did not reach back to them.
    bool closeGaps(const BackfillTarget &target, HistoryWalk::End end, std::optional<qint64> oldestTime,
                   QString *error = nullptr);

    // --- what readers ask --------------------------------------------------

    int recordCount(QString *error = nullptr);
    std::optional<ArchivedRecord> newestRecord(QString *error = nullptr);

    // Every record from from up to (not including) to, oldest first; an
    // invalid QDateTime leaves that end open. visit returns false to stop.
    bool forEachRecord(const QDateTime &from, const QDateTime &to,
                       const std::function<bool(const ArchivedRecord &)> &visit, QString *error = nullptr);
    QVector<ArchivedRecord> records(const QDateTime &from, const QDateTime &to, QString *error = nullptr);

    // The oldest record from from up to until (both UTC seconds, inclusive)
    // that holds a value for every quantity given: what an upload missed by
    // the server is sent again from. None when there is no such record (or
    // the archive cannot be read: error says so).
    std::optional<ArchivedRecord> oldestRecordWith(const QVector<Quantity> &quantities, qint64 from, qint64 until,
                                                   QString *error = nullptr);

    // The quantity from from up to to in at most buckets buckets of equal
    // width (whole seconds), from the records themselves.
    Series series(Quantity quantity, const QDateTime &from, const QDateTime &to, int buckets,
                  QString *error = nullptr);

    // Minimum, maximum and mean of the quantity for each day from first to
    // last (inclusive) that has a value, days counted in zone: from the sums
    // per hour where the zone's days begin on the hour, else from the records.
    QVector<DailySummary> dailySummaries(Quantity quantity, const QDate &first, const QDate &last,
                                         const QTimeZone &zone = QTimeZone::utc(), QString *error = nullptr);

    // --- what a chart reads (times in ms since 1970 UTC, [fromMs, toMs)) ----

    // The values of quantity in `columns` equal columns: a record at time t
    // falls in column (t - fromMs) * columns / (toMs - fromMs). A column
    // lists its records, how many of them hold a value (none: the sensor was
    // lost or out of contact there), and of the values the extremes with the
    // time of each, the mean and the first and last time. Columns without
    // records are left out.
    //
    // Where a column is an hour wide or more, the whole hours (or days) in
    // the range come from the archive's sums, which every quantity of
    // History has (not the absolute pressure, the direction or the rain
    // count); such a column holds the slots that begin in it. The time of
    // an extreme that came from a sum is only known to lie in the slot
    // (slotSeconds long) that begins at minimumTimeMs / maximumTimeMs:
    // extremeTime() finds it.
    struct ColumnValues
    {
        int column = 0;
        int records = 0;
        int count = 0;
        double minimum = 0.0;
        double maximum = 0.0;
        double mean = 0.0;
        qint64 minimumTimeMs = 0;
        qint64 maximumTimeMs = 0;
        qint64 firstTimeMs = 0;
        qint64 lastTimeMs = 0;
        qint64 slotSeconds = 0;
        bool minimumInSlot = false;
        bool maximumInSlot = false;
    };
    bool columnValues(Quantity quantity, qint64 fromMs, qint64 toMs, int columns, QVector<ColumnValues> *result,
                      QString *error = nullptr);

    // The time of the first record in [fromMs, toMs) whose value of quantity
    // is value; false when there is none.
    bool extremeTime(Quantity quantity, qint64 fromMs, qint64 toMs, double value, qint64 *timeMs,
                     QString *error = nullptr);

    // The oldest and newest record's times (ms), from the time index; false
    // with no error when empty.
    bool timeSpan(qint64 *oldestMs, qint64 *newestMs, QString *error = nullptr);
    bool hasRecords(bool *any, QString *error = nullptr);

    // The rain of each period (fromMs, toMs], booked as the rain charts book
    // it (history/raintotals.h): a step between two records with rain counts
    // where it ends if it lasts at most slackMs, else only where all of it
    // lies in the period. Summed in the database (per hour and per day where
    // slackMs is the History's 45 minutes), never read row by row.
    struct RainSum
    {
        bool known = false;   // a step was booked in the period
        qint64 counts = 0;    // of 0.3 mm
    };
    bool rainInPeriods(const QVector<std::pair<qint64, qint64>> &periodsMs, qint64 slackMs, QVector<RainSum> *sums,
                       QString *error = nullptr);

    // The raw bytes 13-15 (rain count, status) of every record with a rain
    // value, and the direction of every record with one, oldest first.
    // breakBefore: the count does not carry on from the one before, as the
    // records between were lost (a row marked so) or the two rows are not in
    // the order the station stored them; a difference across it is no rain.
    bool forEachRainCount(qint64 fromMs, qint64 toMs,
                          const std::function<void(qint64 timeMs, quint16 count, quint8 status, bool breakBefore)> &visit,
                          QString *error = nullptr);
    // Whether the station can have stored the record at toAddress after the
    // one at fromAddress in the time between the two rows.
    static bool followsOn(quint16 fromAddress, qint64 fromTime, quint16 toAddress, qint64 toTime);
    // How many records in [fromMs, toMs) had the wind from each of the 16
    // sectors (N first), from the sums per hour and per day where they serve.
    bool directionCounts(qint64 fromMs, qint64 toMs, std::array<int, 16> *counts, QString *error = nullptr);
    bool forEachDirection(qint64 fromMs, qint64 toMs, const std::function<void(qint64 timeMs, double degrees)> &visit,
                          QString *error = nullptr);

private:
    struct Statements;
    struct LastRow
    {
        qint64 id = 0;
        qint64 time = 0;
        quint16 address = 0;
    };

    bool openFile(QString *error, bool mayRetry);
    bool connectDatabase(bool immutable);
    // Whether SQLite can make the journal and the shared index beside the file.
    bool companionsCanBeMade() const;
    bool journalHoldsData() const;
    // SQLite's quick check of every page; damaged says it found damage (not
    // merely that it could not look now).
    bool checkIntegrity(QString *why, bool *damaged);
    bool prepareSchema(QString *why, bool *damaged);
    bool migrate(int from, QString *why);
    void closeDatabase();
    bool setAside(const QString &reason, QString *error);

    bool run(QSqlQuery &query);
    bool exec(const QString &sql);
    // Runs work inside one write transaction; on damage sets the file aside
    // and tries once more on the new one.
    bool writeTransaction(const char *doing, const std::function<bool()> &work, QString *error);
    bool fail(const char *doing, QString *error);
    bool readFailure(const char *doing, QString *error);
    static bool isDamage(const QSqlError &error);
    static bool isBusy(const QSqlError &error);

    bool storeRow(const ArchivedRecord &row, qint64 *id);
    bool storeHistoryRows(const QVector<HistoryRecord> &oldestFirst, double stationAltitude, bool markOldestAsGap);
    bool updateRow(qint64 id, const ArchivedRecord &row, bool keepGap);
    // The rain steps and sums of the rows written in this transaction.
    bool refreshSums();
    // The rain steps of the rows from from to the first row with rain after
    // to; the times of the rows whose step changed are added to changed.
    bool refreshRainSteps(qint64 from, qint64 to, QVector<qint64> *changed);
    bool refreshHour(qint64 start);
    bool refreshDay(qint64 start);
    bool writeSums(const QString &table, qint64 start, const void *sumsOfSlot);
    // Every rain step and sum again (schema 2's migration).
    bool rebuildSums();
    void touch(qint64 time);
    bool loadLast();
    ArchivedRecord recordFromQuery(const QSqlQuery &query) const;

    QString m_path;
    double m_solarCoefficient = StationFormat::DefaultSolarCoefficient;
    QString m_absolutePath;
    Mode m_mode;
    const Clock *m_clock;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<Statements> m_statements;
    QSqlError m_lastError;
    QString m_setAsideMessage;

    std::optional<LastRow> m_last;
    bool m_lastLoaded = false;
    bool m_gapsMayBePending = true;
    bool m_checkDue = false;
    bool m_clockBehind = false;   // damage was reported, or the last writer did not close the file
    QVector<qint64> m_touched;   // times whose sums need working out again
};
