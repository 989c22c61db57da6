/*
 * Runs Storage and GroupWriter against real databases, and most slots repeat for each backend
 * through the rows that addBackendRows adds and the database that OPEN_TEST_DATABASE opens.
 * Storage is driven directly through ingestOne, which puts one ingest inside its own begin and
 * commit. GroupWriter is driven through submit callbacks and its beforeCommit hook, with atomics
 * holding what those callbacks report. The checks span the schema version kept across reopenings,
 * how keys decide whether an upload is accepted, which outcome each upload gets, and what reads
 * return. They also cover when a writer's answer may be given, how rows are grouped into commits,
 * and the file modes of the SQLite files.
 */
#include "testdatabase.h"

#include "netserver/groupwriter.h"
#include "netserver/stationkey.h"
#include "netserver/storage.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QScopeGuard>

// Registers UploadOutcome as a metatype so it can serve as a QTest data column and a QFETCH
// target.
Q_DECLARE_METATYPE(UploadOutcome)

namespace {

// Every record time and expected time in this file is an offset from this instant.
const qint64 start = 1714564800;   // 2024-05-01 12:00 UTC

// Coordinates, temperature 21.5 and humidity 55 are fixed; an empty key stands for an upload that
// carries none.
UploadRecord record(const QString &station, qint64 time, qint64 received, const QByteArray &key = QByteArray())
{
    UploadRecord r;
    r.station = station;
    r.time = time;
    r.received = received;
    r.key = key;
    r.latitude = 48.15;
    r.longitude = 17.11;
    r.values.temperature = 21.5;
    r.values.humidity = 55;
    return r;
}

// A failed begin returns DatabaseError at once; an ingest that reports DatabaseError, or a commit
// that fails, is rolled back and also returns DatabaseError. Any other outcome, such as Duplicate
// or WrongKey, is committed and returned unchanged. The 30 s default interval is the one the
// TooSoon rows rely on.
UploadOutcome ingestOne(Storage &storage, const UploadRecord &r, qint64 minInterval = 30)
{
    if (!storage.begin())
        return UploadOutcome::DatabaseError;
    const UploadOutcome outcome = storage.ingest(r, minInterval);
    if (outcome == UploadOutcome::DatabaseError || !storage.commit()) {
        storage.rollback();
        return UploadOutcome::DatabaseError;
    }
    return outcome;
}

} // namespace

class tst_NetStorage : public QObject
{
    Q_OBJECT
private slots:
    void schema_data() { addBackendRows(); }
    void schema();
    void newerSchemaRefused_data() { addBackendRows(); }
    void newerSchemaRefused();
    void stationAdministration_data() { addBackendRows(); }
    void stationAdministration();
    void ingestRules_data();
    void ingestRules();
    void unknownValuesStayNull_data() { addBackendRows(); }
    void unknownValuesStayNull();
    void readingsPage_data() { addBackendRows(); }
    void readingsPage();
    void answeredOnlyAfterCommit_data() { addBackendRows(); }
    void answeredOnlyAfterCommit();
    void rowsShareCommits_data() { addBackendRows(); }
    void rowsShareCommits();
    void sqliteFilesPrivate();
};

void tst_NetStorage::schema()
{
    OPEN_TEST_DATABASE(db);
    QString error;
    {
        const auto storage = Storage::open(db.spec, &error);
        QVERIFY2(storage, qPrintable(error));
        // A new database is created at the latest schema version.
        QCOMPARE(storage->schemaVersion(), Storage::latestSchemaVersion());
        QVERIFY(storage->ping());
        QCOMPARE(storage->isSqlite(), backend == QLatin1String("sqlite"));
        // One station is added so the reopen below can show that the data survived.
        QCOMPARE(storage->addStation(QStringLiteral("club1"), StationKey::hash("k"), start),
                 Storage::AddResult::Added);
    }
    // Opening again migrates nothing and keeps the data.
    const auto again = Storage::open(db.spec, &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(again->schemaVersion(), Storage::latestSchemaVersion());
    QCOMPARE(again->stations()->size(), 1);
}

void tst_NetStorage::newerSchemaRefused()
{
    OPEN_TEST_DATABASE(db);
    QString error;
    {
        const auto storage = Storage::open(db.spec, &error);
        QVERIFY2(storage, qPrintable(error));
    }
    {
        // A second connection under its own name writes straight to schema_version, bypassing
        // Storage.
        QSqlDatabase raw = QSqlDatabase::addDatabase(
            backend == QLatin1String("sqlite") ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
            QStringLiteral("bump"));
        // SQLite takes a file path as its database name, while PostgreSQL takes a database name.
        raw.setDatabaseName(db.spec.kind == DatabaseSpec::Kind::Sqlite ? db.spec.path : db.spec.database);
        raw.setHostName(db.spec.host);
        raw.setUserName(db.spec.user);
        QVERIFY(raw.open());
        QSqlQuery bump(raw);
        QVERIFY(bump.exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)")
                              .arg(Storage::latestSchemaVersion() + 1)));
        // raw and bump go out of scope at the brace before removeDatabase below, because Qt
        // expects no live handles when a connection is removed.
        raw.close();
    }
    // One row more says a newer program wrote the database.
    QSqlDatabase::removeDatabase(QStringLiteral("bump"));
    // Opening must now fail, and the error must name the schema version.
    QVERIFY(!Storage::open(db.spec, &error));
    QVERIFY2(error.contains(QLatin1String("schema version")), qPrintable(error));
}

