#pragma once

#include "common/clock.h"

#include <mutex>

// A clock that stands still until a test moves it; safe across threads.
// Its zone is the computer's unless a test gives it one; now() is then
// told in that zone.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2026, 6, 21), QTime(12, 0)))
        : m_now(start)
    {
    }

    QDateTime now() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_zone.isValid() ? m_now.toTimeZone(m_zone) : m_now;
    }
    QTimeZone timeZone() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_zone.isValid() ? m_zone : Clock::timeZone();
    }
    void set(const QDateTime &when)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now = when;
    }
    void advanceSecs(qint64 seconds)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now = m_now.addSecs(seconds);
    }
    void setTimeZone(const QTimeZone &zone)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_zone = zone;
    }

private:
    mutable std::mutex m_mutex;   // a standard mutex, so ThreadSanitizer sees it
    QDateTime m_now;
    QTimeZone m_zone;
};
