#include "engine/readingengine.h"

#include "archive/historybackfill.h"
#include "archive/readingarchive.h"
#include "history/raintotals.h"
#include "history/zonecalendar.h"
#include "common/clock.h"
#include "logs/loglines.h"
#include "sky/stormcheck.h"
#include "station/libusbtransport.h"
#include "station/stationreader.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcEngine, "orvanta.engine", QtWarningMsg)

namespace {

struct HourlyLog
{
    const char *file;
    double CurrentReadings::*wide;
    float CurrentReadings::*narrow;
    LogValueKind kind;
    RecordField field;   // a line only while the station measures it
};

// The relative pressure is worked out from the altitude, so its tenths are cut;
// the others were decoded in tenths and log exactly that tenth.
const HourlyLog hourlyLogs[] = {
    {LogFile::pressure, &CurrentReadings::relativePressure, nullptr, LogValueKind::Computed, RecordField::Pressure},
    {LogFile::outdoorTemperature, nullptr, &CurrentReadings::outdoorTemperature, LogValueKind::Reading,
     RecordField::OutdoorTemperature},
    {LogFile::indoorTemperature, nullptr, &CurrentReadings::indoorTemperature, LogValueKind::Reading,
     RecordField::IndoorTemperature},
    {LogFile::windSpeed, nullptr, &CurrentReadings::windSpeed, LogValueKind::Reading, RecordField::WindSpeed},
    {LogFile::windGust, nullptr, &CurrentReadings::windGust, LogValueKind::Reading, RecordField::WindGust},
};

} // namespace

ReadingEngine::ReadingEngine(std::unique_ptr<StationTransport> transport, const Clock &clock,
                             const SettingsData &settings, QObject *parent)
    : QObject(parent)
    , m_transport(std::move(transport))
    , m_clock(clock)
    , m_settings(settings)
    , m_pacer(settings.readingTime)
{
    qRegisterMetaType<Reading>();
    qRegisterMetaType<SettingsData>();
    qRegisterMetaType<RecordFields>();
    if (!m_transport)
        m_transport = std::make_unique<LibusbTransport>();
    m_station = std::make_unique<StationReader>(m_transport.get());
    m_station->setStopFlag(&m_stopping);
    m_station->setStationType(settings.stationType);
    m_station->setSolarCoefficient(settings.solarCoefficient);

    const QTime start = m_clock.now().time();
    m_stampHour = start.hour();
    m_stampMinute = start.minute();
    m_latest.time = m_clock.now();
    fillSky(m_latest);

    m_readingTimer = new QTimer(this);
    m_readingTimer->setObjectName(QStringLiteral("readingTimer"));
    connect(m_readingTimer, &QTimer::timeout, this, &ReadingEngine::runCycle);
    m_hourTimer = new QTimer(this);
    m_hourTimer->setSingleShot(true);
    m_hourTimer->setTimerType(Qt::PreciseTimer);
    connect(m_hourTimer, &QTimer::timeout, this, [this] {
        checkHour();
        armHourCheck();
    });
    m_stormCheckTimer = new QTimer(this);
    connect(m_stormCheckTimer, &QTimer::timeout, this, &ReadingEngine::checkStorm);
    m_stormTimer = new QTimer(this);
    m_stormTimer->setObjectName(QStringLiteral("stormTimer"));
    m_stormTimer->setSingleShot(true);
    connect(m_stormTimer, &QTimer::timeout, this, &ReadingEngine::endStorm);

    m_archive = std::make_unique<ReadingArchive>(ReadingArchive::defaultPath(), ReadingArchive::Mode::Keep, &m_clock);
    m_archive->setSolarCoefficient(settings.solarCoefficient);
    m_backfill = std::make_unique<HistoryBackfill>(m_transport.get(), &m_stopping);
    m_backfillTimer = new QTimer(this);
    m_backfillTimer->setObjectName(QStringLiteral("backfillTimer"));
    m_backfillTimer->setSingleShot(true);
    m_backfillTimer->setInterval(0);
    connect(m_backfillTimer, &QTimer::timeout, this, &ReadingEngine::runBackfillStep);
}

ReadingEngine::~ReadingEngine() = default;

void ReadingEngine::setArchivePath(const QString &path)
{
    m_backfill->abandon();
    m_archive.reset();
    if (!path.isEmpty()) {
        m_archive = std::make_unique<ReadingArchive>(path, ReadingArchive::Mode::Keep, &m_clock);
        m_archive->setSolarCoefficient(m_settings.solarCoefficient);
    }
}