void tst_NetStorage::stationAdministration()
{
    OPEN_TEST_DATABASE(db);
    QString error;
    const auto storage = Storage::open(db.spec, &error);
    QVERIFY2(storage, qPrintable(error));
    QCOMPARE(storage->addStation(QStringLiteral("club1"), StationKey::hash("k1"), start), Storage::AddResult::Added);
    QCOMPARE(storage->addStation(QStringLiteral("club1"), StationKey::hash("k2"), start), Storage::AddResult::Exists);
    // A name that so far uploaded without a key is claimed by giving it one.
    QCOMPARE(ingestOne(*storage, record(QStringLiteral("walker"), start, start)), UploadOutcome::Stored);
    QCOMPARE(storage->addStation(QStringLiteral("walker"), StationKey::hash("k3"), start), Storage::AddResult::Claimed);
    // Once the name is claimed, an upload without the key is refused.
    QCOMPARE(ingestOne(*storage, record(QStringLiteral("walker"), start + 60, start + 60)), UploadOutcome::WrongKey);
    // The upload sends the plain key k3 while the station was given StationKey::hash of it, so the
    // check goes through the hash.
    QCOMPARE(ingestOne(*storage, record(QStringLiteral("walker"), start + 60, start + 60, "k3")), UploadOutcome::Stored);

    auto list = storage->stations();
    QVERIFY(list);
    QCOMPARE(list->size(), 2);
    QCOMPARE(list->at(0).name, QStringLiteral("club1"));
    // A station added with a key is verified; club1 has never uploaded, so its lastSeen is empty.
    QVERIFY(list->at(0).verified);
    QVERIFY(!list->at(0).lastSeen);
    QCOMPARE(list->at(1).name, QStringLiteral("walker"));
    // lastSeen and latest reflect the newer of walker's two readings, the one at start + 60.
    QCOMPARE(*list->at(1).lastSeen, start + 60);
    QCOMPARE(*list->at(1).latest.temperature, 21.5);

    // failed starts out true so the test can see removeStation clear it.
    bool failed = true;
    QVERIFY(storage->removeStation(QStringLiteral("walker"), &failed));
    QVERIFY(!failed);
    // Removing a station also removes its readings.
    QCOMPARE(storage->countReadings(QStringLiteral("walker")), 0);
    // Removing a missing name returns false without setting failed, so absence can be told apart
    // from a database failure.
    QVERIFY(!storage->removeStation(QStringLiteral("walker"), &failed));
    QVERIFY(!failed);
    list = storage->stations();
    QCOMPARE(list->size(), 1);
}

