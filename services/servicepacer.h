#pragma once

#include <QtGlobal>

// When one network is sent the next reading: no sooner than its shortest
// interval after the last one sent, and after a failure not before its
// back-off is over, which doubles with every failure in a row (from one
// minute up to thirty) and starts again after a success. Plain arithmetic on
// times in milliseconds; the caller asks the clock.
class ServicePacer
{
public:
    static constexpr qint64 FirstBackoffMs = 60 * 1000;
    static constexpr qint64 LongestBackoffMs = 30 * 60 * 1000;

    explicit ServicePacer(qint64 shortestIntervalMs = 0) : m_interval(shortestIntervalMs) {}

    void setShortestInterval(qint64 ms) { m_interval = ms; }
    qint64 shortestInterval() const { return m_interval; }

    // A reading of readingMs may go at nowMs.
    bool isDue(qint64 readingMs, qint64 nowMs) const;
    // A reading of readingMs went out.
    void sent(qint64 readingMs);
    void succeeded();
    // The try at nowMs failed: the next may come at the returned time.
    qint64 failed(qint64 nowMs);
    qint64 retryAt() const { return m_retryAt; }
    qint64 backoff() const { return m_backoff; }
    // Forgets everything (a new account, say).
    void reset();

    // CWOP: the next moment at or after nowMs whose minute is offsetMinute
    // past a five-minute mark (00:02, 00:07, ...), so the readings of many
    // stations do not all arrive on the marks. Times are UTC milliseconds.
    static qint64 nextSlot(qint64 nowMs, int offsetMinute = 2);

private:
    qint64 m_interval = 0;
    bool m_anySent = false;
    qint64 m_lastReading = 0;
    qint64 m_retryAt = 0;
    qint64 m_backoff = 0;
};
