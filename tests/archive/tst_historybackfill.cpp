#include "archive/historybackfill.h"
#include "archive/readingarchive.h"
#include "station/simulatedstation.h"
#include "station/stationreader.h"
#include "tests/support/faultystation.h"
#include "tests/support/historyimage.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 T1 = 1782043200;   // 2026-06-21 12:00 UTC
constexpr int Pointer = 0x0100 + 400 * 16;

int readsIn(const QStringList &log)
{
    int reads = 0;
    for (const QString &entry : log)
        reads += entry.startsWith(QLatin1String("read")) ? 1 : 0;
    return reads;
}

} // namespace

// The backfill against a simulated station: short chunks of reads, records
// stored once with the times of the history, and a station that goes away,
// moves on or is cleared meanwhile.
class TestHistoryBackfill : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scratch;
    std::unique_ptr<SimulatedStation> station;
    std::unique_ptr<FaultyStation> faulty;
    std::unique_ptr<ReadingArchive> archive;
    std::unique_ptr<HistoryBackfill> backfill;
    std::atomic_bool stop{false};
    StationMemory lastCycle;
    int largestChunk = 0;

    void makeStation(const QByteArray &image)
    {
        station = std::make_unique<SimulatedStation>(image);
        faulty = std::make_unique<FaultyStation>(*station);
        archive = std::make_unique<ReadingArchive>();
        backfill = std::make_unique<HistoryBackfill>(faulty.get(), &stop);
    }

    // A reading cycle as the engine runs it: read, store live, and begin a
    // backfill when the archive lacks records.
    void cycle(qint64 time)
    {
        StationReader reader(faulty.get());
        CurrentReadings readings;
        QVERIFY(reader.readCycle(0.0, 12, 0, readings));
        QVERIFY(reader.lastCycleDecoded());
        lastCycle = reader.memory();
        const quint8 *image = lastCycle.memoryImage;
        ReadingArchive::LiveRecord live;
        live.time = time;
        live.pointer = quint16(image[31] << 8 | image[30]);
        live.current = QByteArray(reinterpret_cast<const char *>(image + 240), 16);
        if (lastCycle.recordAddress + 16 == live.pointer && StationHistory::isRecordAddress(lastCycle.recordAddress))
            live.previous = QByteArray(reinterpret_cast<const char *>(image + 224), 16);
        QString error;
        QVERIFY2(archive->storeLive(live, &error), qPrintable(error));
        if (!backfill->isActive()) {
            const auto target = archive->backfillTarget();
            if (target.pending())
                backfill->begin(image, image + 240, time, target);
        }
    }

    // Steps until the backfill ends otherwise than with More; notes the
    // largest number of reads one step made.
    HistoryBackfill::Step steps(int most = 100000)
    {
        HistoryBackfill::Step step = HistoryBackfill::Step::More;
        for (int i = 0; i < most && step == HistoryBackfill::Step::More; ++i) {
            faulty->clearLog();
            step = backfill->step(*archive, 0.0);
            largestChunk = std::max(largestChunk, readsIn(faulty->log()));
        }
        return step;
    }

    QMap<quint16, qint64> rowTimes()
    {
        QMap<quint16, qint64> times;
        const QVector<ArchivedRecord> rows = archive->records(QDateTime(), QDateTime());
        for (const ArchivedRecord &r : rows) {
            if (times.contains(r.address))
                qWarning() << "two rows at" << Qt::hex << r.address;
            times.insert(r.address, r.time);
        }
        return times;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QVERIFY(QDir::setCurrent(scratch.path()));
    }

    void init()
    {
        backfill.reset();
        archive.reset();
        faulty.reset();
        station.reset();
        stop = false;
        largestChunk = 0;
        for (const QString &f : QDir().entryList(QDir::Files))
            QFile::remove(f);
    }

    void fillsAnEmptyArchive()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(301, 5, 2));
        makeStation(image.bytes());
        cycle(T1);
        QVERIFY(backfill->isActive());
        QVERIFY(backfill->isLong());
        QCOMPARE(steps(), HistoryBackfill::Step::Done);
        QVERIFY(!backfill->isActive());
        QCOMPARE(backfill->percent(), 100);

        // Each chunk a short one: its reads and the fixed block after them.
        QVERIFY2(largestChunk <= HistoryBackfill::ChunkReads + 1, qPrintable(QString::number(largestChunk)));
        const QVector<ArchivedRecord> rows = archive->records(QDateTime(), QDateTime());
        QCOMPARE(rows.size(), 301);
        const HistoryWalk expected = walkStationImage(image.bytes(), T1, std::nullopt);
        QCOMPARE(expected.records().size(), 300);
        for (int i = 0; i < 300; ++i) {
            const HistoryRecord &want = expected.records().at(299 - i);
            QCOMPARE(rows.at(i).address, want.address);
            QCOMPARE(rows.at(i).time, want.time);
            QCOMPARE(rows.at(i).raw, want.bytes);
            QCOMPARE(rows.at(i).source, RecordSource::History);
        }
        QCOMPARE(rows.last().source, RecordSource::Live);
        QCOMPARE(rows.at(299).time, T1 - 120);
        QCOMPARE(rows.first().time, T1 - 120 - 299 * 300);
        QCOMPARE(rows.last().gapBefore, GapBefore::None);
        QVERIFY(!archive->backfillTarget().pending());
    }

    void afterAnAbsenceOnlyTheNewRecordsAreAdded()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(301, 5, 2));
        makeStation(image.bytes());
        cycle(T1);
        QCOMPARE(steps(), HistoryBackfill::Step::Done);

        // Fourteen minutes later the station stored the record that was
        // current (in its final form) and two more.
        HistoryImage later;
        later.layBack(Pointer + 48, HistoryImage::evenDelays(304, 5, 1), -1, 5, 10003);
        station->writeMemory(0, later.bytes());
        cycle(T1 + 14 * 60);
        QVERIFY(backfill->isActive());
        QCOMPARE(steps(), HistoryBackfill::Step::Done);

        const QMap<quint16, qint64> times = rowTimes();
        QCOMPARE(archive->recordCount(), 304);
        QCOMPARE(times.size(), 304);
        QCOMPARE(times.value(Pointer), T1 + 3 * 60);   // once current, now as stored
        QCOMPARE(times.value(Pointer + 16), T1 + 8 * 60);
        QCOMPARE(times.value(Pointer + 32), T1 + 13 * 60);
        QCOMPARE(times.value(Pointer + 48), T1 + 14 * 60);
        QCOMPARE(times.value(Pointer - 16), T1 - 2 * 60);
        const ArchivedRecord stored = archive->records(QDateTime::fromSecsSinceEpoch(T1 + 180, Qt::UTC),
                                                       QDateTime::fromSecsSinceEpoch(T1 + 181, Qt::UTC)).first();
        QCOMPARE(stored.raw, later.bytes().mid(Pointer, 16));
        QCOMPARE(stored.source, RecordSource::Live);
    }

    void stationAwayMidWayResumes()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(301, 5, 2));
        makeStation(image.bytes());
        cycle(T1);
        QCOMPARE(steps(3), HistoryBackfill::Step::More);
        faulty->setPresent(false);
        QCOMPARE(steps(), HistoryBackfill::Step::StationLost);
        QVERIFY(backfill->isActive());
        QVERIFY(archive->recordCount() < 301);
        faulty->setPresent(true);
        QCOMPARE(steps(), HistoryBackfill::Step::Done);
        QCOMPARE(archive->recordCount(), 301);
        QCOMPARE(rowTimes().size(), 301);
    }

    // A long walk is stored as it goes: a quit midway keeps what was read,
    // the rest still counts as missing, and the next start fetches it,
    // every record once.
    void historyIsStoredAsItIsWalked()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(301, 5, 2));
        makeStation(image.bytes());
        cycle(T1);
        QCOMPARE(steps(), HistoryBackfill::Step::Done);

        // The program was off while the station stored 600 records.
        const qint64 t2 = T1 + 180 + 120 + 599 * 300;
        const int later = Pointer + 600 * 16;
        HistoryImage moved;
        moved.layBack(later, HistoryImage::evenDelays(901, 5, 2), -1, 5, 10600);
        station->writeMemory(0, moved.bytes());
        cycle(t2);
        QVERIFY(backfill->isActive());
        int guard = 0;
        while (archive->recordCount() == 302 && guard++ < 100)
            QCOMPARE(backfill->step(*archive, 0.0), HistoryBackfill::Step::More);
        QVERIFY(!backfill->walk().finished());
        const int kept = archive->recordCount();
        QVERIFY2(kept > 302 + 100, qPrintable(QString::number(kept)));

        // What is not read yet is still missing, from the row before the
        // absence on; the mark sits on the oldest record stored.
        const ReadingArchive::BackfillTarget target = archive->backfillTarget();
        QVERIFY(target.pending());
        QCOMPARE(target.gaps.size(), 1);
        QCOMPARE(target.gaps.first().previousTime, std::optional<qint64>(T1));
        const QVector<ArchivedRecord> stored = archive->records(QDateTime::fromSecsSinceEpoch(T1 + 1, Qt::UTC), QDateTime());
        QCOMPARE(target.gaps.first().time, stored.first().time);
        QVERIFY(stored.first().time > T1 + 180);

        // Quit; the next start goes on below the oldest record stored: it
        // reads that one again to see the station still holds it, not the
        // records above it.
        backfill.reset();
        archive.reset();
        archive = std::make_unique<ReadingArchive>();
        backfill = std::make_unique<HistoryBackfill>(faulty.get(), &stop);
        QCOMPARE(archive->recordCount(), kept);
        cycle(t2);
        QVERIFY(backfill->isActive());
        QCOMPARE(backfill->walk().skipped(), kept - 302);
        int reads = 0;
        HistoryBackfill::Step step = HistoryBackfill::Step::More;
        for (int i = 0; i < 1000 && step == HistoryBackfill::Step::More; ++i) {
            faulty->clearLog();
            step = backfill->step(*archive, 0.0);
            reads += readsIn(faulty->log());
        }
        QCOMPARE(step, HistoryBackfill::Step::Done);
        // The 600 - (kept - 302) records left, two a read, a look at the
        // fixed block after every chunk, the one look at the record to go
        // on below and the few past the archive's newest row that end the
        // walk (a whole walk again would take 300 reads and more).
        const int left = 600 - (kept - 302);
        const int recordReads = (left + 1) / 2;
        QVERIFY2(reads <= recordReads + recordReads / HistoryBackfill::ChunkReads + 8,
                 qPrintable(QStringLiteral("%1 reads for %2 records").arg(reads).arg(left)));

        const QMap<quint16, qint64> times = rowTimes();
        QCOMPARE(archive->recordCount(), 901);
        QCOMPARE(times.size(), 901);
        QCOMPARE(times.value(Pointer), T1 + 180);
        QCOMPARE(times.value(Pointer + 16), T1 + 180 + 300);
        QCOMPARE(times.value(later - 16), t2 - 120);
        QCOMPARE(times.value(Pointer - 16), T1 - 120);
        QVERIFY(!archive->backfillTarget().pending());
        for (const ArchivedRecord &r : archive->records(QDateTime(), QDateTime()))
            QCOMPARE(r.gapBefore, GapBefore::None);
    }

    // The record to go on below is not what the station holds there now
    // (another station, a memory written anew): the walk starts over from
    // the current record, as if nothing had been stored.
    void goingOnNeedsTheSameRecord()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(301, 5, 2));
        makeStation(image.bytes());
        cycle(T1);
        QCOMPARE(steps(), HistoryBackfill::Step::Done);
        const qint64 t2 = T1 + 180 + 120 + 599 * 300;
        HistoryImage moved;
        moved.layBack(Pointer + 600 * 16, HistoryImage::evenDelays(901, 5, 2), -1, 5, 10600);
        station->writeMemory(0, moved.bytes());
        cycle(t2);
        while (archive->recordCount() == 302)
            QCOMPARE(backfill->step(*archive, 0.0), HistoryBackfill::Step::More);
        const ReadingArchive::BackfillTarget target = archive->backfillTarget();
        QVERIFY(target.resume);
        QByteArray other = target.resume->bytes;
        other[5] = char(other[5] ^ 0x10);
        station->writeMemory(target.resume->address, other);

        archive = std::make_unique<ReadingArchive>();
        backfill = std::make_unique<HistoryBackfill>(faulty.get(), &stop);
        cycle(t2);
        QVERIFY(backfill->walk().skipped() > 0);
        QCOMPARE(backfill->step(*archive, 0.0), HistoryBackfill::Step::More);
        QCOMPARE(backfill->walk().skipped(), 0);
        QCOMPARE(backfill->walk().examined(), 0);
        QCOMPARE(steps(), HistoryBackfill::Step::Done);
        QCOMPARE(archive->recordCount(), 901);
        QVERIFY(!archive->backfillTarget().pending());
    }

    void stopRequestEndsTheChunk()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(301, 5, 2));
        makeStation(image.bytes());
        cycle(T1);
        stop = true;
        faulty->clearLog();
        QCOMPARE(backfill->step(*archive, 0.0), HistoryBackfill::Step::StationLost);
        QCOMPARE(readsIn(faulty->log()), 0);
        QCOMPARE(faulty->log().last(), QStringLiteral("close"));
    }

    void fullRingWhileTheStationMovesOn()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(4080, 1, 0), 4080, 1);
        makeStation(image.bytes());
        cycle(T1);
        QCOMPARE(steps(20), HistoryBackfill::Step::More);
        // Two new records take the places of the two oldest.
        for (int n = 1; n <= 2; ++n)
            station->writeMemory(Pointer + n * 16, HistoryImage::numberedRecord(20000 + n, 1));
        station->writeMemory(30, QByteArray(1, char((Pointer + 32) & 0xFF)) + char((Pointer + 32) >> 8));
        QCOMPARE(steps(), HistoryBackfill::Step::Done);
        const QMap<quint16, qint64> times = rowTimes();
        QCOMPARE(times.size(), 1 + 4077);
        QVERIFY(!times.contains(Pointer + 16));
        QVERIFY(!times.contains(Pointer + 32));
        QCOMPARE(largestChunk, HistoryBackfill::ChunkReads + 1);
    }

    void memoryClearedMidWayBeginsAnew()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(301, 5, 2));
        makeStation(image.bytes());
        cycle(T1);
        QCOMPARE(steps(2), HistoryBackfill::Step::More);
        HistoryImage cleared;
        cleared.layBack(0x0120, {1, 5, 5});
        station->writeMemory(0, cleared.bytes());
        QCOMPARE(steps(), HistoryBackfill::Step::Abandoned);
        QVERIFY(!backfill->isActive());
        QCOMPARE(archive->recordCount(), 1);
        // The next reading begins again, from the cleared memory.
        cycle(T1 + 600);
        QVERIFY(backfill->isActive());
        QCOMPARE(steps(), HistoryBackfill::Step::Done);
        const QMap<quint16, qint64> times = rowTimes();
        QCOMPARE(times.value(0x0110), T1 + 540);
        QCOMPARE(times.value(0x0100), T1 + 240);
    }

    void lockedArchiveWaitsForItsTurn()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(61, 5, 2));
        makeStation(image.bytes());
        cycle(T1);
        while (!backfill->walk().finished())
            QCOMPARE(backfill->step(*archive, 0.0), HistoryBackfill::Step::More);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(QStringLiteral("archive.sqlite"));
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QString error;
            QCOMPARE(backfill->step(*archive, 0.0, &error), HistoryBackfill::Step::StoreFailed);
            QVERIFY(!error.isEmpty());
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(archive->recordCount(), 1);
        QCOMPARE(steps(), HistoryBackfill::Step::Done);
        QCOMPARE(archive->recordCount(), 61);
    }
};

QTEST_GUILESS_MAIN(TestHistoryBackfill)
#include "tst_historybackfill.moc"