void tst_NetStorage::ingestRules_data()
{
    // Each row is written once per backend, with the backend name as its first column.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<UploadOutcome>("outcome");
    QTest::addColumn<int>("rows");

    // Before each row: "keyed" has key "right" and one reading at start;
    // "open" (no key) has one reading at start; both uploaded at start.
    for (const char *backend : {"sqlite", "postgresql"}) {
        // row adds a named row and fills in the backend column, leaving the remaining columns to
        // the caller.
        auto row = [backend](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", backend, name) << QString::fromLatin1(backend);
        };
        row("keyed, right key") << "keyed" << QByteArray("right") << start + 60 << start + 60 << UploadOutcome::Stored << 2;
        row("keyed, wrong key") << "keyed" << QByteArray("wrong") << start + 60 << start + 60 << UploadOutcome::WrongKey << 1;
        row("keyed, no key") << "keyed" << QByteArray() << start + 60 << start + 60 << UploadOutcome::WrongKey << 1;
        row("open, no key") << "open" << QByteArray() << start + 60 << start + 60 << UploadOutcome::Stored << 2;
        // An unknown name is accepted and created by its first upload.
        row("new name") << "newcomer" << QByteArray() << start << start + 1 << UploadOutcome::Stored << 1;
        row("same time again") << "open" << QByteArray() << start << start + 60 << UploadOutcome::Duplicate << 1;
        // Arriving 1 s later would also be too soon, yet the answer is Duplicate, so the duplicate
        // check takes precedence.
        row("duplicate, however soon") << "open" << QByteArray() << start << start + 1 << UploadOutcome::Duplicate << 1;
        // 29 s after the last reading, with a 30 s interval, is refused.
        row("too soon") << "open" << QByteArray() << start + 29 << start + 29 << UploadOutcome::TooSoon << 1;
        // Exactly 30 s is enough, so the interval bound is inclusive.
        row("exactly the interval") << "open" << QByteArray() << start + 30 << start + 30 << UploadOutcome::Stored << 2;
        // A reading older than the last one, arriving 10 s after it, is refused as TooSoon rather
        // than stored as back-fill.
        row("old reading, arriving soon") << "open" << QByteArray() << start - 600 << start + 10 << UploadOutcome::TooSoon << 1;
    }
}

void tst_NetStorage::ingestRules()
{
    QFETCH(QString, station);
    QFETCH(QByteArray, key);
    QFETCH(qint64, time);
    QFETCH(qint64, received);
    QFETCH(UploadOutcome, outcome);
    QFETCH(int, rows);
    OPEN_TEST_DATABASE(db);
    QString error;
    const auto storage = Storage::open(db.spec, &error);
    QVERIFY2(storage, qPrintable(error));
    QCOMPARE(storage->addStation(QStringLiteral("keyed"), StationKey::hash("right"), start), Storage::AddResult::Added);
    QCOMPARE(ingestOne(*storage, record(QStringLiteral("keyed"), start, start, "right")), UploadOutcome::Stored);
    QCOMPARE(ingestOne(*storage, record(QStringLiteral("open"), start, start)), UploadOutcome::Stored);

    QCOMPARE(ingestOne(*storage, record(station, time, received, key)), outcome);
    QCOMPARE(storage->countReadings(station), rows);
    const auto list = storage->stations();
    for (const StationSummary &summary : *list) {
        // Only the station added with a key is verified; uploads alone leave open and newcomer
        // unverified.
        if (summary.name == station)
            QCOMPARE(summary.verified, station == QLatin1String("keyed"));
    }
}

void tst_NetStorage::unknownValuesStayNull()
{
    OPEN_TEST_DATABASE(db);
    QString error;
    const auto storage = Storage::open(db.spec, &error);
    QVERIFY2(storage, qPrintable(error));
    UploadRecord r = record(QStringLiteral("sparse"), start, start);
    // Resetting values leaves every field unknown before two of them are set.
    r.values = ReadingValues();
    r.values.pressure = 1000.5;
    r.values.wind = 0.0;   // a real calm, kept apart from an unknown
    QCOMPARE(ingestOne(*storage, r), UploadOutcome::Stored);
    bool found = false;
    // A range from start to start still returns the reading taken at start.
    const auto readings = storage->readings(QStringLiteral("sparse"), start, start, 10, &found);
    QVERIFY(found);
    QCOMPARE(readings->size(), 1);
    const ReadingValues &v = readings->first().values;
    QVERIFY(!v.temperature);
    QVERIFY(!v.humidity);
    QVERIFY(!v.direction);
    QVERIFY(!v.rain);
    QCOMPARE(*v.pressure, 1000.5);
    QVERIFY(v.wind);
    QCOMPARE(*v.wind, 0.0);
}

