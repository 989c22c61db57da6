/*
 * Drives an UploadBacklog from the server's answers and feeds the readings it missed back from the
 * archive, one at a time. setStation has to come first: on its first call it loads the saved
 * account for the tag from markPath. Each change to the account is written to the file and
 * reported through accountSaved. A single-shot timer runs step(), which asks the backlog for a
 * window, looks up the oldest matching archive record and emits resendDue. m_inFlight holds that
 * record's time until resendAnswered arrives for the same time, so at most one reading is out.
 */
#include "server/uploadresender.h"

#include "archive/readingarchive.h"
#include "common/safefile.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcServer)

namespace {

// The values every upload carries; a record without one of them is no upload.
const QVector<Quantity> uploadedQuantities = {Quantity::OutdoorTemperature, Quantity::RelativePressure,
                                              Quantity::OutdoorHumidity, Quantity::WindSpeed,
                                              Quantity::WindDirection};

} // namespace

UploadResender::UploadResender(const QString &archivePath, const QString &markPath, QObject *parent)
    : QObject(parent), m_archivePath(archivePath), m_markPath(markPath), m_timer(new QTimer(this))
{
    // Registration lets ResendReading travel through queued connections between threads.
    qRegisterMetaType<ResendReading>();
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &UploadResender::step);
}

UploadResender::~UploadResender() = default;

void UploadResender::setStation(const QString &tag, qint64 spacingSeconds)
{
    // The spacing is never below 60 s (30 becomes 60). It is set before the tag check, so a call
    // for the same tag still updates it.
    m_spacing = std::max<qint64>(60, spacingSeconds);
    if (m_loaded && tag == m_backlog.tag())
        return;
    if (!m_loaded) {
        m_loaded = true;
        // The account file is read only once, at most 4096 bytes; fromText gives an empty state
        // when the file belongs to another tag.
        const SafeFile::ReadResult file = SafeFile::read(m_markPath, 4096);
        if (file.ok()) {
            m_backlog = UploadBacklog::fromText(file.data, tag);
        } else {
            if (file.status != SafeFile::ReadStatus::Missing)
                qCDebug(lcServer).noquote() << file.error;
            m_backlog = UploadBacklog(tag);
        }
        // A hole that was still open when the account was saved is resumed after a restart.
        if (m_backlog.resending())
            scheduleStep(resendIntervalMs);
        return;
    }
    // Another station or server: what the last one got says nothing here.
    m_backlog = UploadBacklog(tag);
    // Clearing this makes resendAnswered ignore a late answer about the previous station's
    // reading.
    m_inFlight.reset();
    m_timer->stop();
    save();
}

void UploadResender::liveAnswered(qint64 time, int httpStatus)
{
    const bool wasResending = m_backlog.resending();
    // The copy is compared afterwards, so the file is written only when the state changed.
    const UploadBacklog before = m_backlog;
    m_backlog.liveAnswered(time, UploadBacklog::answerOf(httpStatus), m_spacing);
    if (!(m_backlog == before))
        save();
    // The server answers again: the first reading it missed goes up after
    // a pause, so it does not come too soon after this one.
    if (m_backlog.resending() && !wasResending && !m_inFlight)
        scheduleStep(resendIntervalMs);
    // When no hole is being filled, any pending step is cancelled.
    if (!m_backlog.resending())
        m_timer->stop();
}

void UploadResender::resendAnswered(qint64 time, int httpStatus)
{
    // Answers for any other time, or with nothing in flight, are dropped.
    if (!m_inFlight || *m_inFlight != time)
        return;
    m_inFlight.reset();
    const UploadBacklog::Answer answer = UploadBacklog::answerOf(httpStatus);
    m_backlog.resendAnswered(time, answer);
    save();
    if (m_backlog.resending())
        scheduleStep(answer == UploadBacklog::Answer::TooSoon ? tooSoonDelayMs : resendIntervalMs);
}

void UploadResender::scheduleStep(int delayMs)
{
    m_timer->start(std::max(0, delayMs));
}

void UploadResender::step()
{
    // A timer that fires while a reading is still out does nothing.
    if (m_inFlight)
        return;
    const std::optional<UploadBacklog::Window> window = m_backlog.window(m_spacing);
    if (!window)
        return;
    if (!QFileInfo::exists(m_archivePath)) {
        // No archive (none is kept): nothing can be sent again.
        m_backlog.windowEmpty();
        save();
        return;
    }
    if (!m_archive)
        m_archive = std::make_unique<ReadingArchive>(m_archivePath, ReadingArchive::Mode::ReadOnly);
    QString error;
    const std::optional<ArchivedRecord> record =
        window->from <= window->until
            ? m_archive->oldestRecordWith(uploadedQuantities, window->from, window->until, &error)
            : std::nullopt;
    if (!error.isEmpty()) {
        // Tried again at the next step; the account stays as it is.
        qCDebug(lcServer).noquote() << "readings to send again not read:" << error;
        // The archive is dropped so that the next step opens it afresh.
        m_archive.reset();
        scheduleStep(resendIntervalMs);
        return;
    }
    if (!record) {
        m_backlog.windowEmpty();
        save();
        return;
    }
    ResendReading reading;
    reading.time = record->time;
    // The record was looked up with uploadedQuantities, and each of those values is read as
    // present.
    reading.temperature = *record->value(Quantity::OutdoorTemperature);
    reading.pressure = *record->value(Quantity::RelativePressure);
    reading.humidity = *record->value(Quantity::OutdoorHumidity);
    reading.wind = *record->value(Quantity::WindSpeed);
    reading.direction = *record->value(Quantity::WindDirection);
    // The time is recorded before the signal goes out, so any answer that comes back finds it set.
    m_inFlight = record->time;
    emit resendDue(reading);
}

void UploadResender::save()
{
    const QByteArray text = m_backlog.toText();
    QString error;
    if (!SafeFile::write(m_markPath, text, &error))
        qCDebug(lcServer).noquote() << error;
    // The signal is emitted even when the write failed.
    emit accountSaved(text);
}
