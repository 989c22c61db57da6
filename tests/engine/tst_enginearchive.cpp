#include "archive/readingarchive.h"
#include "engine/readingengine.h"
#include "station/simulatedstation.h"
#include "tests/support/faultystation.h"
#include "tests/support/historyimage.h"
#include "tests/support/manualclock.h"
#include "tests/support/stationrecord.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>

namespace {

SettingsData seaLevel()
{
    SettingsData s;
    s.altitude = 0;
    s.readingTime = 1;
    return s;
}

int archivedRecords()
{
    ReadingArchive archive(ReadingArchive::defaultPath(), ReadingArchive::Mode::ReadOnly);
    return archive.recordCount();
}

QVector<ArchivedRecord> archived()
{
    ReadingArchive archive(ReadingArchive::defaultPath(), ReadingArchive::Mode::ReadOnly);
    return archive.records(QDateTime(), QDateTime());
}

constexpr int Pointer = 0x0100 + 400 * 16;

} // namespace

// The engine and its archive: fresh readings stored, the station's history
// read in steps between the cycles, nothing stored without a reading, and
// the archive's troubles told without stopping the monitor.
class TestEngineArchive : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scratch;
    ManualClock clock;
    SimulatedStation *station = nullptr;
    FaultyStation *faults = nullptr;

    std::unique_ptr<ReadingEngine> makeEngine(std::unique_ptr<SimulatedStation> simulated)
    {
        station = simulated.get();
        auto faulty = std::make_unique<FaultyStation>(std::move(simulated));
        faults = faulty.get();
        return std::make_unique<ReadingEngine>(std::move(faulty), clock, seaLevel());
    }

    std::unique_ptr<ReadingEngine> makeEngine(const QByteArray &image)
    {
        return makeEngine(std::make_unique<SimulatedStation>(image));
    }

    // A station with no history, only a current record.
    std::unique_ptr<ReadingEngine> makeEngineWithRecord(const QByteArray &record)
    {
        auto simulated = std::make_unique<SimulatedStation>();
        simulated->setCurrentRecord(0x0100, record);
        return makeEngine(std::move(simulated));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QVERIFY(QDir::setCurrent(scratch.path()));
    }

    void init()
    {
        for (const QString &f : QDir().entryList(QDir::Files))
            QFile::remove(f);
        for (const QString &d : QDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(d).removeRecursively();
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 0, 0), Qt::UTC));
        clock.setTimeZone(QTimeZone::utc());
    }

    void rainTotalsComeFromTheArchive()
    {
        auto engine = makeEngineWithRecord(stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 100));
        QSignalSpy ready(engine.get(), &ReadingEngine::readingReady);
        engine->start();
        QTRY_COMPARE(archivedRecords(), 1);
        // One record tells no rain yet: unknown, not 0.
        Reading r = ready.last().first().value<Reading>();
        QVERIFY(std::isnan(r.rainToday));
        QVERIFY(std::isnan(r.rainThisMonth));

        // The station stores its next record, five counts on.
        clock.advanceSecs(11 * 60);
        station->setCurrentRecord(0x0110, stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 105));
        engine->runCycle();
        r = ready.last().first().value<Reading>();
        QCOMPARE(r.rainToday, 1.5);
        QCOMPARE(r.rainThisMonth, 1.5);
        QCOMPARE(r.rainLastHour, 1.5);

        // The next day (a record at 00:05) starts the day's total afresh;
        // the month goes on.
        clock.set(QDateTime(QDate(2026, 12, 6), QTime(0, 5, 0), Qt::UTC));
        station->setCurrentRecord(0x0120, stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 115));
        engine->runCycle();
        r = ready.last().first().value<Reading>();
        QVERIFY(std::isnan(r.rainToday));   // the one step began yesterday, long before midnight
        QCOMPARE(r.rainThisMonth, 1.5 + 3.0);
    }

    // The program starts again with the system clock a day behind: its
    // readings are not put among yesterday's rows and no rain is made of
    // them; once the clock is right again, the archive goes on in order.
    void clockSetBackADayBetweenRuns()
    {
        {
            auto engine = makeEngineWithRecord(stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 100));
            engine->start();
            QTRY_COMPARE(archivedRecords(), 1);
            clock.advanceSecs(11 * 60);
            station->setCurrentRecord(0x0110, stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 105));
            engine->runCycle();
            QCOMPARE(archivedRecords(), 2);
        }
        const qint64 newest = archived().last().time;

        clock.set(QDateTime(QDate(2026, 12, 4), QTime(9, 20, 0), Qt::UTC));
        auto simulated = std::make_unique<SimulatedStation>();
        simulated->setCurrentRecord(0x0120, stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 110));
        auto engine = makeEngine(std::move(simulated));
        QSignalSpy ready(engine.get(), &ReadingEngine::readingReady);
        QSignalSpy problems(engine.get(), &ReadingEngine::fileProblem);
        engine->start();
        QTRY_COMPARE(ready.size(), 1);
        for (int i = 0; i < 3; ++i) {
            clock.advanceSecs(60);
            engine->runCycle();
        }
        QCOMPARE(archivedRecords(), 2);
        QCOMPARE(archived().last().time, newest);
        Reading r = ready.last().first().value<Reading>();
        QVERIFY(r.fresh);
        QVERIFY(std::isnan(r.rainToday));
        QVERIFY(std::isnan(r.rainThisMonth));
        // Said once, not at every reading.
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().at(0).toString(), QString::fromLatin1(ReadingEngine::ArchiveFile));
        QVERIFY2(problems.first().at(1).toString().contains(QStringLiteral("clock")),
                 qPrintable(problems.first().at(1).toString()));

        // The clock is put right.
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 25, 0), Qt::UTC));
        engine->runCycle();
        const QVector<ArchivedRecord> rows = archived();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.last().time, clock.now().toSecsSinceEpoch());
        QCOMPARE(rows.last().address, quint16(0x0120));
        r = ready.last().first().value<Reading>();
        QCOMPARE(r.rainToday, 3.0);
        QCOMPARE(r.rainThisMonth, 3.0);
    }

    void todayBeginsAtTheComputersMidnight()
    {
        // Summer in Bratislava: midnight is 22:00 UTC.
        clock.setTimeZone(QTimeZone(QByteArrayLiteral("Europe/Bratislava")));
        clock.set(QDateTime(QDate(2026, 7, 15), QTime(21, 30, 0), Qt::UTC));
        auto engine = makeEngineWithRecord(stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 100));
        QSignalSpy ready(engine.get(), &ReadingEngine::readingReady);
        engine->start();
        QTRY_COMPARE(archivedRecords(), 1);
        // 23:45 local: three counts today.
        clock.set(QDateTime(QDate(2026, 7, 15), QTime(21, 45, 0), Qt::UTC));
        station->setCurrentRecord(0x0110, stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 103));
        engine->runCycle();
        QCOMPARE(ready.last().first().value<Reading>().rainToday, 0.9);
        // 00:10 local on the 16th: a new day, and the short step across
        // midnight is its rain; the month goes on.
        clock.set(QDateTime(QDate(2026, 7, 15), QTime(22, 10, 0), Qt::UTC));
        station->setCurrentRecord(0x0120, stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 105));
        engine->runCycle();
        const Reading r = ready.last().first().value<Reading>();
        QCOMPARE(r.rainToday, 0.6);
        QCOMPARE(r.rainThisMonth, 1.5);
    }

    void historyIsArchivedAtStart()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(301, 5, 2));
        auto engine = makeEngine(image.bytes());
        QList<int> progress;
        connect(engine.get(), &ReadingEngine::historyProgress, this, [&progress](int p) { progress << p; });
        engine->start();
        QTRY_COMPARE(archivedRecords(), 301);
        QTRY_VERIFY(!progress.isEmpty() && progress.last() == 100);
        QVERIFY2(progress.size() > 2 && progress.first() < 100, qPrintable(QString::number(progress.size())));
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));

        const QVector<ArchivedRecord> rows = archived();
        const qint64 now = clock.now().toSecsSinceEpoch();
        QCOMPARE(rows.last().time, now);
        QCOMPARE(rows.last().source, RecordSource::Live);
        QCOMPARE(rows.at(299).time, now - 120);
        QCOMPARE(rows.first().time, now - 120 - 299 * 300);
        QCOMPARE(rows.first().raw, image.bytes().mid(HistoryImage::addressBack(Pointer, 300), 16));

        // The next cycles keep the current record's one row up to date.
        clock.advanceSecs(60);
        engine->runCycle();
        QCOMPARE(archivedRecords(), 301);
        QCOMPARE(archived().last().time, now + 60);
    }

    void cyclesAndStopAreNotHeldUp()
    {
        // A full ring over a slow link: the backfill would take many seconds.
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(4080, 1, 0), 4080, 1);
        auto engine = makeEngine(image.bytes());
        faults->setTransferDelay(2);
        QThread thread;
        engine->moveToThread(&thread);
        QObject receiver;
        QList<Reading> ready;
        QList<int> progress;
        connect(engine.get(), &ReadingEngine::readingReady, &receiver, [&ready](const Reading &r) { ready << r; });
        connect(engine.get(), &ReadingEngine::historyProgress, &receiver, [&progress](int p) { progress << p; });
        thread.start();
        QMetaObject::invokeMethod(engine.get(), "start", Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 10000);

        // A cycle asked for now runs between two chunks, long before the end.
        engine->requestCycle();
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 2, 3000);
        QVERIFY(ready.last().fresh);
        QVERIFY(progress.last() < 100);

        // So does a stop: the thread ends at once, the history unfinished.
        engine->stop();
        connect(&thread, SIGNAL(finished()), engine.release(), SLOT(deleteLater()));
        thread.quit();
        QVERIFY(thread.wait(2000));
        QCoreApplication::processEvents();
        QCOMPARE(archivedRecords(), 1);

        // The next start reads it all, the live record still once.
        auto again = makeEngine(image.bytes());
        clock.advanceSecs(30);
        again->start();
        QTRY_COMPARE_WITH_TIMEOUT(archivedRecords(), 4080, 20000);
        QSet<int> addresses;
        for (const ArchivedRecord &r : archived())
            addresses.insert(r.address);
        QCOMPARE(addresses.size(), 4080);
    }

    void noFreshReadingNoRow()
    {
        HistoryImage image;
        image.layBack(Pointer, {2});
        auto engine = makeEngine(image.bytes());
        engine->start();
        QCOMPARE(archivedRecords(), 1);
        station->setCurrentRecord(Pointer + 16, stationRecord(50, 100, 50, 100, 10000, 0, 0));
        clock.advanceSecs(600);

        faults->setPresent(false);
        engine->runCycle();
        faults->setPresent(true);
        faults->setFault(FaultyStation::Fault::Timeout, 12);
        engine->runCycle();
        faults->clearFault();
        QVERIFY(!engine->latest().fresh);
        QCOMPARE(archivedRecords(), 1);

        engine->runCycle();
        QCOMPARE(archivedRecords(), 2);
    }

    void damagedArchiveIsSetAside()
    {
        QFile f(QStringLiteral("archive.sqlite"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'z'));
        f.close();
        auto engine = makeEngineWithRecord(stationRecord(43, 213, 87, -123, 9873, 34, 7));
        QSignalSpy setAside(engine.get(), &ReadingEngine::archiveSetAside);
        QSignalSpy ready(engine.get(), &ReadingEngine::readingReady);
        engine->start();
        QCOMPARE(setAside.count(), 1);
        QVERIFY(!setAside.first().first().toString().contains(QLatin1Char('\n')));
        QVERIFY(ready.first().first().value<Reading>().fresh);
        QCOMPARE(archivedRecords(), 1);
        QCOMPARE(QDir().entryList({QStringLiteral("archive.sqlite.damaged-*")}).size(), 1);
        engine->runCycle();
        QCOMPARE(setAside.count(), 1);
    }

    void unwritableArchiveIsAFileProblem()
    {
        QVERIFY(QDir().mkdir(QStringLiteral("archive.sqlite")));
        auto engine = makeEngineWithRecord(stationRecord(43, 213, 87, -123, 9873, 34, 7));
        QSignalSpy problem(engine.get(), &ReadingEngine::fileProblem);
        QSignalSpy cleared(engine.get(), &ReadingEngine::fileProblemCleared);
        engine->start();
        engine->runCycle();
        QCOMPARE(problem.count(), 1);
        QCOMPARE(problem.first().at(0).toString(), QString::fromLatin1(ReadingEngine::ArchiveFile));
        QVERIFY(problem.first().at(1).toString().contains(QStringLiteral("archive.sqlite")));
        QVERIFY(QDir().rmdir(QStringLiteral("archive.sqlite")));
        engine->runCycle();
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(archivedRecords(), 1);
    }

    void demoStationHasAHistory()
    {
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 2, 30), Qt::UTC));
        auto engine = makeEngine(SimulatedStation::demo(clock));
        engine->start();
        // An hour of records at its first look, five minutes apart.
        QTRY_COMPARE(archivedRecords(), 12);
        const QVector<ArchivedRecord> rows = archived();
        const qint64 slotStart = QDateTime(QDate(2026, 12, 5), QTime(9, 0), Qt::UTC).toSecsSinceEpoch();
        // Minutes are all the delay bytes tell: half a minute late at most.
        QCOMPARE(rows.at(10).time, slotStart + 30);
        for (int i = 1; i < 11; ++i)
            QCOMPARE(rows.at(i).time - rows.at(i - 1).time, qint64(300));
        for (const ArchivedRecord &r : rows)
            QVERIFY(r.value(Quantity::OutdoorTemperature).has_value());

        // Ten minutes on, two more records: the one that was current, as it
        // was stored, and the new current one. Whether the first backfill had
        // quite finished or not, the records in between are found.
        clock.advanceSecs(600);
        engine->runCycle();
        QTRY_COMPARE(archivedRecords(), 14);
        const QVector<ArchivedRecord> after = archived();
        for (int i = 1; i < 13; ++i)
            QCOMPARE(after.at(i).time - after.at(i - 1).time, qint64(300));
    }

    void noArchiveWhenNoneIsWanted()
    {
        auto engine = makeEngineWithRecord(stationRecord(43, 213, 87, -123, 9873, 34, 7));
        engine->setArchivePath(QString());
        engine->start();
        QVERIFY(!QFile::exists(QStringLiteral("archive.sqlite")));
    }
};

QTEST_GUILESS_MAIN(TestEngineArchive)
#include "tst_enginearchive.moc"
