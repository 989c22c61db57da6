#pragma once

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <functional>
#include <future>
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
