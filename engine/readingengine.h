#pragma once

#include "engine/reading.h"
#include "engine/uploadpacer.h"
#include "common/fileproblems.h"
#include "settings/settingsdata.h"

#include <QDateTime>
#include <QObject>

#include <atomic>
#include <limits>
#include <memory>

class Clock;
class HistoryBackfill;
class QTimer;
class ReadingArchive;
class StationReader;
class StationTransport;

// The reading engine: runs the station cycle on its timer, keeps the latest
// values, watches the pressure for a storm, writes the hourly logs, works out
// the sun and the inputs of the weather picture, paces the uploads, and keeps
// every fresh reading in the archive, which it fills from the station's own
// history at the start and whenever records are missing (in short steps
// between the cycles). It
// owns no widget and reaches into nothing else: it takes settings as a value
// and hands every result on as a value through its signals. The program runs
// it on a thread of its own, so no station transfer ever holds up the window;
// requestCycle() and stop() may be called from any thread, everything else
// from the engine's thread (through queued calls or signals).
class ReadingEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr int StormCheckMs = 30 * 60 * 1000;
    static constexpr int StormDurationMs = 20 * 60 * 1000;
    // The hour is checked just after each full hour of the clock, and at
    // least this often, so a clock set back or forward is noticed soon.
    static constexpr int LongestHourCheckMs = 60 * 1000;
    static constexpr int FirstHourCheckMs = 500;

    // Without a transport the engine talks to USB. The clock is not owned and
    // must outlive the engine.
    ReadingEngine(std::unique_ptr<StationTransport> transport, const Clock &clock,
                  const SettingsData &settings, QObject *parent = nullptr);
    ~ReadingEngine() override;

    // Tools that drive every cycle themselves turn the reading timer off
    // (before start()); the hourly and storm checks keep their timers.
    void setTimedReadings(bool timed) { m_timedReadings = timed; }

    // The archive every fresh reading goes to: "archive.sqlite" in the
    // working directory unless another path is set before start(); an empty
    // path keeps no archive. It is opened on the engine's thread.
    void setArchivePath(const QString &path);

    // Asks for a cycle from any thread. Requests made while one is waiting
    // to run are one request: a burst never runs the station twice over.
    void requestCycle();
    // From any thread: a running cycle ends at its next transfer and no new
    // one starts. Files are only ever replaced whole, so nothing is left half
    // written.
    void stop();

    // The last reading handed out (an empty one before the first cycle).
    const Reading &latest() const { return m_latest; }
    bool isStormActive() const { return m_stormActive; }
    double rememberedPressure() const { return m_previousPressure; }
    int readingIntervalMs() const;

    // The files the hourly logs go to, in the order they are written.
    static QStringList hourlyLogFiles();
    // The kinds of file problems the engine reports.
    static constexpr const char *ValueFiles = "value files";
    static constexpr const char *HourlyLogs = "hourly logs";
    static constexpr const char *ArchiveFile = "archive";

public slots:
    // Runs the first cycle now and starts the timers.
    void start();
    // New settings take effect at once: the reading interval restarts the
    // timer, the altitude counts from the next cycle on, the place moves the sun.
    void applySettings(const SettingsData &settings);
    void runCycle();
    // Writes the hourly logs when the hour of the clock changed.
    void checkHour();
    void writeHourlyLogs();
    void checkStorm();
    void endStorm();

signals:
    void readingReady(const Reading &reading);
    // A reading to upload (and a moment to refresh the web picture).
    void uploadDue(const Reading &reading);
    // The hour changed and the hourly logs were handled.
    void hourMarked(const QDateTime &when);
    void stormChanged(bool active);
    // Writing one kind of file (the value files, the hourly logs) started to
    // fail, with the reason; and works again.
    void fileProblem(const QString &kind, const QString &message);
    void fileProblemCleared(const QString &kind);
    // The station's history is being read into the archive: 0-99 while a
    // long one lasts, 100 when it is over (or waits for the station).
    void historyProgress(int percent);
    // The archive was damaged: it was renamed aside and a new one started.
    void archiveSetAside(const QString &message);

private slots:
    void runRequestedCycle();
    void runBackfillStep();

private:
    void fillSky(Reading &reading) const;
    void armHourCheck();
    void noteFiles(const QString &kind, const QString &error);
    void archiveReading(const Reading &reading);
    void beginBackfill();
    void noteSetAside();
    void showHistoryProgress(int percent);

    std::unique_ptr<StationTransport> m_transport;
    std::unique_ptr<StationReader> m_station;
    const Clock &m_clock;
    SettingsData m_settings;
    UploadPacer m_pacer;

    Reading m_latest;
    RecordFields m_currentFields;
    bool m_contactLost = false;
    QDateTime m_lastFreshTime;   // the program's time of the last record read whole
    FileProblems m_fileProblems;
    bool m_stormActive = false;
    double m_previousPressure = 0.0;
    int m_stampHour = 0;      // "value.txt" carries the time of the cycle before
    int m_stampMinute = 0;
    QDateTime m_hourMark;

    bool m_timedReadings = true;
    std::atomic_bool m_cycleRequested{false};
    std::atomic_bool m_stopping{false};

    QTimer *m_readingTimer = nullptr;
    QTimer *m_hourTimer = nullptr;
    QTimer *m_stormCheckTimer = nullptr;
    QTimer *m_stormTimer = nullptr;

    std::unique_ptr<ReadingArchive> m_archive;
    std::unique_ptr<HistoryBackfill> m_backfill;
    QTimer *m_backfillTimer = nullptr;   // one step of the backfill, once the events waiting are handled
    bool m_backfillWaiting = false;      // for the station or the archive: resumed by the next fresh reading
    int m_historyPercentShown = 100;
    qint64 m_lastArchivedTime = 0;        // of the last reading archived (UTC, seconds)
    QByteArray m_lastArchivedImage;       // its fixed block and current record
    int m_lastArchivedRecordSize = 16;
    bool m_clockBehindArchive = false;    // the clock is behind the archive's newest record
    // Rain totals from the archive, worked out again at most every few minutes.
    void refreshRain(const QDateTime &now);
    qint64 m_rainWorkedOutMs = 0;
    bool m_rainDue = true;
    double m_rainLastHour = std::numeric_limits<double>::quiet_NaN();
    double m_rainToday = std::numeric_limits<double>::quiet_NaN();
    double m_rainThisMonth = std::numeric_limits<double>::quiet_NaN();
};