QStringList ReadingEngine::hourlyLogFiles()
{
    QStringList files;
    for (const HourlyLog &log : hourlyLogs)
        files << QString::fromLatin1(log.file);
    return files;
}

int ReadingEngine::readingIntervalMs() const
{
    return m_pacer.readingMinutes() * 60000;
}

void ReadingEngine::requestCycle()
{
    if (!m_cycleRequested.exchange(true))
        QMetaObject::invokeMethod(this, "runRequestedCycle", Qt::QueuedConnection);
}

void ReadingEngine::runRequestedCycle()
{
    m_cycleRequested = false;
    runCycle();
}

void ReadingEngine::stop()
{
    m_stopping = true;
}

void ReadingEngine::start()
{
    runCycle();
    m_stormCheckTimer->start(StormCheckMs);
    // The first check comes a moment after the start, as the clock's first tick.
    m_hourTimer->start(FirstHourCheckMs);
}

void ReadingEngine::applySettings(const SettingsData &settings)
{
    const int before = m_pacer.readingMinutes();
    m_settings = settings;
    m_pacer.setReadingMinutes(settings.readingTime);
    m_station->setStationType(settings.stationType);
    m_station->setSolarCoefficient(settings.solarCoefficient);
    if (m_archive)
        m_archive->setSolarCoefficient(settings.solarCoefficient);
    if (m_readingTimer->isActive() && m_pacer.readingMinutes() != before)
        m_readingTimer->start(readingIntervalMs());
}

void ReadingEngine::runCycle()
{
    if (m_stopping) {
        m_readingTimer->stop();
        return;
    }
    if (m_timedReadings)
        m_readingTimer->start(readingIntervalMs());

    CurrentReadings values = m_latest.values;
    Reading reading;
    m_station->readCycle(double(m_settings.altitude), m_stampHour, m_stampMinute, values);
    reading.stationStatus = m_station->lastStatus();
    reading.stationError = m_station->lastOpenError();
    // A station that cannot be opened (no permission, above all) is as good
    // as none; one that was opened but gave no whole record is there, but
    // has nothing new to show.
    reading.stationConnected = reading.stationStatus != StationStatus::Absent && reading.stationError == 0;
    reading.fresh = reading.stationStatus == StationStatus::Read;
    if (reading.fresh) {
        m_currentFields = m_station->lastRecordFields();
        m_contactLost = m_station->lastContactLost();
    }
    reading.values = values;
    reading.recordSize = m_station->stationType().recordBytes;
    reading.stationTypeReason = m_station->stationType().reason;
    reading.currentFields = m_currentFields;
    reading.outdoorContactLost = m_contactLost;
    if (reading.fresh)
        noteFiles(QString::fromLatin1(ValueFiles), m_station->lastFileError());

    // The storm check needs a starting pressure; the first good reading gives it.
    if (reading.fresh && !isPlausiblePressure(m_previousPressure) && isPlausiblePressure(values.relativePressure))
        m_previousPressure = values.relativePressure;

    reading.time = m_clock.now();
    if (reading.fresh)
        m_lastFreshTime = reading.time;
    m_stampHour = reading.time.time().hour();
    m_stampMinute = reading.time.time().minute();
    reading.stormActive = m_stormActive;
    reading.stormReferencePressure = m_previousPressure;
    fillSky(reading);

    // Only a record read whole in this cycle is archived: a cycle without one
    // adds nothing, never the values kept from before.
    if (reading.fresh) {
        archiveReading(reading);
        refreshRain(reading.time);
    }
    reading.rainLastHour = m_rainLastHour;
    reading.rainToday = m_rainToday;
    reading.rainThisMonth = m_rainThisMonth;
    m_latest = reading;

    emit readingReady(reading);
    if (m_pacer.countReading())
        emit uploadDue(reading);
}

