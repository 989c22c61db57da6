#pragma once

#include "common/clock.h"

#include <mutex>

// A clock that stands still until a test moves it; safe across threads.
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
        return m_now;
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

private:
    mutable std::mutex m_mutex;   // a standard mutex, so ThreadSanitizer sees it
    QDateTime m_now;
};
