#pragma once

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Runs call on a thread of its own and waits up to milliseconds for it. A
// call still blocked then (typically in open() of a FIFO nobody writes to)
// is released by opening the FIFO at fifoPath for reading and writing, so the
// test ends with a failure instead of hanging; returns whether the call
// finished on its own.
inline bool finishesWithin(const std::function<void()> &call, int milliseconds, const QString &fifoPath)
{
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    const bool inTime = done.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
    int release = -1;
    if (!inTime)
        release = ::open(QFile::encodeName(fifoPath).constData(), O_RDWR | O_NONBLOCK);
    if (release >= 0) {
        // A reader that got in waits for data or the end of it.
        done.wait_for(std::chrono::milliseconds(200));
        ::close(release);
    }
    runner.join();
    return inTime;
}

// For calls that must run on the calling thread (widgets): if the thread is
// still inside the guarded stretch after milliseconds, the FIFO at fifoPath
// is opened for reading and writing for a moment, which releases an open()
// blocked on it. fired() tells whether that was needed.
class FifoWatchdog
{
public:
    FifoWatchdog(const QString &fifoPath, int milliseconds)
        : m_path(QFile::encodeName(fifoPath))
    {
        m_thread = std::thread([this, milliseconds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stopped; }))
                return;
            m_fired = true;
            const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK);
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (fd >= 0)
                ::close(fd);
        });
    }

    ~FifoWatchdog() { stop(); }

    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    // Ends the guarded stretch; true when the watchdog had to step in.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    QByteArray m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stopped = false;
    bool m_fired = false;
};