void ReadingEngine::refreshRain(const QDateTime &now)
{
    // A month of readings a minute apart is some 45 000 rows: read every few
    // minutes, not at every cycle; a total a few minutes old is still today's.
    constexpr qint64 RefreshMs = 10 * 60 * 1000;
    constexpr qint64 SlackMs = 45 * 60 * 1000;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    if (m_clockBehindArchive) {
        // Today and this month of a clock set back are days already past:
        // not known until the clock is right again.
        m_rainLastHour = m_rainToday = m_rainThisMonth = std::numeric_limits<double>::quiet_NaN();
        m_rainDue = true;
        return;
    }
    if (!m_archive || (!m_rainDue && nowMs >= m_rainWorkedOutMs && nowMs - m_rainWorkedOutMs < RefreshMs))
        return;
    const QTimeZone zone = m_clock.timeZone();
    const TimeRange range = rainTotalsSourceRange(nowMs, zone, SlackMs);
    QVector<RainCount> counts;
    QString error;
    const bool read = m_archive->forEachRainCount(range.fromMs, range.toMs + 1,
                                                  [&counts](qint64 t, quint16 c, quint8 s, bool breakBefore) {
        counts.append(RainCount{t, c, s, breakBefore});
    }, &error);
    if (!read) {
        qCDebug(lcEngine).noquote() << "rain totals not read:" << error;
        return;
    }
    const RainTotals totals = rainTotals(counts, nowMs, zone, SlackMs);
    const auto mm = [](const RainTotal &t) {
        return t.known ? t.millimetres() : std::numeric_limits<double>::quiet_NaN();
    };
    m_rainLastHour = mm(totals.lastHour);
    m_rainToday = mm(totals.today);
    m_rainThisMonth = mm(totals.thisMonth);
    m_rainWorkedOutMs = nowMs;
    m_rainDue = false;
}

void ReadingEngine::archiveReading(const Reading &reading)
{
    if (!m_archive)
        return;
    const StationMemory &memory = m_station->memory();
    const quint8 *image = memory.memoryImage;
    const int size = memory.recordSize;
    const quint8 *current = image + StationReader::recordOffset(size);
    ReadingArchive::LiveRecord live;
    live.time = reading.time.toSecsSinceEpoch();
    live.pointer = quint16(image[31] << 8 | image[30]);
    live.current = QByteArray(reinterpret_cast<const char *>(current), size);
    // The window's lower half is the record stored before the current one,
    // when it lies in the ring (a 20-byte record leaves no whole one there:
    // the history walk brings its final bytes instead).
    if (size == StationReader::RecordSize && memory.recordAddress + StationReader::RecordSize == live.pointer
        && StationHistory::isRecordAddress(memory.recordAddress))
        live.previous = QByteArray(reinterpret_cast<const char *>(current - StationReader::RecordSize),
                                   StationReader::RecordSize);
    live.stationAltitude = double(m_settings.altitude);
    QString error;
    const bool stored = m_archive->storeLive(live, &error);
    m_clockBehindArchive = !stored && m_archive->clockBehind();
    noteSetAside();
    noteFiles(QString::fromLatin1(ArchiveFile), stored ? QString() : error);
    if (!stored)
        return;

    // What a backfill counts back from: this record, read at this time.
    m_lastArchivedTime = live.time;
    m_lastArchivedImage = QByteArray(reinterpret_cast<const char *>(image), StationReader::recordOffset(size) + size);
    m_lastArchivedRecordSize = size;
    if (m_backfill->isActive()) {
        if (m_backfillWaiting) {
            m_backfillWaiting = false;
            m_backfillTimer->start();
        }
        return;
    }
    beginBackfill();
}

void ReadingEngine::beginBackfill()
{
    // From the record the last archived reading read, at the time it was read.
    QString error;
    const ReadingArchive::BackfillTarget target = m_archive->backfillTarget(&error);
    if (!target.pending() || m_lastArchivedImage.isEmpty())
        return;
    const auto *image = reinterpret_cast<const quint8 *>(m_lastArchivedImage.constData());
    m_backfill->begin(image, image + StationReader::recordOffset(m_lastArchivedRecordSize), m_lastArchivedTime,
                      target, m_lastArchivedRecordSize);
    m_backfillWaiting = false;
    m_backfillTimer->start();
}

void ReadingEngine::runBackfillStep()
{
    if (m_stopping || !m_archive || !m_backfill->isActive())
        return;
    QString error;
    const int storedBefore = m_backfill->stored();
    const HistoryBackfill::Step step = m_backfill->step(*m_archive, double(m_settings.altitude), &error);
    noteSetAside();
    // Records stored as the walk goes count in the rain from the next reading on.
    if (m_backfill->stored() != storedBefore)
        m_rainDue = true;
    switch (step) {
    case HistoryBackfill::Step::More:
        if (m_backfill->isLong())
            showHistoryProgress(m_backfill->percent());
        m_backfillTimer->start();
        return;
    case HistoryBackfill::Step::Done:
        noteFiles(QString::fromLatin1(ArchiveFile), QString());
        // The rain of the records just stored counts from the next reading on.
        m_rainDue = true;
        // Records found missing meanwhile are looked for at once.
        showHistoryProgress(100);
        beginBackfill();
        return;
    case HistoryBackfill::Step::StoreFailed:
        noteFiles(QString::fromLatin1(ArchiveFile), error);
        m_backfillWaiting = true;
        break;
    case HistoryBackfill::Step::StationLost:
        qCDebug(lcEngine).noquote() << error;
        m_backfillWaiting = true;
        break;
    case HistoryBackfill::Step::Abandoned:
        // Begun anew from the next fresh reading.
        break;
    }
    showHistoryProgress(100);
}

