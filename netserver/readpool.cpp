/*
 * Runs a fixed set of worker threads that take jobs from one shared queue, each keeping its own
 * Storage connection, opened on first use. post appends under the lock and wakes one worker. stop
 * sets the flag, wakes all workers and joins them.
 */
#include "netserver/readpool.h"

#include "netserver/netlog.h"
#include "netserver/storage.h"

ReadPool::ReadPool(DatabaseSpec spec, int count) : spec(std::move(spec))
{
    for (int i = 0; i < count; ++i)
        threads.emplace_back([this] { loop(); });
}

ReadPool::~ReadPool()
{
    stop();
}

void ReadPool::post(Job job)
{
    const std::lock_guard<std::mutex> hold(lock);
    jobs.push_back(std::move(job));
    wake.notify_one();
}

void ReadPool::stop()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        wake.notify_all();
    }
    for (std::thread &thread : threads) {
        if (thread.joinable())
            thread.join();
    }
}

void ReadPool::loop()
{
    std::unique_ptr<Storage> storage;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(lock);
            wake.wait(hold, [this] { return stopping || !jobs.empty(); });
            // Reached only when stopping and the queue is empty, so jobs already posted still run
            // before the threads exit.
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Connect on first use, and again after the database went away.
        if (storage && !storage->ping())
            storage.reset();
        if (!storage) {
            QString error;
            storage = Storage::open(spec, &error);
            if (!storage)
                netLog(QStringLiteral("database error: %1").arg(error));
        }
        // The job is called with null when connecting failed, so that it can still answer.
        job(storage.get());
    }
}
