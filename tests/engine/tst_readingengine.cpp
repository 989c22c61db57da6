/*
 * Checks the reading engine on its own, with no window, through a simulated station wrapped in a
 * fault-injecting one, a hand-set clock and a scratch directory. makeEngine hands both station
 * objects to the engine but keeps plain pointers to them, so a test can change the current record
 * or inject faults between calls. Tests mostly drive the engine step by step with start, runCycle,
 * checkHour and checkStorm, and judge it by the signals a QSignalSpy collects and by the text
 * files it writes under relative names. The directory is made current once in initTestCase, and
 * init clears its .txt files and resets the clock before every test. A few tests move the engine
 * to a QThread, start it with a queued call, then stop it and let deleteLater destroy it on that
 * thread once the thread finishes.
 */
#include "engine/readingengine.h"
#include "station/simulatedstation.h"
#include "station/stationreader.h"
#include "tests/support/faultystation.h"
#include "tests/support/manualclock.h"
#include "tests/support/stationrecord.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {


// Reads a file as its lines: "a\nb\n" gives {"a", "b"}, and a file that cannot be opened gives an
// empty list, so a missing log compares equal to no lines.
QList<QByteArray> lines(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // split leaves an empty last piece after a final newline, and turns an empty file into one
    // empty piece; removing that piece makes an empty file read as no lines.
    QList<QByteArray> result = f.readAll().split('\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// Altitude 0 leaves the relative pressure equal to the raw one (10000 reads as 1000.0).
// readingMinutes sets the reading timer: 1 gives the 60000 ms timer and 5 the 300000 ms one that
// settingsTakeEffectAtOnce looks for.
SettingsData seaLevel(int readingMinutes = 1)
{
    SettingsData s;
    s.altitude = 0;
    s.readingTime = readingMinutes;
    return s;
}

} // namespace

// The reading engine without any window: cycles, logs, storm, pacing, settings.
class TestReadingEngine : public QObject
{
    Q_OBJECT

private:
    // Made the current directory in initTestCase, so every file the engine writes by a relative
    // name lands here.
    QTemporaryDir scratch;
    ManualClock clock;
    // Neither pointer owns anything. Both point into the engine made by the last makeEngine call,
    // and they stay valid only while that engine lives.
    SimulatedStation *station = nullptr;
    FaultyStation *faults = nullptr;

    // An empty current record leaves the simulated station with no record at 0x0100, for tests
    // that make the station absent anyway. Ownership passes from the simulated station to the
    // faulty wrapper and then to the engine.
    std::unique_ptr<ReadingEngine> makeEngine(const QByteArray &current, const SettingsData &settings = seaLevel())
    {
        auto simulated = std::make_unique<SimulatedStation>();
        if (!current.isEmpty())
            simulated->setCurrentRecord(0x0100, current);
        station = simulated.get();
        auto faulty = std::make_unique<FaultyStation>(std::move(simulated));
        faults = faulty.get();
        return std::make_unique<ReadingEngine>(std::move(faulty), clock, settings);
    }

    // The engine's reading or storm timer, when it runs with that interval.
    QTimer *timerWithInterval(ReadingEngine *engine, int interval)
    {
        // Looks the timers up by object name and takes the first that is running with the given
        // interval. A null result therefore means that no such timer is active, which is how a
        // test sees that an old interval has stopped.
        for (const char *name : {"readingTimer", "stormTimer"}) {
            auto *t = engine->findChild<QTimer *>(QLatin1String(name));
            if (t && t->isActive() && t->interval() == interval)
                return t;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QVERIFY(QDir::setCurrent(scratch.path()));
    }

    void init()
    {
        // Besides files, directories named *.txt are removed too, because
        // fileProblemsAreToldOnceAndCleared blocks a file with a directory of the same name. rmdir
        // removes only empty ones.
        for (const QString &f : QDir().entryList({QStringLiteral("*.txt")}, QDir::Files))
            QFile::remove(f);
        for (const QString &d : QDir().entryList({QStringLiteral("*.txt")}, QDir::Dirs))
            QDir().rmdir(d);
        // Two seconds before the hour in local time, so the first hourly check of a test falls in
        // the 08 hour.
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(8, 59, 58)));
        clock.setTimeZone(QTimeZone());   // the computer's
    }

    // Record fields are given in tenths: 213 reads as 21.3 indoors, -123 as -12.3 outdoors and
    // 9873 as 987.3 hPa.
    void readingCarriesTheDecodedValues()
    {
        auto engine = makeEngine(stationRecord(43, 213, 87, -123, 9873, 34, 7));
        QSignalSpy ready(engine.get(), &ReadingEngine::readingReady);
        engine->start();
        // start emits its first reading before it returns, with no event loop in between.
        QCOMPARE(ready.count(), 1);
        const Reading r = ready.first().first().value<Reading>();
        QVERIFY(r.stationConnected);
        QVERIFY(r.fresh);
        QCOMPARE(r.time, clock.now());
        QCOMPARE(r.values.outdoorTemperature, -12.3f);
        QCOMPARE(r.values.indoorHumidity, 43.0);
        QCOMPARE(r.values.relativePressure, 987.3);
        QCOMPARE(r.weather.relativePressure, 987.3);
        QCOMPARE(r.weather.now, clock.now().time());
        QVERIFY(r.weather.stationConnected);
        // The default settings must place the sun somewhere other than 0° 0°.
        QVERIFY(r.sun.latitude != 0.0 || r.sun.longitude != 0.0);
    }

    // Each log line has the form "d.M.yyyy hh:mm:ss; value" with one decimal, and it carries the
    // time of the check that wrote it.
    void hourlyLogsFollowTheClock()
    {
        auto engine = makeEngine(stationRecord(43, 213, 87, -123, 10000, 34, 7));
        engine->start();
        QSignalSpy marked(engine.get(), &ReadingEngine::hourMarked);

        // start writes no hourly log by itself; the explicit checkHour writes the first lines,
        // even at 08:59:58.
        QVERIFY(!QFile::exists(QStringLiteral("tout.txt")));
        engine->checkHour();
        QCOMPARE(marked.count(), 1);
        QCOMPARE(lines(QStringLiteral("tout.txt")), QList<QByteArray>() << "5.12.2026 08:59:58; -12.3");
        QCOMPARE(lines(QStringLiteral("tin.txt")), QList<QByteArray>() << "5.12.2026 08:59:58; 21.3");
        QCOMPARE(lines(QStringLiteral("windspeed.txt")), QList<QByteArray>() << "5.12.2026 08:59:58; 3.4");
        QCOMPARE(lines(QStringLiteral("windgust.txt")), QList<QByteArray>() << "5.12.2026 08:59:58; 0.7");
        QCOMPARE(lines(QStringLiteral("pressure.txt")), QList<QByteArray>() << "5.12.2026 08:59:58; 1000.0");

        // Same hour: nothing more.
        clock.advanceSecs(1);
        engine->checkHour();
        QCOMPARE(lines(QStringLiteral("tout.txt")).size(), 1);
        QCOMPARE(marked.count(), 1);

        // The next hour appends one line to each log.
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 0, 0)));
        engine->checkHour();
        QCOMPARE(lines(QStringLiteral("pressure.txt")).size(), 2);
        QCOMPARE(lines(QStringLiteral("tout.txt")).last(), QByteArray("5.12.2026 09:00:00; -12.3"));

        // A clock set back an hour counts as a change of hour too.
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(8, 30, 0)));
        engine->checkHour();
        QCOMPARE(lines(QStringLiteral("windgust.txt")).size(), 3);
    }

    // With the station absent from the start, no hourly log file is created at all, while
    // uploadDue still fires once.
    void noStationLogsAndUploadsNothing()
    {
        auto engine = makeEngine(QByteArray());
        faults->setPresent(false);
        QSignalSpy due(engine.get(), &ReadingEngine::uploadDue);
        engine->start();
        engine->checkHour();
        for (const QString &file : ReadingEngine::hourlyLogFiles())
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        // The pace still ticks (the web picture follows it), but nothing in the
        // reading came from a station.
        QCOMPARE(due.count(), 1);
        const Reading r = due.first().first().value<Reading>();
        QVERIFY(!r.fresh);
        QVERIFY(!r.everDecoded());
        QVERIFY(!r.stationConnected);
    }

    void stationGoneStopsTheLogs()
    {
        auto engine = makeEngine(stationRecord(43, 213, 87, -123, 9873, 34, 7));
        engine->start();
        engine->checkHour();
        QCOMPARE(lines(QStringLiteral("tout.txt")).size(), 1);
        // After one cycle with the station gone, the 10:00 check appends nothing to the log that
        // was written at start.
        faults->setPresent(false);
        engine->runCycle();
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(10, 0, 0)));
        engine->checkHour();
        QCOMPARE(lines(QStringLiteral("tout.txt")).size(), 1);
    }

    void anHourWithoutAReadingIsSkipped()
    {
        auto engine = makeEngine(stationRecord(43, 213, 87, -123, 9873, 34, 7));
        engine->start();
        engine->checkHour();
        QCOMPARE(lines(QStringLiteral("tout.txt")).size(), 1);

        // Found in every cycle but never read whole for more than an hour.
        faults->setFault(FaultyStation::Fault::Timeout, 3);
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 30, 0)));
        engine->runCycle();
        QVERIFY(engine->latest().stationConnected);
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(10, 0, 5)));
        engine->checkHour();
        for (const QString &file : ReadingEngine::hourlyLogFiles())
            QCOMPARE(lines(file).size(), 1);

        // The next good reading is logged at the next hour.
        faults->clearFault();
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(10, 10, 0)));
        engine->runCycle();
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(11, 0, 0)));
        engine->checkHour();
        // The reading from 10:10 is logged with the 11:00 time of the check, not with its own
        // time.
        QCOMPARE(lines(QStringLiteral("tout.txt")).last(), QByteArray("5.12.2026 11:00:00; -12.3"));
    }

    void lostContactIsNeitherLoggedNorUploaded()
    {
        // A 30-minute reading interval, so that uploadDue here comes only from start and from the
        // runCycle calls.
        auto engine = makeEngine(stationRecord(43, 213, 87, -15, 10000, 34, 7, 5, 100), seaLevel(30));
        QSignalSpy due(engine.get(), &ReadingEngine::uploadDue);
        engine->start();
        QVERIFY(due.last().first().value<Reading>().isUploadable());

        // Status bit 0x40: the record repeats the last outdoor values.
        station->setCurrentRecord(0x0100, stationRecord(45, 220, 87, -15, 10010, 34, 7, 5, 100, 0x40));
        engine->runCycle();
        const Reading r = engine->latest();
        QVERIFY(r.fresh);
        QVERIFY(r.outdoorContactLost);
        // Indoor and pressure fields stay current, and 220 reads as 22.0. Only the outdoor fields
        // are dropped, so the reading is fresh but not uploadable.
        QVERIFY(r.isCurrent(RecordField::IndoorTemperature));
        QVERIFY(r.isCurrent(RecordField::Pressure));
        QCOMPARE(r.values.indoorTemperature, 22.0f);
        QCOMPARE(r.currentFields & StationReader::outdoorFields(), RecordFields());
        QVERIFY(!r.isUploadable());

        clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 0, 0)));
        engine->checkHour();
        // Only the logs of outdoor values are left out; tin.txt still gets its line.
        QVERIFY(!QFile::exists(QStringLiteral("tout.txt")));
        QVERIFY(!QFile::exists(QStringLiteral("windspeed.txt")));
        QCOMPARE(lines(QStringLiteral("tin.txt")), QList<QByteArray>() << "5.12.2026 09:00:00; 22.0");

        // Contact back.
        station->setCurrentRecord(0x0100, stationRecord(45, 220, 87, -20, 10010, 34, 7, 5, 100));
        engine->runCycle();
        QVERIFY(!engine->latest().outdoorContactLost);
        QVERIFY(engine->latest().isUploadable());
    }

    void failedTransferKeepsTheValues()
    {
        // -37 reads as -3.7. The record set next would read as 10.0, so the values seen after the
        // failed cycle show which record they came from.
        auto engine = makeEngine(stationRecord(43, 224, 87, -37, 9873, 34, 61));
        engine->start();
        station->setCurrentRecord(0x0100, stationRecord(50, 100, 50, 100, 10000, 0, 0));
        faults->setFault(FaultyStation::Fault::Timeout, 12);
        QSignalSpy ready(engine.get(), &ReadingEngine::readingReady);
        engine->runCycle();
        Reading r = ready.last().first().value<Reading>();
        QVERIFY(r.stationConnected);
        QVERIFY(!r.fresh);
        // A failed transfer keeps the last decoded values, marked as not fresh, rather than
        // blanking them.
        QVERIFY(r.everDecoded());
        QCOMPARE(r.values.outdoorTemperature, -3.7f);

        faults->clearFault();
        engine->runCycle();
        r = ready.last().first().value<Reading>();
        QVERIFY(r.fresh);
        QCOMPARE(r.values.outdoorTemperature, 10.0f);
    }

    void stationStatusInTheReading_data()
    {
        // Situation codes as listed, with each row's expected status, error code and connection
        // flag. The error column is the stationError expected, and it is 0 where opening the
        // device succeeds or the device is absent.
        QTest::addColumn<int>("situation");   // 0 absent, 1 no permission, 2 open fails, 3 time-out, 4 read
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("connected");
        QTest::newRow("absent") << 0 << int(StationStatus::Absent) << 0 << false;
        QTest::newRow("no permission") << 1 << int(StationStatus::AccessDenied) << int(FaultyStation::ErrorAccess) << false;
        QTest::newRow("open fails") << 2 << int(StationStatus::Unreadable) << int(FaultyStation::ErrorIo) << false;
        // Once the device opens, a transfer that times out still counts as connected, unlike a
        // failed open.
        QTest::newRow("transfer times out") << 3 << int(StationStatus::Unreadable) << 0 << true;
        QTest::newRow("read") << 4 << int(StationStatus::Read) << 0 << true;
    }

    void stationStatusInTheReading()
    {
        QFETCH(int, situation);
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(bool, connected);

        auto engine = makeEngine(stationRecord(43, 224, 87, -37, 9873, 34, 61));
        faults->setPresent(situation != 0);
        if (situation == 1)
            faults->setOpenFails(true, FaultyStation::ErrorAccess);
        else if (situation == 2)
            faults->setOpenFails(true, FaultyStation::ErrorIo);
        else if (situation == 3)
            faults->setFault(FaultyStation::Fault::Timeout, 2);
        QSignalSpy due(engine.get(), &ReadingEngine::uploadDue);
        engine->start();
        // The single uploadDue seen here comes from start and this checkHour together; the test
        // expects exactly one.
        engine->checkHour();

        QCOMPARE(due.count(), 1);
        const Reading r = due.first().first().value<Reading>();
        const bool read = situation == 4;
        QCOMPARE(int(r.stationStatus), status);
        QCOMPARE(r.stationError, error);
        QCOMPARE(r.stationConnected, connected);
        QCOMPARE(r.fresh, read);
        QCOMPARE(r.isUploadable(), read);
        // Without this cycle's values the picture cannot be chosen from them.
        QCOMPARE(r.weather.stationConnected, read);
        // value.txt and tout.txt exist only in the row where the station was actually read.
        QCOMPARE(QFile::exists(QStringLiteral("tout.txt")), read);
        QCOMPARE(QFile::exists(QStringLiteral("value.txt")), read);
    }

    void stormAlarm_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("alarm");
        // Pressures are in tenths of hPa: 10120 to 10019 is a fall of 10.1 hPa and raises the
        // alarm. A fall of exactly 10.0 does not, so the threshold is a strict one.
        QTest::newRow("fall past 10 hPa") << 10120 << 10019 << true;
        QTest::newRow("fall of exactly 10 hPa") << 10120 << 10020 << false;
        QTest::newRow("rise") << 10020 << 10120 << false;
    }

    void stormAlarm()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, alarm);
        auto engine = makeEngine(stationRecord(43, 224, 50, 150, first, 10, 20));
        engine->start();
        // The first good reading gives the storm check its starting point.
        QCOMPARE(engine->rememberedPressure(), first / 10.0);
        station->setCurrentRecord(0x0100, stationRecord(43, 224, 50, 150, second, 10, 20));
        engine->runCycle();
        QSignalSpy changed(engine.get(), &ReadingEngine::stormChanged);
        // checkStorm compares the latest reading with the remembered pressure and then remembers
        // the latest one, whether or not the alarm was raised.
        engine->checkStorm();
        QCOMPARE(engine->isStormActive(), alarm);
        QCOMPARE(changed.count(), alarm ? 1 : 0);
        QCOMPARE(engine->rememberedPressure(), second / 10.0);

        QSignalSpy ready(engine.get(), &ReadingEngine::readingReady);
        engine->runCycle();
        // The reading after the check carries the alarm state both in the reading and in its
        // weather data.
        const Reading r = ready.first().first().value<Reading>();
        QCOMPARE(r.stormActive, alarm);
        QCOMPARE(r.weather.stormActive, alarm);
    }

    void stormEndsAfterItsTimer()
    {
        auto engine = makeEngine(stationRecord(43, 224, 50, 150, 10120, 10, 20));
        engine->start();
        station->setCurrentRecord(0x0100, stationRecord(43, 224, 50, 150, 9900, 10, 20));
        engine->runCycle();
        engine->checkStorm();
        QVERIFY(engine->isStormActive());
        // The storm timer is found by its StormDurationMs interval; it is running only while the
        // alarm is active.
        QTimer *stormTimer = timerWithInterval(engine.get(), ReadingEngine::StormDurationMs);
        QVERIFY(stormTimer);
        // Let the alarm's twenty minutes run out at once.
        stormTimer->start(1);
        QTRY_VERIFY(!engine->isStormActive());
    }

    // The clock never moves in this test, so the spacing of uploads comes from counting cycles.
    // start counts as cycle 1 and runCycle calls as 2 to 13, and every sixth cycle raises
    // uploadDue: 1, 7 and 13.
    void uploadsArePaced()
    {
        auto engine = makeEngine(stationRecord(43, 224, 50, 150, 10120, 10, 20), seaLevel(5));
        QSignalSpy due(engine.get(), &ReadingEngine::uploadDue);
        engine->start();
        QList<int> uploaded;
        if (due.count() == 1)
            uploaded << 1;
        for (int n = 2; n <= 13; ++n) {
            const int before = due.count();
            engine->runCycle();
            if (due.count() > before)
                uploaded << n;
        }
        QCOMPARE(uploaded, (QList<int>{1, 7, 13}));
        QVERIFY(due.last().first().value<Reading>().fresh);
    }

    void sunFollowsTheComputersClock_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("offset");
        // Published times, local to the zone; the check allows five minutes either way.
        QTest::addColumn<QTime>("sunrise");   // as published for the place, local time
        QTest::addColumn<QTime>("sunset");

        // Bratislava, 48.15° N 17.11° E.
        QTest::newRow("summer") << QByteArray("Europe/Bratislava") << QDateTime(QDate(2026, 7, 15), QTime(10, 0), Qt::UTC)
                                << 2.0 << QTime(5, 7) << QTime(20, 42);
        QTest::newRow("winter") << QByteArray("Europe/Bratislava") << QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC)
                                << 1.0 << QTime(7, 34) << QTime(16, 27);
        // The same place on a clock half an hour off UTC.
        QTest::newRow("half an hour") << QByteArray("Asia/Kolkata") << QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC)
                                      << 5.5 << QTime(12, 4) << QTime(20, 57);
    }

    void sunFollowsTheComputersClock()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(double, offset);
        QFETCH(QTime, sunrise);
        QFETCH(QTime, sunset);
        clock.setTimeZone(QTimeZone(zone));
        clock.set(now);
        SettingsData settings = seaLevel();
        // With this setting at 0, the offset read back from the reading can only come from the
        // clock's zone.
        settings.timeZone = 0;   // the setting is only sent with the uploads
        settings.latitudeInteger = QStringLiteral("48");
        settings.latitudeFraction = QStringLiteral("15");
        settings.longitudeInteger = QStringLiteral("17");
        settings.longitudeFraction = QStringLiteral("11");
        auto engine = makeEngine(stationRecord(43, 213, 87, -123, 9873, 34, 7), settings);
        QSignalSpy ready(engine.get(), &ReadingEngine::readingReady);
        engine->start();
        QCOMPARE(ready.count(), 1);
        const Reading r = ready.first().first().value<Reading>();
        QCOMPARE(r.sun.timeZone, offset);
        QVERIFY2(qAbs(sunriseQTime(r.sun).secsTo(sunrise)) <= 5 * 60, qPrintable(sunriseQTime(r.sun).toString()));
        QVERIFY2(qAbs(sunsetQTime(r.sun).secsTo(sunset)) <= 5 * 60, qPrintable(sunsetQTime(r.sun).toString()));
    }

    // The units a person reads in are the screen's alone: value.txt,
    // hodnoty.txt and the hourly logs are the same bytes under every choice,
    // and under one applied while the engine runs.
    void filesKeepTheirUnits_data()
    {
        QTest::addColumn<Units>("units");
        QTest::newRow("US") << Units::us();
        QTest::newRow("metric") << Units::metric();
        Units other;
        other.pressure = PressureUnit::MillimetreOfMercury;
        other.wind = WindUnit::Beaufort;
        QTest::newRow("mmHg and Beaufort") << other;
        other.wind = WindUnit::Knots;
        QTest::newRow("knots") << other;
    }

    void filesKeepTheirUnits()
    {
        QFETCH(Units, units);
        const QStringList files = {QStringLiteral("value.txt"), QStringLiteral("hodnoty.txt"),
                                   QStringLiteral("tout.txt"),  QStringLiteral("tin.txt"),
                                   QStringLiteral("pressure.txt"), QStringLiteral("windspeed.txt"),
                                   QStringLiteral("windgust.txt")};
        // -45 puts a negative indoor value in tin.txt, and 10132 a pressure above 1000.
        const QByteArray record = stationRecord(43, -45, 87, -123, 10132, 34, 7);
        // Each run calls init to clear the files and reset the clock. It then builds an engine
        // with the chosen settings, or with metric ones followed by the chosen settings once
        // started, and collects the bytes of every file written after one cycle and one hour check
        // at 09:00.
        const auto run = [&](const SettingsData &settings, bool applyAfterStart) {
            init();
            auto engine = makeEngine(record, applyAfterStart ? seaLevel() : settings);
            engine->start();
            if (applyAfterStart)
                engine->applySettings(settings);
            clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 0, 0)));
            engine->runCycle();
            engine->checkHour();
            QMap<QString, QByteArray> written;
            for (const QString &name : files) {
                QFile f(name);
                if (f.open(QIODevice::ReadOnly))
                    written.insert(name, f.readAll());
            }
            return written;
        };
        const QMap<QString, QByteArray> metric = run(seaLevel(), false);
        // QMap keeps its keys sorted, so the list of names is sorted before comparing; this checks
        // that all seven files were written.
        QCOMPARE(metric.keys(), [&files] { QStringList sorted = files; sorted.sort(); return sorted; }());
        QCOMPARE(metric.value(QStringLiteral("tin.txt")), QByteArray("5.12.2026 09:00:00; -4.5\n"));
        SettingsData chosen = seaLevel();
        chosen.units = units;
        // The bytes must match the metric run exactly, both with units chosen at construction and
        // with units applied while the engine runs.
        QCOMPARE(run(chosen, false), metric);
        QCOMPARE(run(chosen, true), metric);
    }

    void settingsTakeEffectAtOnce()
    {
        auto engine = makeEngine(stationRecord(43, 224, 50, 150, 10000, 10, 20));
        engine->start();
        QVERIFY(timerWithInterval(engine.get(), 60000));
        QCOMPARE(engine->latest().values.relativePressure, 1000.0);

        SettingsData changed = seaLevel(5);
        changed.altitude = 110;
        changed.latitudeInteger = QStringLiteral("69");
        changed.latitudeFraction = QStringLiteral("65");
        engine->applySettings(changed);
        // The reading interval restarts at once; the altitude counts from the next cycle.
        QVERIFY(timerWithInterval(engine.get(), 300000));
        QVERIFY(!timerWithInterval(engine.get(), 60000));
        QSignalSpy ready(engine.get(), &ReadingEngine::readingReady);
        engine->runCycle();
        const Reading r = ready.first().first().value<Reading>();
        // 110 m of altitude lifts the raw 1000.0 hPa to a relative 1010.0, from the cycle after
        // the change. Latitude "69" and "65" is read as 69.65.
        QCOMPARE(r.values.relativePressure, 1010.0);
        QCOMPARE(r.sun.latitude, 69.65);
    }

    void lostSensorIsNeitherLoggedNorUploaded()
    {
        // The outdoor sensor lost: its temperature word is the marker 0xFFFF.
        auto engine = makeEngine(stationRecord(43, 213, 87, 0xFFFF, 10000, 34, 7), seaLevel(30));
        QSignalSpy due(engine.get(), &ReadingEngine::uploadDue);
        engine->start();
        engine->checkHour();
        QVERIFY(!QFile::exists(QStringLiteral("tout.txt")));
        QCOMPARE(lines(QStringLiteral("tin.txt")).size(), 1);
        QCOMPARE(lines(QStringLiteral("pressure.txt")).size(), 1);
        QCOMPARE(due.count(), 1);
        Reading r = due.last().first().value<Reading>();
        QVERIFY(r.fresh);
        QVERIFY(!r.isCurrent(RecordField::OutdoorTemperature));
        QVERIFY(r.isCurrent(RecordField::IndoorTemperature));
        QVERIFY(!r.isUploadable());

        // Back again: logged and uploaded.
        station->setCurrentRecord(0x0100, stationRecord(43, 213, 87, -15, 10000, 34, 7));
        engine->runCycle();
        r = due.last().first().value<Reading>();
        QVERIFY(r.isUploadable());
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 0, 0)));
        engine->checkHour();
        // -15 reads as -1.5 once the sensor reports again.
        QCOMPARE(lines(QStringLiteral("tout.txt")), QList<QByteArray>() << "5.12.2026 09:00:00; -1.5");
    }

    void staleReadingIsNotUploadable()
    {
        auto engine = makeEngine(stationRecord(43, 213, 87, -15, 10000, 34, 7), seaLevel(30));
        QSignalSpy due(engine.get(), &ReadingEngine::uploadDue);
        engine->start();
        QVERIFY(due.last().first().value<Reading>().isUploadable());
        // With a transfer error, the cycle still raises uploadDue, but its reading is stale and
        // not uploadable.
        faults->setFault(FaultyStation::Fault::Error, 3);
        engine->runCycle();
        QCOMPARE(due.count(), 2);
        QVERIFY(!due.last().first().value<Reading>().isUploadable());
    }

    void fileProblemsAreToldOnceAndCleared_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("kind");
        // The second column is the kind that fileProblem and fileProblemCleared report as their
        // first argument.
        QTest::newRow("value.txt") << "value.txt" << ReadingEngine::ValueFiles;
        QTest::newRow("hodnoty.txt") << "hodnoty.txt" << ReadingEngine::ValueFiles;
        QTest::newRow("an hourly log") << "windgust.txt" << ReadingEngine::HourlyLogs;
    }

    void fileProblemsAreToldOnceAndCleared()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, kind);
        // A directory where the file belongs: every write of it fails.
        QVERIFY(QDir().mkdir(blocked));
        auto engine = makeEngine(stationRecord(43, 213, 87, -15, 10000, 34, 7));
        QSignalSpy problem(engine.get(), &ReadingEngine::fileProblem);
        QSignalSpy cleared(engine.get(), &ReadingEngine::fileProblemCleared);
        engine->start();
        engine->checkHour();
        engine->runCycle();
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 0, 0)));
        engine->checkHour();
        QCOMPARE(problem.count(), 1);
        QCOMPARE(problem.first().at(0).toString(), kind);
        QVERIFY2(problem.first().at(1).toString().contains(blocked), qPrintable(problem.first().at(1).toString()));
        QCOMPARE(cleared.count(), 0);

        // Removing the block and writing again raises fileProblemCleared once for that kind, and
        // no new problem.
        QVERIFY(QDir().rmdir(blocked));
        engine->runCycle();
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(10, 0, 0)));
        engine->checkHour();
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(cleared.first().at(0).toString(), kind);
        QCOMPARE(problem.count(), 1);
    }

    void requestsDuringACycleRunOneMore()
    {
        auto engine = makeEngine(stationRecord(43, 213, 87, -15, 10000, 34, 7));
        // At 40 ms a transfer, the first cycle is still running when the requests arrive 200 ms
        // in.
        faults->setTransferDelay(40);   // a cycle of 19 transfers takes most of a second
        QThread thread;
        engine->moveToThread(&thread);
        // Received on this thread, as the window receives them.
        QObject receiver;
        QList<Reading> ready;
        connect(engine.get(), &ReadingEngine::readingReady, &receiver, [&ready](const Reading &r) { ready << r; });
        thread.start();
        QMetaObject::invokeMethod(engine.get(), "start", Qt::QueuedConnection);
        QTest::qWait(200);   // the first cycle is under way
        // Five requests made during one cycle add exactly one more cycle, so there are two
        // readings in all. The 1500 ms wait afterwards shows that no third cycle follows.
        for (int i = 0; i < 5; ++i)
            engine->requestCycle();
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 10000);
        QTest::qWait(1500);
        QCOMPARE(ready.count(), 2);
        // Neither reading was lost or cut short.
        for (const Reading &r : qAsConst(ready))
            QVERIFY(r.fresh);
        // release gives up the unique_ptr so that only deleteLater destroys the engine, on its own
        // thread, after quit ends the loop.
        engine->stop();
        // Deleted on its own thread as it ends, as the window does.
        connect(&thread, SIGNAL(finished()), engine.release(), SLOT(deleteLater()));
        thread.quit();
        QVERIFY(thread.wait(3000));
    }

    void stopEndsARunningCycleWithFilesWhole()
    {
        auto engine = makeEngine(stationRecord(43, 213, 87, -15, 10000, 34, 7));
        engine->start();
        const QList<QByteArray> before = lines(QStringLiteral("value.txt"));
        // After start, value.txt has 13 lines and hodnoty.txt has 300; the test checks both counts
        // again after the stop.
        QCOMPARE(before.size(), 13);

        station->setCurrentRecord(0x0100, stationRecord(50, 100, 50, 100, 10100, 0, 0));
        // At 300 ms a transfer, the requested cycle would outlast the 2000 ms wait for the thread,
        // so the thread can end in time only if stop cuts the cycle short.
        faults->setTransferDelay(300);   // a cycle would take about six seconds
        QThread thread;
        engine->moveToThread(&thread);
        QObject receiver;
        QList<Reading> ready;
        connect(engine.get(), &ReadingEngine::readingReady, &receiver, [&ready](const Reading &r) { ready << r; });
        thread.start();
        engine->requestCycle();
        QTest::qWait(500);
        engine->stop();
        connect(&thread, SIGNAL(finished()), engine.release(), SLOT(deleteLater()));
        thread.quit();
        QVERIFY(thread.wait(2000));
        // Delivers any readingReady still queued for receiver before the check.
        QCoreApplication::processEvents();
        // The cycle was abandoned: the files are the previous ones, whole.
        QCOMPARE(lines(QStringLiteral("value.txt")), before);
        QCOMPARE(lines(QStringLiteral("hodnoty.txt")).size(), 300);
        // A reading may have been emitted, but none from the abandoned cycle can be fresh.
        QVERIFY(ready.isEmpty() || !ready.last().fresh);
    }

    void hourCheckWakesJustAfterTheHour()
    {
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(8, 59, 58)));
        auto engine = makeEngine(stationRecord(43, 213, 87, -15, 10000, 34, 7));
        engine->start();
        QSignalSpy marked(engine.get(), &ReadingEngine::hourMarked);
        // The first check is the start's; the next one waits for 9:00.
        QTRY_COMPARE(marked.count(), 1);
        QCOMPARE(lines(QStringLiteral("tout.txt")).size(), 1);
        // Thirty milliseconds after the hour, the engine's own timer must run the next check
        // within five seconds. The log line shows 09:00:00, without the milliseconds.
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 0, 0, 30)));
        QTRY_COMPARE_WITH_TIMEOUT(marked.count(), 2, 5000);
        QCOMPARE(lines(QStringLiteral("tout.txt")).last(), QByteArray("5.12.2026 09:00:00; -1.5"));
    }

    void valueFileCarriesTheTimeOfTheCycleBefore()
    {
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(10, 7, 0)));
        auto engine = makeEngine(stationRecord(43, 224, 50, 150, 10000, 10, 20));
        engine->start();
        QCOMPARE(lines(QStringLiteral("value.txt")).mid(11), (QList<QByteArray>{"10", "7"}));
        clock.set(QDateTime(QDate(2026, 12, 5), QTime(11, 8, 0)));
        engine->runCycle();
        // The first cycle at 11:08 still writes 10 and 7; the one after it writes 11 and 8. From
        // then on the time lags one cycle behind.
        QCOMPARE(lines(QStringLiteral("value.txt")).mid(11), (QList<QByteArray>{"10", "7"}));
        engine->runCycle();
        QCOMPARE(lines(QStringLiteral("value.txt")).mid(11), (QList<QByteArray>{"11", "8"}));
    }
};

// A main without a GUI application: the core event loop is enough for the timers, the queued calls
// and the QTRY waits.
QTEST_GUILESS_MAIN(TestReadingEngine)
#include "tst_readingengine.moc"
