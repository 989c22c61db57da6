#pragma once

#include "common/clock.h"

#include <QMutex>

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
        QMutexLocker lock(&m_mutex);
        return m_now;
    }
    void set(const QDateTime &when)
    {
        QMutexLocker lock(&m_mutex);
        m_now = when;
    }
    void advanceSecs(qint64 seconds)
    {
        QMutexLocker lock(&m_mutex);
        m_now = m_now.addSecs(seconds);
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
};
