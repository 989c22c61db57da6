#include "archive/csvexport.h"
#include "archive/readingarchive.h"
#include "tests/support/historyimage.h"
#include "tests/support/manualclock.h"
#include "tests/support/smalldisk.h"
#include "tests/support/stationrecord.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>
#include <numeric>

namespace {

// Besides the time the trailing comment gives, T0 falls on a whole hour: T0 % 3600 is 0, so the
// hour row that the sums tests query with start = T0 is the one holding T0 itself.
constexpr qint64 T0 = 1782043200;   // 2026-06-21 12:00 UTC
// Every live record and history batch in these tests is written with this one altitude, so no
// stored value varies between tests because of it.
constexpr double Altitude = 0.0;

// The record is taken by value, so the caller's bytes stay as they were; only byte 0 of the copy
// is replaced with the minute count. The tests use 0 to 60 here, and the archive's timing checks
// read this byte as the record's delay.
QByteArray withDelay(QByteArray record, int minutes)
{
    record[0] = char(minutes);
    return record;
}

// previous stays empty unless the caller passes one, which is how a live record looks when the
// station has not moved on to a new address since the last write; tests that simulate the move
// pass the finished bytes of the record before.
ReadingArchive::LiveRecord live(qint64 time, int pointer, const QByteArray &current,
                                const QByteArray &previous = QByteArray())
{
    ReadingArchive::LiveRecord r;
    r.time = time;
    r.pointer = quint16(pointer);
    r.current = current;
    r.previous = previous;
    r.stationAltitude = Altitude;
    return r;
}

// Pages in the middle of a closed archive turned to noise: the newest rows
// and the file's first pages stay sound.
void damageMiddlePages(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The arithmetic assumes pages of 4096 bytes and drops any partial page at the end. With 30
    // pages, for example, it seeks to 10 * 4096 and writes 10 pages, turning page indices 10 to 19
    // to noise while the first and last thirds stay intact.
    const qint64 pages = f.size() / 4096;
    // Fewer than 21 pages would leave too little file for the first and last thirds to be
    // meaningful; a failed check returns only from this helper, and QtTest has already marked the
    // test as failed.
    QVERIFY(pages > 20);
    QVERIFY(f.seek(pages / 3 * 4096));
    f.write(QByteArray(int(pages / 3) * 4096, char(0xA5)));
}

// Leaves of the oldest third of the rows turned to noise: pages a write of a
// new reading never reads (the sums and the index stay sound).
void damageOldRows(const QString &path)
{
    // Collected inside the inner block so that the QSqlDatabase and QSqlQuery objects are
    // destroyed before removeDatabase runs; Qt warns if a connection is removed while handles to
    // it are still alive.
    QVector<qint64> pages;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // dbstat lists every b-tree page of the readings table; ordering the leaf pages by path
        // walks them in key order, so the first entries hold the lowest keys, which the comment
        // above treats as the oldest rows.
        QVERIFY(q.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'readings' AND pagetype = 'leaf' "
                                      "ORDER BY path")));
        while (q.next())
            pages << q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    // Requires enough leaf pages that a tenth and a third of them are whole pages; 3000 archived
    // records are what the calling test writes to reach that.
    QVERIFY(pages.size() > 20);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // mid(size / 10, size / 3) skips the first tenth of the leaves and then damages a third of
    // them; with 60 leaves that is leaves 6 to 25. Page numbers in dbstat start at 1, hence the
    // (page - 1) offset.
    for (qint64 page : pages.mid(pages.size() / 10, pages.size() / 3)) {
        QVERIFY(f.seek((page - 1) * 4096));
        f.write(QByteArray(4096, char(0xA5)));
    }
}

// A look at the file through a connection of the test's own.
class RawLook
{
public:
    // Each instance gets its own connection name from the static counter, so two RawLook objects
    // on the same file, or on different files, never share or replace a connection. The result of
    // open is not checked: a failed open shows up later as a null value or a false exec.
    explicit RawLook(const QString &path)
        : m_name(QStringLiteral("look-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    // The temporary handle from database() is gone before removeDatabase runs, and no QSqlQuery
    // outlives value or exec, so the connection is closed and removed with nothing still referring
    // to it.
    ~RawLook()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Returns the first column of the first row, or an invalid QVariant when the statement fails
    // or yields no rows. Callers' toInt then reads 0 and toString an empty string, so a failed
    // query makes a comparison fail instead of crashing.
    QVariant value(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }
    bool exec(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        return q.exec(sql);
    }

private:
    // Counts connections opened during the whole run and is never reset, so connection names stay
    // unique across test functions.
    static int s_count;
    QString m_name;
};
int RawLook::s_count = 0;

// An unreadable or missing file yields an empty array, which makes the byte comparisons against it
// fail rather than abort.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks in the current directory, which initTestCase set to the scratch directory, and sorts by
// name so the list compares equal to a fixed list.
QStringList asideFiles()
{
    return QDir().entryList({QStringLiteral("archive.sqlite.damaged-*")}, QDir::Files, QDir::Name);
}

} // namespace

// Registers std::optional<double> with the meta-type system, which QTest::addColumn and QFETCH
// need in order to carry the expected values of valuesNotMeasuredStayEmpty.
Q_DECLARE_METATYPE(std::optional<double>)

// The archive file: rows of live readings and history, the file's faults,
// and the queries charts are drawn from.
class TestReadingArchive : public QObject
{
    Q_OBJECT

private:
    // A temporary directory removed when the test object is destroyed; every relative path in the
    // tests, archive.sqlite included, resolves inside it.
    QTemporaryDir scratch;
    // A clock fixed at a known UTC instant; the archives built with it put that instant, in the
    // compact form ending in Z, into the name of any file they set aside, which is why
    // damagedFileIsSetAside can compare an exact name.
    ManualClock clock{QDateTime(QDate(2026, 6, 21), QTime(14, 30, 5), Qt::UTC)};