void tst_NetStorage::readingsPage()
{
    OPEN_TEST_DATABASE(db);
    QString error;
    const auto storage = Storage::open(db.spec, &error);
    QVERIFY2(storage, qPrintable(error));
    // Ten readings one minute apart, from start to start + 540.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(ingestOne(*storage, record(QStringLiteral("s"), start + i * 60, start + i * 60)), UploadOutcome::Stored);
    bool found = false;
    // The range holds eight readings, and the limit of 3 returns the earliest three in ascending
    // time.
    auto page = storage->readings(QStringLiteral("s"), start + 60, start + 480, 3, &found);
    QVERIFY(found);
    QCOMPARE(page->size(), 3);
    QCOMPARE(page->at(0).time, start + 60);
    QCOMPARE(page->at(2).time, start + 180);
    // Both readings at start + 420 and start + 480 are returned, so both ends of the range are
    // inclusive.
    page = storage->readings(QStringLiteral("s"), start + 420, start + 480, 100, &found);
    QCOMPARE(page->size(), 2);
    // An unknown station gives an empty result with found false rather than a null result.
    page = storage->readings(QStringLiteral("nobody"), start, start + 480, 100, &found);
    QVERIFY(page);
    QVERIFY(!found);
}

void tst_NetStorage::answeredOnlyAfterCommit()
{
    OPEN_TEST_DATABASE(db);
    GroupWriter writer(db.spec, GroupWriter::Options());
    std::atomic<bool> atCommit{false};
    std::atomic<bool> release{false};
    // The hook runs after the batch is written but before it is committed; it sets the flag and
    // then spins.
    writer.beforeCommit = [&] {
        atCommit = true;
        // Held here until the test has looked.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // Declared after writer, so on exit it runs first and frees the hook even when a check fails
    // early.
    const auto letGo = qScopeGuard([&] { release = true; });
    QString error;
    QVERIFY2(writer.start(&error), qPrintable(error));
    // -1 means no outcome has arrived yet.
    std::atomic<int> answered{-1};
    writer.submit(record(QStringLiteral("s"), start, start), [&](UploadOutcome o) { answered = int(o); });

    QTRY_VERIFY(atCommit);
    // A separate Storage reads through its own connection, so it sees only committed rows.
    const auto reader = Storage::open(db.spec, &error);
    QVERIFY2(reader, qPrintable(error));
    // The row is written but not committed: no answer yet, and nobody sees it.
    QTest::qWait(50);
    QCOMPARE(answered.load(), -1);
    QCOMPARE(reader->countReadings(QStringLiteral("s")), 0);
    release = true;
    QTRY_COMPARE(answered.load(), int(UploadOutcome::Stored));
    QCOMPARE(reader->countReadings(QStringLiteral("s")), 1);
    writer.stop();
}

void tst_NetStorage::rowsShareCommits()
{
    OPEN_TEST_DATABASE(db);
    GroupWriter::Options options;
    // maxWaitMs bounds how long rows are gathered into one batch before the commit.
    options.maxWaitMs = 50;
    GroupWriter writer(db.spec, options);
    std::atomic<int> commits{0};
    // The hook runs once per commit, so counting calls counts commits.
    writer.beforeCommit = [&] { ++commits; };
    QString error;
    QVERIFY2(writer.start(&error), qPrintable(error));
    std::atomic<int> stored{0};
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        // Forty different station names, so no row is refused as too soon or as a duplicate.
        writer.submit(record(QStringLiteral("s%1").arg(i), start, start), [&](UploadOutcome o) {
            if (o == UploadOutcome::Stored)
                ++stored;
        });
    }
    QTRY_COMPARE(stored.load(), count);
    // Submitted within one gathering window, they need far fewer commits than rows.
    QVERIFY2(commits <= 2, qPrintable(QString::number(commits)));
    writer.stop();
}

void tst_NetStorage::sqliteFilesPrivate()
{
    // Only SQLite has database files whose modes can be checked.
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY(db.ok());
    // Under umask 022, new files would be readable by group and others, so a 0600 mode seen below
    // must come from Storage itself.
    const mode_t previous = ::umask(022);   // as a careless environment would leave it
    QString error;
    {
        const auto storage = Storage::open(db.spec, &error);
        QVERIFY2(storage, qPrintable(error));
        // One write is made so that the -wal and -shm files exist to be checked.
        QCOMPARE(ingestOne(*storage, record(QStringLiteral("s"), start, start)), UploadOutcome::Stored);
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            struct stat info;
            const QByteArray path = QFile::encodeName(db.spec.path + suffix);
            QVERIFY2(::stat(path.constData(), &info) == 0, path.constData());
            // Only permission bits are compared: read and write for the owner, nothing for anyone
            // else.
            QCOMPARE(int(info.st_mode & 0777), 0600);
        }
    }
    ::umask(previous);
}

QTEST_GUILESS_MAIN(tst_NetStorage)
#include "tst_netstorage.moc"