void ReadingEngine::showHistoryProgress(int percent)
{
    if (percent == m_historyPercentShown)
        return;
    m_historyPercentShown = percent;
    emit historyProgress(percent);
}

void ReadingEngine::noteSetAside()
{
    const QString message = m_archive ? m_archive->takeSetAsideMessage() : QString();
    if (!message.isEmpty())
        emit archiveSetAside(message);
}

void ReadingEngine::fillSky(Reading &reading) const
{
    // The sun's times are told on the computer's clock: the offset it has at
    // this moment, summer time and half hours included.
    const QTimeZone zone = m_clock.timeZone();
    reading.sun = sunFor(m_settings.latitude(), m_settings.longitude(), ZoneCalendar::offsetHours(reading.time, zone),
                         reading.time.toTimeZone(zone));
    WeatherInputs &in = reading.weather;
    // The picture is chosen from the values: without a reading this cycle
    // they are old (or were never read), so it says there is no connection.
    in.stationConnected = reading.fresh;
    in.relativePressure = reading.values.relativePressure;
    in.outdoorHumidity = reading.values.outdoorHumidity;
    in.outdoorTemperature = reading.values.outdoorTemperature;
    in.stormActive = reading.stormActive;
    in.now = reading.time.time();
    in.sunrise = sunriseQTime(reading.sun);
    in.sunset = sunsetQTime(reading.sun);
    in.sunAltitude = reading.sun.altitude;
}

void ReadingEngine::armHourCheck()
{
    // Waking once an hour instead of twice a second: a program that runs for
    // months should cost nothing while it waits.
    const QDateTime now = m_clock.now();
    const QTime t = now.time();
    const qint64 toNextHour = qint64(3600 - t.minute() * 60 - t.second()) * 1000 - t.msec() + 20;
    m_hourTimer->start(int(qBound(qint64(20), toNextHour, qint64(LongestHourCheckMs))));
}

void ReadingEngine::checkHour()
{
    const QDateTime when = m_clock.now();
    // An unset mark has no hour, so the first check always writes the logs.
    if (m_hourMark.isValid() && when.time().hour() == m_hourMark.time().hour())
        return;
    m_hourMark = when;
    writeHourlyLogs();
    emit hourMarked(when);
}

void ReadingEngine::writeHourlyLogs()
{
    // Only values the station gave: no station yet, or none any more, writes nothing.
    if (!m_latest.everDecoded() || !m_latest.stationConnected) {
        qCDebug(lcEngine) << "no reading to log";
        return;
    }
    const QDateTime when = m_clock.now();
    // An hour in which no record came through (the station unreadable all
    // along) gets no line: the last values are not a reading of this hour.
    if (!m_lastFreshTime.isValid() || m_lastFreshTime.secsTo(when) > 3600) {
        qCDebug(lcEngine) << "no reading in the last hour to log";
        return;
    }
    QStringList errors;
    for (const HourlyLog &log : hourlyLogs) {
        // A lost sensor's kept value is no reading of this hour.
        if (!m_latest.isCurrent(log.field))
            continue;
        const double value = log.wide ? m_latest.values.*log.wide : double(m_latest.values.*log.narrow);
        QString error;
        if (!appendLogLine(QString::fromLatin1(log.file), logLine(when, value, log.kind), &error))
            errors << error;
    }
    noteFiles(QString::fromLatin1(HourlyLogs), errors.join(QStringLiteral("; ")));
}

void ReadingEngine::noteFiles(const QString &kind, const QString &error)
{
    if (error.isEmpty()) {
        if (m_fileProblems.succeed(kind))
            emit fileProblemCleared(kind);
        return;
    }
    if (m_fileProblems.fail(kind, error)) {
        qCWarning(lcEngine).noquote() << error;
        emit fileProblem(kind, error);
    }
}

void ReadingEngine::checkStorm()
{
    if (stormCheck(m_previousPressure, m_latest.values.relativePressure)) {
        m_stormActive = true;
        m_stormTimer->start(StormDurationMs);
        emit stormChanged(true);
    }
}

void ReadingEngine::endStorm()
{
    m_stormTimer->stop();
    if (!m_stormActive)
        return;
    m_stormActive = false;
    emit stormChanged(false);
}