    // A valid archive with count live records, a minute apart.
    void fillArchive(const QString &path, int count)
    {
        // Each step moves the address on by 16 and the time on by 60 s, so every storeLive call
        // adds a new row and the archive ends with count rows. The address wraps after 4000
        // records. current carries a delay of 0, and previous is the record before it (i - 1),
        // finished with a delay of 1.
        ReadingArchive archive(path);
        for (int i = 0; i < count; ++i) {
            QVERIFY(archive.storeLive(live(T0 + i * 60, 0x0100 + (i % 4000) * 16,
                                           withDelay(HistoryImage::numberedRecord(i, 0), 0),
                                           withDelay(HistoryImage::numberedRecord(i - 1, 1), 1))));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        // Makes the scratch directory current so that the default archive path and every relative
        // name in the tests land in it.
        QVERIFY(QDir::setCurrent(scratch.path()));
    }

    void init()
    {
        // Runs before every test function. QDir::System also lists FIFOs, sockets and broken
        // symbolic links on Unix, so the named pipe and the dangling link left by
        // oddFilesAreNotTouched are removed, along with hidden files and the -wal and -shm files
        // next to the archive.
        for (const QString &f : QDir().entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(f);
        // Directories are removed separately because QFile::remove does not remove them; the test
        // that turns archive.sqlite into a directory depends on this.
        for (const QString &d : QDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(d).removeRecursively();
    }

    void newArchiveIsVersionedWal()
    {
        // With no path given, the archive is created as archive.sqlite in the current directory,
        // as the exists check after open confirms.
        ReadingArchive archive;
        QString error;
        QVERIFY2(archive.open(&error), qPrintable(error));
        QVERIFY(QFile::exists(QStringLiteral("archive.sqlite")));
        RawLook look(QStringLiteral("archive.sqlite"));
        // A new file gets the current schema version in user_version and runs in WAL journal mode,
        // read here through a separate connection instead of the archive's own.
        QCOMPARE(look.value(QStringLiteral("PRAGMA user_version")).toInt(), ReadingArchive::SchemaVersion);
        QCOMPARE(look.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(archive.recordCount(), 0);
    }

    void schemaOneArchiveIsBroughtForward()
    {
        // An archive the previous version wrote (tests/archive/makeschema1fixture.cpp)
        // and its export then: every row comes over, and every value the
        // export gave comes out the same, the worked-out ones after them.
        QVERIFY(QFile::copy(QStringLiteral(ORVANTA_FIXTURES_DIR "/archive-schema1.sqlite"), QStringLiteral("archive.sqlite")));
        // The copied fixture may inherit read-only permissions from the source tree; the owner
        // must be able to write it for the migration.
        QFile::setPermissions(QStringLiteral("archive.sqlite"), QFile::ReadOwner | QFile::WriteOwner);
        {
            // Opening read-only must not migrate: open fails with an error mentioning that the
            // schema is older, leaving the conversion to the writing instance opened next.
            ReadingArchive reader(ReadingArchive::defaultPath(), ReadingArchive::Mode::ReadOnly);
            QString error;
            QVERIFY(!reader.open(&error));   // a reader leaves it to the monitor
            QVERIFY2(error.contains(QLatin1String("older")), qPrintable(error));
        }
        ReadingArchive archive;
        QString error;
        QVERIFY2(archive.open(&error), qPrintable(error));
        QCOMPARE(archive.recordCount(), 69);
        {
            RawLook look(QStringLiteral("archive.sqlite"));
            QCOMPARE(look.value(QStringLiteral("PRAGMA user_version")).toInt(), ReadingArchive::SchemaVersion);
            // The migration carries over gap markings (one row with gap = 2) and builds the hour
            // and day sum tables, with the day counts adding up to all 69 rows.
            QCOMPARE(look.value(QStringLiteral("SELECT count(*) FROM readings WHERE gap = 2")).toInt(), 1);
            QVERIFY(look.value(QStringLiteral("SELECT count(*) FROM hours")).toInt() >= 6);
            QCOMPARE(look.value(QStringLiteral("SELECT sum(records) FROM days")).toInt(), 69);
        }
        // The old layout's pages were given back.
        {
            RawLook look(QStringLiteral("archive.sqlite"));
            // A freelist count of 0 means the pages of the old layout were returned to the file
            // system instead of being left free inside it.
            QCOMPARE(look.value(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
        }
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(CsvExport::write(archive, out, QDateTime(), QDateTime()));
        const QList<QByteArray> now = out.data().split('\n');
        const QList<QByteArray> then = readFile(QStringLiteral(ORVANTA_FIXTURES_DIR "/archive-schema1.csv")).split('\n');
        // Both exports end in a newline, so the last element of each split is empty; the loop
        // stops before it and compares only the data lines.
        QCOMPARE(now.size(), then.size());
        for (int i = 0; i < then.size() - 1; ++i) {
            // Each old line must reappear unchanged as a prefix followed by a comma, and the new
            // line has exactly 4 + 3 more commas: the added values and the light columns.
            QVERIFY2(now.at(i).startsWith(then.at(i) + ','), now.at(i).constData());
            // The worked-out values, then the light sensor's (empty here).
            QCOMPARE(now.at(i).count(','), then.at(i).count(',') + 4 + 3);
        }
        // And it goes on: a new record after the migrated ones.
        QByteArray r = stationRecord(44, 222, 61, 170, 10112, 15, 40, 3, 40, 0);
        // A delay of 0 in byte 0; the new record at T0 + 8 h brings the count from 69 to 70,
        // showing the migrated file accepts new writes.
        r[0] = char(0);
        QVERIFY(archive.storeLive(live(T0 + 8 * 3600, 0x0600, r)));
        QCOMPARE(archive.recordCount(), 70);
    }

    void schemaTwoArchiveIsBroughtForward()
    {
        // An archive the version before the light sensor wrote
        // (tests/archive/makeschema2fixture.cpp) and its export then: every
        // row stays as it was, the light columns come empty after the rest,
        // and a 20-byte record stored after them has its light values summed.
        QVERIFY(QFile::copy(QStringLiteral(ORVANTA_FIXTURES_DIR "/archive-schema2.sqlite"), QStringLiteral("archive.sqlite")));
        QFile::setPermissions(QStringLiteral("archive.sqlite"), QFile::ReadOwner | QFile::WriteOwner);
        {
            ReadingArchive reader(ReadingArchive::defaultPath(), ReadingArchive::Mode::ReadOnly);
            QString error;
            QVERIFY(!reader.open(&error));   // a reader leaves it to the monitor
            // Names the stored schema number in the error, not just that it is older.
            QVERIFY2(error.contains(QLatin1String("schema 2 is older")), qPrintable(error));
        }
        ReadingArchive archive;
        QString error;
        QVERIFY2(archive.open(&error), qPrintable(error));
        QCOMPARE(archive.recordCount(), 37);
        {
            RawLook look(QStringLiteral("archive.sqlite"));
            // Version 3 is what this migration ends at; none of the 37 carried-over rows or hours
            // gains a light value.
            QCOMPARE(look.value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
            QCOMPARE(look.value(QStringLiteral("SELECT sum(records) FROM days")).toInt(), 37);
            QCOMPARE(look.value(QStringLiteral("SELECT count(*) FROM readings WHERE solar_radiation IS NOT NULL")).toInt(), 0);
            QCOMPARE(look.value(QStringLiteral("SELECT count(*) FROM hours WHERE solar_radiation_n IS NOT NULL")).toInt(), 0);
        }
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(CsvExport::write(archive, out, QDateTime(), QDateTime()));
        const QList<QByteArray> now = out.data().split('\n');
        const QList<QByteArray> then = readFile(QStringLiteral(ORVANTA_FIXTURES_DIR "/archive-schema2.csv")).split('\n');
        QCOMPARE(now.size(), then.size());
        // The three light columns are appended after the old header, and every old data line gains
        // three empty fields.
        QCOMPARE(now.first(), then.first() + ",illuminance_lux,solar_radiation_wm2,uv_index");
        for (int i = 1; i < then.size() - 1; ++i)
            QCOMPARE(now.at(i), then.at(i) + ",,,");

        // A station with a light sensor from now on: 432 W/m² at 0.0079.
        QByteArray r = stationRecord(44, 222, 61, 170, 10112, 15, 40, 3, 115, 0) + QByteArray::fromHex("f0570802");
        r[0] = char(0);
        const qint64 at = T0 + 6 * 3600;
        QVERIFY(archive.storeLive(live(at, 0x0600, r)));
        QCOMPARE(archive.recordCount(), 38);
        const std::optional<ArchivedRecord> newest = archive.newestRecord();
        QVERIFY(newest);
        QCOMPARE(newest->raw, r);
        QCOMPARE(*newest->value(Quantity::Illuminance), 54680.0);
        QCOMPARE(*newest->value(Quantity::SolarRadiation), 432.0);
        QCOMPARE(*newest->value(Quantity::UvIndex), 2.0);
        RawLook look(QStringLiteral("archive.sqlite"));
        // The hour row is found by rounding the record time down to a multiple of 3600, the same
        // start column the sums use.
        const qint64 hour = at - at % 3600;
        QCOMPARE(look.value(QStringLiteral("SELECT solar_radiation_n FROM hours WHERE start = %1").arg(hour)).toInt(), 1);
        // The hour sums hold tenths: the 432.0 W/m² of the newest record is stored as 4320 and the
        // UV index of 2.0 as 20.
        QCOMPARE(look.value(QStringLiteral("SELECT solar_radiation_max FROM hours WHERE start = %1").arg(hour)).toInt(),
                 4320);
        QCOMPARE(look.value(QStringLiteral("SELECT uv_index_sum FROM hours WHERE start = %1").arg(hour)).toInt(), 20);
    }

    void sumsFollowEveryWrite()
    {
        // A live record brought up to date, a record of the history put in
        // before it and a gap marked: the sums of the hour follow each.
        ReadingArchive archive;
        // The first two writes share address 0x0110, so the second replaces the first: its 250
        // must replace the 100 in the sums, not be added to it.
        QVERIFY(archive.storeLive(live(T0 + 600, 0x0110, withDelay(stationRecord(43, 213, 87, 100, 9873, 34, 7), 0))));
        QVERIFY(archive.storeLive(live(T0 + 660, 0x0110, withDelay(stationRecord(43, 213, 87, 250, 9873, 34, 7), 1))));
        // A history record at T0 + 300 with an address below the live one goes in before it and is
        // added to the same hour, since T0 + 300 and T0 + 660 both lie in the hour starting at T0.
        QVERIFY(archive.storeHistory({HistoryRecord{0x0100, T0 + 300, withDelay(stationRecord(43, 213, 87, -50, 9873, 34, 7), 5)}},
                                     Altitude, false));
        RawLook look(QStringLiteral("archive.sqlite"));
        auto hour = [&](const char *column) {
            return look.value(QStringLiteral("SELECT %1 FROM hours WHERE start = %2").arg(QLatin1String(column)).arg(T0));
        };
        // Worked numbers: two rows remain, with the values -50 and 250, so min -50, max 250 and
        // sum 200; a sum of 300 or a count of 3 would mean the replaced 100 was still counted.
        QCOMPARE(hour("records").toInt(), 2);
        QCOMPARE(hour("outdoor_temperature_n").toInt(), 2);
        QCOMPARE(hour("outdoor_temperature_min").toInt(), -50);
        QCOMPARE(hour("outdoor_temperature_max").toInt(), 250);
        QCOMPARE(hour("outdoor_temperature_sum").toInt(), 200);
        // The day start is T0 rounded down to a multiple of 86400, and the day maximum follows the
        // hour maximum.
        QCOMPARE(look.value(QStringLiteral("SELECT outdoor_temperature_max FROM days WHERE start = %1")
                                .arg(T0 - T0 % 86400)).toInt(), 250);
    }

    void liveRecordIsUpdatedUntilTheStationMovesOn()
    {
        ReadingArchive archive;
        const QByteArray first = withDelay(stationRecord(43, 213, 87, -123, 9873, 34, 7), 0);
        QVERIFY(archive.storeLive(live(T0, 0x0200, first)));
        QCOMPARE(archive.recordCount(), 1);
        // A first live record with nothing before it in the archive starts out Pending: the
        // history before it has yet to be read.
        QCOMPARE(archive.newestRecord()->gapBefore, GapBefore::Pending);   // the history before it is to be read

        // The same record two minutes on, with newer values: one row still.
        const QByteArray later = withDelay(stationRecord(43, 214, 86, -120, 9872, 30, 9), 2);
        // Same address 0x0200, so the row is updated in place: the time moves to T0 + 120 and the
        // outdoor value reads -120 tenths as -12.0.
        QVERIFY(archive.storeLive(live(T0 + 120, 0x0200, later)));
        QCOMPARE(archive.recordCount(), 1);
        ArchivedRecord row = *archive.newestRecord();
        QCOMPARE(row.time, T0 + 120);
        QCOMPARE(*row.value(Quantity::OutdoorTemperature), -12.0);
        QCOMPARE(row.raw, later);
        QCOMPARE(row.source, RecordSource::Live);
        // The sums charts are drawn from follow the row.
        const QDateTime hour = QDateTime::fromSecsSinceEpoch(T0, Qt::UTC);
        // One bucket over the hour that starts at T0; its minimum and count show the sums were
        // rewritten for the updated row, not added to.
        const Series wide = archive.series(Quantity::OutdoorTemperature, hour, hour.addSecs(3600), 1);
        QCOMPARE(wide.buckets.size(), 1);
        QCOMPARE(wide.buckets.first().minimum, -12.0);
        QCOMPARE(wide.buckets.first().count, 1);

        // The station moved on: a new row, and the record before gets the
        // bytes it was finally stored with, at the time it was stored.
        const QByteArray stored = withDelay(stationRecord(44, 215, 85, -118, 9871, 31, 10), 5);
        const QByteArray next = withDelay(stationRecord(44, 216, 85, -117, 9870, 32, 11), 1);
        // next is at a new address (0x0210, 16 past the old one), so a second row is made, and
        // stored replaces the earlier row's bytes. The expected time T0 + 300 equals the write
        // time T0 + 360 less the one minute held in byte 0 of next.
        QVERIFY(archive.storeLive(live(T0 + 360, 0x0210, next, stored)));
        const QVector<ArchivedRecord> rows = archive.records(QDateTime(), QDateTime());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).address, quint16(0x0200));
        QCOMPARE(rows.at(0).raw, stored);
        QCOMPARE(rows.at(0).time, T0 + 300);
        QCOMPARE(*rows.at(0).value(Quantity::OutdoorTemperature), -11.8);
        QCOMPARE(rows.at(1).address, quint16(0x0210));
        // 0x0210 follows directly after 0x0200, so no gap is marked before it.
        QCOMPARE(rows.at(1).gapBefore, GapBefore::None);

        // A jump past records the archive never saw leaves a gap to fill.
        QVERIFY(archive.storeLive(live(T0 + 1200, 0x0240, withDelay(next, 2))));
        QCOMPARE(archive.recordCount(), 3);
        QCOMPARE(archive.newestRecord()->gapBefore, GapBefore::Pending);

        // The same address hours later (the memory cleared meanwhile) is
        // another record, not this one.
        QVERIFY(archive.storeLive(live(T0 + 4 * 3600, 0x0240, withDelay(next, 2))));
        QCOMPARE(archive.recordCount(), 4);
    }

    void valuesNotMeasuredStayEmpty_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<std::optional<double>>("expected");

        // Bytes 5 and 6 are set to 0xFF on top of the 0xFF passed in; the expected values show
        // that outdoor temperature and humidity then read as absent while indoor temperature still
        // reads 21.3.
        QByteArray lostOutdoor = stationRecord(43, 213, 0xFF, 0, 9873, 34, 7);
        lostOutdoor[5] = char(0xFF);
        lostOutdoor[6] = char(0xFF);
        QTest::newRow("lost outdoor sensor: temperature") << lostOutdoor << int(Quantity::OutdoorTemperature)
                                                         << std::optional<double>();
        QTest::newRow("lost outdoor sensor: humidity") << lostOutdoor << int(Quantity::OutdoorHumidity)
                                                      << std::optional<double>();
        QTest::newRow("lost outdoor sensor: indoor stays") << lostOutdoor << int(Quantity::IndoorTemperature)
                                                          << std::optional<double>(21.3);
        // A last argument of 17 gives no wind direction, while 6 gives 135.0; only these two cases
        // are checked.
        const QByteArray noSector = stationRecord(43, 213, 87, -123, 9873, 34, 7, 17);
        QTest::newRow("no sector") << noSector << int(Quantity::WindDirection) << std::optional<double>();
        QTest::newRow("sector") << stationRecord(43, 213, 87, -123, 9873, 34, 7, 6) << int(Quantity::WindDirection)
                                << std::optional<double>(135.0);
        // A pressure argument of 1000, against the 9873 used elsewhere, is expected to give no
        // relative pressure at all rather than a number.
        const QByteArray lowPressure = stationRecord(43, 213, 87, -123, 1000, 34, 7);
        QTest::newRow("implausible pressure") << lowPressure << int(Quantity::RelativePressure)
                                              << std::optional<double>();
        // A zero reading must come back as 0.0 with a value present, not as absent.
        QTest::newRow("zero degrees is a value") << stationRecord(43, 213, 87, 0, 9873, 0, 0) << int(Quantity::OutdoorTemperature)
                                                 << std::optional<double>(0.0);
        QTest::newRow("rain in tenths") << stationRecord(43, 213, 87, 0, 9873, 0, 0, 5, 7) << int(Quantity::Rain)
                                        << std::optional<double>(2.1);
    }

    void valuesNotMeasuredStayEmpty()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, quantity);
        QFETCH(std::optional<double>, expected);
        ReadingArchive archive;
        QVERIFY(archive.storeLive(live(T0, 0x0100, record)));
        const ArchivedRecord row = *archive.newestRecord();
        // Presence is compared first, so an absent value is never dereferenced; the value is
        // compared only when one is expected.
        QCOMPARE(row.value(Quantity(quantity)).has_value(), expected.has_value());
        if (expected)
            QCOMPARE(*row.value(Quantity(quantity)), *expected);
        // And in the file itself: the record's bytes as read (each value is
        // decoded from them again), no relative pressure where it measured none.
        RawLook look(QStringLiteral("archive.sqlite"));
        // The raw column keeps the bytes exactly as written, including the 0xFF bytes; the
        // relative_pressure column is NULL exactly when the decoded record has no relative
        // pressure.
        QCOMPARE(look.value(QStringLiteral("SELECT raw FROM readings")).toByteArray(), record);
        QCOMPARE(look.value(QStringLiteral("SELECT relative_pressure FROM readings")).isNull(),
                 !row.value(Quantity::RelativePressure).has_value());
    }

    void historyOverlappingTheArchiveIsStoredOnce()
    {
        // Live rows for records 0x0300 and 0x0310, the second still current
        // when the program stopped.
        ReadingArchive archive;
        const QByteArray a = withDelay(HistoryImage::numberedRecord(1, 5), 5);
        const QByteArray bEarly = withDelay(HistoryImage::numberedRecord(2, 2), 2);
        // The first store already carries a later delay of 3 at 0x0300; the next call passes a as
        // the finished form of that record.
        QVERIFY(archive.storeLive(live(T0, 0x0300, withDelay(a, 3))));
        QVERIFY(archive.storeLive(live(T0 + 180, 0x0310, bEarly, a)));
        QCOMPARE(archive.recordCount(), 2);

        // The history read later holds both again (0x0310 in its final form,
        // stored at T0 + 300, 30 s off by the whole minutes of the delays) and
        // three newer ones.
        const QByteArray bFinal = withDelay(HistoryImage::numberedRecord(3, 5), 5);
        QVector<HistoryRecord> history;
        // The history places 0x0300 at T0 - 10 and 0x0310 at T0 + 330, then three newer records at
        // T0 + 630, + 930 and + 1230, 300 s apart.
        history << HistoryRecord{0x0300, T0 - 40 + 30, a} << HistoryRecord{0x0310, T0 + 330, bFinal};
        for (int i = 0; i < 3; ++i)
            history << HistoryRecord{quint16(0x0320 + i * 16), T0 + 630 + i * 300, HistoryImage::numberedRecord(10 + i, 5)};
        QVERIFY(archive.storeHistory(history, Altitude, false));

        const QVector<ArchivedRecord> rows = archive.records(QDateTime(), QDateTime());
        // Five rows: the two live ones are matched by address and not stored again, and three are
        // new.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(1).address, quint16(0x0310));
        QCOMPARE(rows.at(1).raw, bFinal);
        // The matched row keeps Live as its source while taking the history's final bytes and its
        // time T0 + 330.
        QCOMPARE(rows.at(1).source, RecordSource::Live);
        QCOMPARE(rows.at(1).time, T0 + 330);
        for (int i = 2; i < 5; ++i) {
            QCOMPARE(rows.at(i).source, RecordSource::History);
            QCOMPARE(rows.at(i).time - rows.at(i - 1).time, qint64(300));
        }
        // Stored again: nothing changes.
        QVERIFY(archive.storeHistory(history, Altitude, false));
        QCOMPARE(archive.recordCount(), 5);
    }

    void gapsAreClosedOrMarked_data()
    {
        QTest::addColumn<int>("end");
        // Minutes after T0 of the oldest record the history walk reached; the previous row, when
        // there is one, sits at T0 and the new one at T0 + 3600.
        QTest::addColumn<int>("oldestMinutes");   // the oldest record reached, minutes after T0; -1: none
        QTest::addColumn<bool>("hasPrevious");
        QTest::addColumn<int>("gap");              // of the row after the gap
        QTest::addColumn<bool>("lossBeforeOldest");
        const int reached = int(HistoryWalk::End::ReachedArchive);
        const int ranOut = int(HistoryWalk::End::HistoryEnd);
        // Worked cases: when the walk ended at the archive, or there is no earlier row, nothing is
        // lost. Reaching T0 + 60 counts as reaching the row at T0, while stopping at T0 + 2400
        // reports a loss before the oldest record. A walk that found nothing marks the new row
        // Lost.
        QTest::newRow("history reached the archive") << reached << 5 << true << int(GapBefore::None) << false;
        QTest::newRow("archive empty before") << ranOut << 40 << false << int(GapBefore::None) << false;
        QTest::newRow("history reached the row before") << ranOut << 1 << true << int(GapBefore::None) << false;
        QTest::newRow("history did not reach back") << ranOut << 40 << true << int(GapBefore::None) << true;
        QTest::newRow("history held nothing") << ranOut << -1 << true << int(GapBefore::Lost) << false;
    }

    void gapsAreClosedOrMarked()
    {
        QFETCH(int, end);
        QFETCH(int, oldestMinutes);
        QFETCH(bool, hasPrevious);
        QFETCH(int, gap);
        QFETCH(bool, lossBeforeOldest);
        ReadingArchive archive;
        if (hasPrevious) {
            // Makes an earlier row and closes its pending gap first, so that only the row stored
            // next is pending.
            QVERIFY(archive.storeLive(live(T0, 0x0500, withDelay(HistoryImage::numberedRecord(1, 0), 0))));
            // That one's history was read.
            QVERIFY(archive.closeGaps(archive.backfillTarget(), HistoryWalk::End::HistoryEnd, std::nullopt));
            QCOMPARE(archive.newestRecord()->gapBefore, GapBefore::None);
        }
        QVERIFY(archive.storeLive(live(T0 + 3600, 0x0900, withDelay(HistoryImage::numberedRecord(2, 0), 0))));
        const ReadingArchive::BackfillTarget target = archive.backfillTarget();
        // The target's after field holds the time of the row before the gap (T0) when there is
        // one, and is empty otherwise.
        QVERIFY(target.pending());
        QCOMPARE(target.after.has_value(), hasPrevious);
        if (hasPrevious)
            QCOMPARE(*target.after, T0);

        const std::optional<qint64> oldest =
            oldestMinutes < 0 ? std::nullopt : std::optional<qint64>(T0 + oldestMinutes * 60);
        // lossBeforeOldest is static and checked on its own before closeGaps applies the same
        // inputs to the file.
        QCOMPARE(ReadingArchive::lossBeforeOldest(target, HistoryWalk::End(end), oldest), lossBeforeOldest);
        QVERIFY(archive.closeGaps(target, HistoryWalk::End(end), oldest));
        QCOMPARE(int(archive.newestRecord()->gapBefore), gap);
        // Once closeGaps runs, nothing is pending, whichever way the gap was resolved.
        QVERIFY(!archive.backfillTarget().pending());
    }

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QString>("damage");
        // Four kinds of file that cannot be used as an archive: random bytes, a valid SQLite file
        // without the archive's tables, a good archive with its first 100 bytes (the SQLite
        // header) overwritten, and a good archive cut to half its length.
        QTest::newRow("noise") << "noise";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("header overwritten") << "header";
        QTest::newRow("cut short") << "truncated";
    }

    void damagedFileIsSetAside()
    {
        QFETCH(QString, damage);
        const QString path = QStringLiteral("archive.sqlite");
        if (damage == QLatin1String("noise")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 8192 random bytes, with no SQLite header at all.
            QByteArray bytes(8192, '\0');
            for (char &c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
            f.write(bytes);
        } else if (damage == QLatin1String("foreign")) {
            RawLook look(path);
            // A real SQLite database with a table of its own and no user_version, which must be
            // set aside just like noise.
            QVERIFY(look.exec(QStringLiteral("CREATE TABLE notes (text TEXT)")));
        } else {
            // 3000 records make the file larger than 100000 bytes, so halving it cuts well into
            // the data rather than leaving a near-empty file.
            fillArchive(path, 3000);
            QByteArray bytes = readFile(path);
            QVERIFY(bytes.size() > 100000);
            if (damage == QLatin1String("header"))
                bytes.replace(0, 100, QByteArray(100, 'x'));
            else
                bytes.truncate(bytes.size() / 2);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        // Captured before the archive opens so the set-aside copy can be compared byte for byte.
        const QByteArray damaged = readFile(path);

        ReadingArchive archive(path, ReadingArchive::Mode::Keep, &clock);
        QString error;
        // The write succeeds because the damaged file is moved away and a new file is started,
        // which then holds just this one record.
        QVERIFY2(archive.storeLive(live(T0, 0x0100, stationRecord(43, 213, 87, -123, 9873, 34, 7)), &error),
                 qPrintable(error));
        QCOMPARE(archive.recordCount(), 1);
        const QString message = archive.takeSetAsideMessage();
        QVERIFY(!message.isEmpty());
        // The message is a single line naming the set-aside file.
        QVERIFY(!message.contains(QLatin1Char('\n')));
        QVERIFY2(message.contains(QStringLiteral("archive.sqlite.damaged-20260621T143005Z")), qPrintable(message));
        QCOMPARE(asideFiles(), QStringList{QStringLiteral("archive.sqlite.damaged-20260621T143005Z")});
        // The set-aside file is the damaged file unchanged, and exactly one such file exists.
        QCOMPARE(readFile(asideFiles().first()), damaged);
        QVERIFY(archive.takeSetAsideMessage().isEmpty());   // told once
    }

    void damageFoundWhileWritingStartsAnew()
    {
        fillArchive(QStringLiteral("archive.sqlite"), 2000);
        ReadingArchive archive(QStringLiteral("archive.sqlite"), ReadingArchive::Mode::Keep, &clock);
        // The archive is opened before the damage, so the damage is found by a connection that is
        // already open, not while opening.
        QVERIFY(archive.open());
        // Every page but the first turns to noise under a running program.
        {
            QFile f(QStringLiteral("archive.sqlite"));
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(f.seek(4096));
            // Leaves only the first page as it was, so the header still reads as valid and the
            // damage surfaces only when pages are read.
            f.write(QByteArray(int(size - 4096), char(0xA5)));
        }
        QString error;
        bool stored = true;
        // Writes one history record at a time until a set-aside file appears, at most 200 times,
        // with addresses and times stepping so each write is new.
        for (int i = 0; i < 200 && asideFiles().isEmpty(); ++i) {
            stored = archive.storeHistory({HistoryRecord{quint16(0x0100 + i * 16), T0 - 86400 + i * 60,
                                                         HistoryImage::numberedRecord(i, 1)}},
                                          Altitude, false, &error);
        }
        // The write during which the damage was found must still succeed, into the new file.
        QVERIFY2(stored, qPrintable(error));
        QCOMPARE(asideFiles().size(), 1);
        QVERIFY(!archive.takeSetAsideMessage().isEmpty());
        QVERIFY(archive.recordCount() >= 1);
        RawLook look(QStringLiteral("archive.sqlite"));
        // The file at the path after the set-aside is a new, sound database.
        QCOMPARE(look.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void newerArchiveIsLeftAlone()
    {
        fillArchive(QStringLiteral("archive.sqlite"), 3);
        {
            RawLook look(QStringLiteral("archive.sqlite"));
            // A user_version above the current schema; the connection is closed at the end of the
            // block, before the archive opens the file.
            QVERIFY(look.exec(QStringLiteral("PRAGMA user_version = 7")));
        }
        ReadingArchive archive;
        QString error;
        // A newer schema is refused with an error naming it newer; the file is neither migrated
        // nor set aside, and its three rows remain.
        QVERIFY(!archive.storeLive(live(T0 + 600, 0x0400, stationRecord(43, 213, 87, -123, 9873, 34, 7)), &error));
        QVERIFY2(error.contains(QStringLiteral("newer")), qPrintable(error));
        QVERIFY(asideFiles().isEmpty());
        RawLook look(QStringLiteral("archive.sqlite"));
        QCOMPARE(look.value(QStringLiteral("SELECT count(*) FROM readings")).toInt(), 3);
    }

    void lockedFileLosesOnlyThatWrite()
    {
        ReadingArchive archive;
        QVERIFY(archive.storeLive(live(T0, 0x0100, withDelay(HistoryImage::numberedRecord(1, 0), 0))));
        {
            RawLook other(QStringLiteral("archive.sqlite"));
            // Holds an exclusive lock from another connection for the duration of the next write.
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QString error;
            QVERIFY(!archive.storeLive(live(T0 + 300, 0x0110, withDelay(HistoryImage::numberedRecord(2, 0), 0)), &error));
            // The failed write reports the lock in a single-line error.
            QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
            QVERIFY(!error.contains(QLatin1Char('\n')));
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        // After the rollback the same address 0x0110 stores normally, and the count of 2 shows the
        // failed write left no row behind.
        QVERIFY(archive.storeLive(live(T0 + 360, 0x0110, withDelay(HistoryImage::numberedRecord(2, 1), 1))));
        QCOMPARE(archive.recordCount(), 2);
        QVERIFY(asideFiles().isEmpty());
    }

    void fullDiskLosesOnlyThatWrite()
    {
        // A 2 MiB file system; where it cannot be mounted the test is skipped with the reason the
        // helper gives.
        SmallDisk disk(2 * 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString path = disk.path() + QStringLiteral("/archive.sqlite");
        ReadingArchive archive(path);
        QVERIFY(archive.storeLive(live(T0, 0x0100, withDelay(HistoryImage::numberedRecord(1, 0), 0))));
        QVERIFY(disk.fill());
        QString error;
        bool failed = false;
        // The WAL may still have room for a write or two.
        for (int i = 1; i < 400 && !failed; ++i)
            failed = !archive.storeLive(live(T0 + i * 300, 0x0100 + i * 16, withDelay(HistoryImage::numberedRecord(i, 0), 0)), &error);
        // Up to 399 further writes, each at a new address; at least one must fail once the disk is
        // full.
        QVERIFY(failed);
        // The error must say the disk is full.
        QVERIFY2(error.contains(QStringLiteral("full")), qPrintable(error));
        const int before = archive.recordCount();
        QVERIFY(before >= 1);
        // Removing the helper's filler file frees space, and the next write must succeed, adding
        // exactly one row.
        QVERIFY(QFile::remove(disk.path() + QStringLiteral("/filler")));
        QVERIFY(archive.storeLive(live(T0 + 500 * 300, 0x3000, withDelay(HistoryImage::numberedRecord(9, 0), 0)), &error));
        QCOMPARE(archive.recordCount(), before + 1);
        QVERIFY(asideFiles().isEmpty());
        // Closed before the integrity check, so the check runs with the archive's own connection
        // gone.
        archive.close();
        RawLook look(path);
        QCOMPARE(look.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void oddFilesAreNotTouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");
        // Each kind puts something other than a regular file at archive.sqlite: a link to a real
        // archive, a link to a missing file, a named pipe, or a directory.
        QTest::newRow("symbolic link") << "link" << "a symbolic link";
        QTest::newRow("link leading nowhere") << "dangling" << "a symbolic link";
        QTest::newRow("directory") << "directory" << "a directory";
        QTest::newRow("named pipe") << "fifo" << "a named pipe";
    }

    void oddFilesAreNotTouched()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        if (kind == QLatin1String("link")) {
            fillArchive(QStringLiteral("elsewhere.sqlite"), 2);
            QVERIFY(QFile::link(QStringLiteral("elsewhere.sqlite"), QStringLiteral("archive.sqlite")));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(QStringLiteral("nowhere.sqlite"), QStringLiteral("archive.sqlite")));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo("archive.sqlite", 0600), 0);
        } else {
            QVERIFY(QDir().mkdir(QStringLiteral("archive.sqlite")));
        }
        // Both the writing and the read-only modes refuse the path, with the same exact message
        // naming what was found.
        for (const ReadingArchive::Mode mode : {ReadingArchive::Mode::Keep, ReadingArchive::Mode::ReadOnly}) {
            ReadingArchive archive(ReadingArchive::defaultPath(), mode);
            QString error;
            QVERIFY(!archive.open(&error));
            // The true reason, once.
            QCOMPARE(error, QStringLiteral("archive.sqlite is %1, not a regular file").arg(named));
        }
        ReadingArchive archive;
        QString error;
        // Writing fails too, and nothing is set aside or created: the dangling link's target stays
        // missing, and the linked archive keeps its two rows.
        QVERIFY(!archive.storeLive(live(T0, 0x0100, stationRecord(43, 213, 87, -123, 9873, 34, 7)), &error));
        QVERIFY2(error.contains(QStringLiteral("not a regular file")), qPrintable(error));
        QVERIFY(asideFiles().isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("nowhere.sqlite")));
        if (kind == QLatin1String("link")) {
            RawLook look(QStringLiteral("elsewhere.sqlite"));
            QCOMPARE(look.value(QStringLiteral("SELECT count(*) FROM readings")).toInt(), 2);
        }
    }

    void readerChangesNothing()
    {
        ReadingArchive missing(QStringLiteral("archive.sqlite"), ReadingArchive::Mode::ReadOnly);
        QString error;
        // A read-only open of a missing file fails without creating it.
        QVERIFY(!missing.open(&error));
        QVERIFY(!QFile::exists(QStringLiteral("archive.sqlite")));

        fillArchive(QStringLiteral("archive.sqlite"), 2);
        ReadingArchive reader(QStringLiteral("archive.sqlite"), ReadingArchive::Mode::ReadOnly);
        // recordCount works on the reader without an explicit open call.
        QCOMPARE(reader.recordCount(), 2);
        // The store is refused and the count stays 2.
        QVERIFY(!reader.storeLive(live(T0 + 600, 0x0400, stationRecord(43, 213, 87, -123, 9873, 34, 7)), &error));
        QCOMPARE(reader.recordCount(), 2);
    }

    // A journal left behind says the last writer did not close the file:
    // SQLite's check runs before the monitor adds anything, and a damaged
    // file is set aside even where the pages it writes are sound.
    void uncleanEndIsChecked_data()
    {
        QTest::addColumn<bool>("journalLeft");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("closed cleanly") << false << false;
        QTest::newRow("journal left behind") << true << true;
    }

    void uncleanEndIsChecked()
    {
        QFETCH(bool, journalLeft);
        QFETCH(bool, setAside);
        fillArchive(QStringLiteral("archive.sqlite"), 3000);
        // Damages leaves that a new write would not read, so only a check of the whole file can
        // find the damage.
        damageOldRows(QStringLiteral("archive.sqlite"));
        if (journalLeft) {
            // A journal with a page in it (the pages of a writer that was
            // killed are no longer in the file by the time it is looked at).
            QFile wal(QStringLiteral("archive.sqlite-wal"));
            QVERIFY(wal.open(QIODevice::WriteOnly));
            // 32 bytes of zeros at the WAL path are enough to count as a journal left behind.
            wal.write(QByteArray(32, '\0'));
        }
        ReadingArchive archive(QStringLiteral("archive.sqlite"), ReadingArchive::Mode::Keep, &clock);
        QString error;
        QVERIFY2(archive.storeLive(live(T0 + 3000 * 60, 0x0100 + 3000 * 16, withDelay(HistoryImage::numberedRecord(1, 0), 0)),
                                   &error),
                 qPrintable(error));
        // With no journal the damage goes unnoticed and the write goes into the existing file;
        // with one, the file is set aside and the new file holds just one row.
        QCOMPARE(asideFiles().size(), setAside ? 1 : 0);
        QCOMPARE(archive.takeSetAsideMessage().isEmpty(), !setAside);
        QCOMPARE(archive.recordCount() == 1, setAside);
    }

    // Damage a reader of the same program came upon (the History window)
    // is checked by the monitor's connection before it writes again.
    void damageAReaderFoundIsChecked()
    {
        fillArchive(QStringLiteral("archive.sqlite"), 3000);
        ReadingArchive archive(QStringLiteral("archive.sqlite"), ReadingArchive::Mode::Keep, &clock);
        // The writer's connection is open before the damage, as in a running monitor.
        QVERIFY(archive.open());
        QCOMPARE(archive.recordCount(), 3000);
        damageMiddlePages(QStringLiteral("archive.sqlite"));
        {
            // A read-only instance meets the damage with an error mentioning malformed, as SQLite
            // reports a damaged file, but it sets nothing aside.
            ReadingArchive reader(QStringLiteral("archive.sqlite"), ReadingArchive::Mode::ReadOnly);
            QString error;
            reader.records(QDateTime(), QDateTime(), &error);
            QVERIFY2(error.contains(QStringLiteral("malformed")), qPrintable(error));
            QVERIFY(asideFiles().isEmpty());   // a reader repairs nothing
        }
        QString error;
        // The writer's next write checks the file, sets it aside and starts a new one holding only
        // this record.
        QVERIFY2(archive.storeLive(live(T0 + 3000 * 60, 0x0100 + 3000 * 16, withDelay(HistoryImage::numberedRecord(1, 0), 0)),
                                   &error),
                 qPrintable(error));
        QCOMPARE(asideFiles().size(), 1);
        QVERIFY(!archive.takeSetAsideMessage().isEmpty());
        QCOMPARE(archive.recordCount(), 1);
    }

    // The rain counts say where a count does not follow on from the one
    // before: after records the station no longer held, and between rows
    // out of the station's order (a clock set back put them there).
    void rainCountsBreakAtALoss()
    {
        ReadingArchive archive;
        QVector<HistoryRecord> first;
        QVector<HistoryRecord> second;
        for (int i = 0; i < 3; ++i)
            first << HistoryRecord{quint16(0x0100 + i * 16), T0 + i * 300, HistoryImage::numberedRecord(100 + i, 5)};
        // Another station, days later: its own count, its own place in memory.
        for (int i = 0; i < 3; ++i)
            second << HistoryRecord{quint16(0x2000 + i * 16), T0 + 5 * 86400 + i * 300,
                                    HistoryImage::numberedRecord(20000 + i, 5)};
        QVERIFY(archive.storeHistory(first, Altitude, false));
        // The second batch is stored with true as its third argument; the expected breaks show its
        // first row at T0 + 5 days then starts a new count.
        QVERIFY(archive.storeHistory(second, Altitude, true));
        // A row a clock set back slipped in between two of the first ones.
        QVERIFY(archive.storeHistory({HistoryRecord{0x3000, T0 + 301, HistoryImage::numberedRecord(500, 5)}}, Altitude,
                                     false));
        QVector<qint64> times;
        QVector<bool> breaks;
        // The upper bound is far past every row; the callback receives milliseconds, so it is
        // divided back to seconds for comparison.
        QVERIFY(archive.forEachRainCount(0, std::numeric_limits<qint64>::max() / 2,
                                         [&](qint64 timeMs, quint16, quint8, bool breakBefore) {
            times << timeMs / 1000;
            breaks << breakBefore;
        }));
        QCOMPARE(times, (QVector<qint64>{T0, T0 + 300, T0 + 301, T0 + 600, T0 + 5 * 86400, T0 + 5 * 86400 + 300,
                                         T0 + 5 * 86400 + 600}));
        // Worked result: the out-of-order row breaks, the row after it (T0 + 600) breaks because
        // its count does not follow the inserted one, the second station's first row breaks, and
        // the rows that follow in order do not.
        QCOMPARE(breaks, (QVector<bool>{false, false, true, true, true, false, false}));
    }

    void seriesKeepsPeaksAndGaps_data()
    {
        QTest::addColumn<int>("bucketSeconds");
        QTest::newRow("one a minute, from the rows") << 60;
        QTest::newRow("five minutes, from the rows") << 300;
        QTest::newRow("ten minutes, from the sums") << 600;
        QTest::newRow("an hour, from the sums") << 3600;
    }

    void seriesKeepsPeaksAndGaps()
    {
        QFETCH(int, bucketSeconds);
        // Three hours of a reading a minute, 10.0 °C outdoors with one peak of
        // 30.0 at 00:47, the sensor lost from 01:20 to 01:29 and the records
        // of 02:10 to 02:19 never archived.
        ReadingArchive archive;
        QVector<HistoryRecord> history;
        for (int minute = 0; minute < 180; ++minute) {
            // Minutes 130 to 139 are never stored, ten records in all.
            if (minute >= 130 && minute < 140)
                continue;
            const int tenths = minute == 47 ? 300 : 100;
            QByteArray record = withDelay(stationRecord(43, 213, 87, tenths, 9873, 34, 7), 1);
            // Ten records with bytes 4 to 6 set to 0xFF have no outdoor value, so 180 - 10 - 10 =
            // 160 values remain to be counted.
            if (minute >= 80 && minute < 90) {
                record[4] = char(0xFF);
                record[5] = char(0xFF);
                record[6] = char(0xFF);
            }
            history << HistoryRecord{quint16(0x0100 + minute * 16), T0 + minute * 60, record};
        }
        // history has 170 entries, so index 130 is minute 140: the second batch starts right after
        // the missing records and is stored with true, marking the loss before it.
        QVERIFY(archive.storeHistory(history.mid(0, 130), Altitude, false));
        QVERIFY(archive.storeHistory(history.mid(130), Altitude, true));

        const QDateTime from = QDateTime::fromSecsSinceEpoch(T0, Qt::UTC);
        const Series series = archive.series(Quantity::OutdoorTemperature, from, from.addSecs(3 * 3600),
                                             3 * 3600 / bucketSeconds);
        QCOMPARE(series.bucketSeconds, qint64(bucketSeconds));
        int values = 0;
        double highest = 0.0;
        for (const SeriesBucket &b : series.buckets) {
            // A 0xFF byte taken as a reading would show up as a value below the steady 10.0.
            QVERIFY2(b.minimum >= 10.0, "a missing value became a number");
            QCOMPARE(b.start.timeSpec(), Qt::UTC);
            highest = std::max(highest, b.maximum);
            values += b.count;
        }
        // The single 30.0 at minute 47 survives as the maximum at every bucket width.
        QCOMPARE(highest, 30.0);
        QCOMPARE(values, 180 - 10 - 10);
        // No line across the lost sensor or the missing records.
        auto bucketAt = [&series](int minute) -> const SeriesBucket * {
            const QDateTime t = QDateTime::fromSecsSinceEpoch(T0 + minute * 60, Qt::UTC);
            for (const SeriesBucket &b : series.buckets)
                if (b.start <= t && t < b.end)
                    return &b;
            return nullptr;
        };
        // The buckets after the lost sensor (minute 90) and after the missing records (minute 140)
        // both start a new line.
        QVERIFY(bucketAt(90) && bucketAt(90)->gapBefore);
        QVERIFY(bucketAt(140) && bucketAt(140)->gapBefore);
        QVERIFY(bucketAt(30) && !bucketAt(30)->gapBefore);
        // Past the gap the line goes on (an hour wide bucket holds the gap itself).
        QVERIFY(bucketAt(170) && bucketAt(170)->gapBefore == (bucketSeconds == 3600));
        if (bucketSeconds <= 600)
            QVERIFY(!bucketAt(85));   // nothing measured there: no bucket
        // The mean of a bucket of steady readings is the reading.
        QCOMPARE(bucketAt(170)->mean, 10.0);
    }

    void dailySummaries_data()
    {
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<QList<double>>("minima");
        QTest::addColumn<QList<double>>("maxima");
        QTest::addColumn<QList<double>>("means");
        // Hourly readings over two UTC days: day one 0.0 ... 23.0 °C by hour,
        // day two 10.0 all day.
        QTest::newRow("UTC") << 0 << QList<double>{0.0, 10.0} << QList<double>{23.0, 10.0}
                             << QList<double>{11.5, 10.0};
        // Two hours east: the first local day holds 00:00-21:00 UTC of day one.
        QTest::newRow("UTC+2") << 7200 << QList<double>{0.0, 10.0, 10.0} << QList<double>{21.0, 23.0, 10.0}
                               << QList<double>{10.5, (22.0 + 23.0 + 22 * 10.0) / 24, 10.0};
        // Half past: the sums per 10 minutes serve, the hourly ones could not.
        QTest::newRow("UTC-05:30") << -19800 << QList<double>{0.0, 6.0, 10.0} << QList<double>{5.0, 23.0, 10.0}
                                   << QList<double>{2.5, ((6.0 + 23.0) * 9 + 10.0 * 6) / 24, 10.0};
    }

    void dailySummaries()
    {
        QFETCH(int, offsetSeconds);
        QFETCH(QList<double>, minima);
        QFETCH(QList<double>, maxima);
        QFETCH(QList<double>, means);
        ReadingArchive archive;
        QVector<HistoryRecord> history;
        const qint64 midnight = QDateTime(QDate(2026, 6, 21), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        for (int hour = 0; hour < 48; ++hour) {
            const int tenths = hour < 24 ? hour * 10 : 100;
            // Byte 0 set to 60 minutes for hourly records; day one reads 0 to 230 tenths by hour,
            // day two 100 throughout.
            history << HistoryRecord{quint16(0x0100 + hour * 16), midnight + hour * 3600,
                                     withDelay(stationRecord(43, 213, 87, tenths, 9873, 34, 7), 60)};
        }
        QVERIFY(archive.storeHistory(history, Altitude, false));
        // A fixed offset with no summer time, in seconds east of UTC.
        const QTimeZone zone(offsetSeconds);
        const QVector<DailySummary> days =
            archive.dailySummaries(Quantity::OutdoorTemperature, QDate(2026, 6, 19), QDate(2026, 6, 24), zone);
        QCOMPARE(days.size(), minima.size());
        for (int i = 0; i < days.size(); ++i) {
            QCOMPARE(days.at(i).minimum, minima.at(i));
            QCOMPARE(days.at(i).maximum, maxima.at(i));
            QVERIFY2(std::abs(days.at(i).mean - means.at(i)) < 1e-9, qPrintable(QString::number(days.at(i).mean)));
        }
        int total = 0;
        for (const DailySummary &d : days)
            total += d.count;
        // Every one of the 48 readings lands in exactly one local day, whatever the offset.
        QCOMPARE(total, 48);
        // West of UTC, the first readings fall on the previous local date.
        QCOMPARE(days.first().date, offsetSeconds < 0 ? QDate(2026, 6, 20) : QDate(2026, 6, 21));
    }

    void dailySummariesMatchTheReadings_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("summer time begins") << QByteArray("Europe/Bratislava");
        QTest::newRow("half an hour off, no summer time") << QByteArray("Asia/Kolkata");
        QTest::newRow("half an hour off, summer time ends") << QByteArray("Australia/Adelaide");
    }

    void dailySummariesMatchTheReadings()
    {
        // Four days around the last Sunday of March and the first of April, a
        // reading every seven minutes, worked out again here the slow way.
        QFETCH(QByteArray, zone);
        const QTimeZone timeZone(zone);
        QVERIFY(timeZone.isValid());
        ReadingArchive archive;
        QVector<HistoryRecord> history;
        const qint64 start = QDateTime(QDate(2026, 3, 27), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        QMap<QDate, QList<double>> expected;
        // 11 * 24 * 60 / 7 is 2262 readings, seven minutes apart, from midnight UTC before the
        // first day asked for; addresses wrap at 4000, which these never reach.
        for (int i = 0; i < 11 * 24 * 60 / 7; ++i) {
            const qint64 time = start + i * 7 * 60;
            // Values step by 37 tenths modulo 400, covering -100 to 299 tenths, so minima and
            // maxima vary from day to day.
            const int tenths = (i * 37) % 400 - 100;
            history << HistoryRecord{quint16(0x0100 + (i % 4000) * 16), time,
                                     withDelay(stationRecord(43, 213, 87, tenths, 9873, 34, 7), 7)};
            // The expected values are grouped by the local date that QDateTime gives in the zone,
            // which accounts for summer-time changes and half-hour offsets.
            expected[QDateTime::fromSecsSinceEpoch(time, timeZone).date()] << tenths / 10.0;
        }
        QVERIFY(archive.storeHistory(history, Altitude, false));
        const QDate first(2026, 3, 28);
        const QDate last(2026, 4, 5);
        const QVector<DailySummary> days =
            archive.dailySummaries(Quantity::OutdoorTemperature, first, last, timeZone);
        // Every day from first to last inclusive comes back, nine in all, each compared with the
        // values grouped for its date.
        QCOMPARE(days.size(), int(first.daysTo(last)) + 1);
        for (const DailySummary &day : days) {
            const QList<double> values = expected.value(day.date);
            QVERIFY(!values.isEmpty());
            QCOMPARE(day.count, values.size());
            QCOMPARE(day.minimum, *std::min_element(values.cbegin(), values.cend()));
            QCOMPARE(day.maximum, *std::max_element(values.cbegin(), values.cend()));
            // The expected mean is the plain average of that day's readings; the archive's mean
            // must match it to within 1e-9.
            const double mean = std::accumulate(values.cbegin(), values.cend(), 0.0) / values.size();
            QVERIFY2(std::abs(day.mean - mean) < 1e-9, qPrintable(day.date.toString(Qt::ISODate)));
        }
    }
};

// Runs the tests without a GUI application object; the archive and SQL classes need only the core
// event loop.
QTEST_GUILESS_MAIN(TestReadingArchive)
#include "tst_readingarchive.moc"
