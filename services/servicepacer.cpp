/*
 * Pacing and back-off arithmetic for one network, on plain millisecond times that the caller
 * supplies.
 */
#include "services/servicepacer.h"

bool ServicePacer::isDue(qint64 readingMs, qint64 nowMs) const
{
    // A zero retry time means no back-off is running. With one running, nothing is due before it
    // ends, whatever the interval.
    if (m_retryAt != 0 && nowMs < m_retryAt)
        return false;
    // The interval is measured between reading times, not clock times. With a 60000 ms interval
    // and the last reading at 100000, a reading at 150000 is not due but one at 160000 is.
    return !m_anySent || readingMs - m_lastReading >= m_interval;
}

void ServicePacer::sent(qint64 readingMs)
{
    m_anySent = true;
    m_lastReading = readingMs;
}

void ServicePacer::succeeded()
{
    m_backoff = 0;
    m_retryAt = 0;
}

qint64 ServicePacer::failed(qint64 nowMs)
{
    // The back-off runs 60 s, 120 s, 240 s, 480 s, 960 s, then stays capped at 1800 s from the
    // sixth failure in a row.
    m_backoff = m_backoff == 0 ? FirstBackoffMs : qMin(2 * m_backoff, LongestBackoffMs);
    m_retryAt = nowMs + m_backoff;
    return m_retryAt;
}

void ServicePacer::reset()
{
    m_anySent = false;
    m_lastReading = 0;
    m_retryAt = 0;
    m_backoff = 0;
}

qint64 ServicePacer::nextSlot(qint64 nowMs, int offsetMinute)
{
    constexpr qint64 fiveMinutes = 5 * 60 * 1000;
    const qint64 offset = qint64(offsetMinute) * 60 * 1000;
    // Slots are offset past each five-minute mark of UTC (and so of every
    // whole-hour time zone).
    qint64 slot = (nowMs - offset) / fiveMinutes * fiveMinutes + offset;
    if (slot < nowMs)
        slot += fiveMinutes;
    return slot;
}
