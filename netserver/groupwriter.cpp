/*
 * Runs one thread that owns its Storage connection and drains a mutex-guarded queue of upload
 * records. submit() queues a record with its callback and wakes the thread. The thread takes up to
 * maxGroup records and writes them in one transaction, retrying each alone if that fails, then
 * calls each callback with its outcome.
 */
#include "netserver/groupwriter.h"

#include "netserver/metrics.h"
#include "netserver/netlog.h"
#include "netserver/storage.h"

#include <chrono>

GroupWriter::GroupWriter(DatabaseSpec spec, Options options, Metrics *metrics)
    : spec(std::move(spec)), options(options), metrics(metrics)
{
}

GroupWriter::~GroupWriter()
{
    stop();
}

bool GroupWriter::start(QString *error)
{
    // Blocks until the thread has tried to open the database; loop never touches the promise after
    // setting it.
    std::promise<QString> started;
    std::future<QString> result = started.get_future();
    thread = std::thread([this, &started] { loop(&started); });
    const QString problem = result.get();
    if (!problem.isEmpty()) {
        thread.join();
        if (error)
            *error = problem;
        return false;
    }
    return true;
}

void GroupWriter::submit(UploadRecord record, Done done)
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!stopping) {
            queue.push_back({std::move(record), std::move(done)});
            wake.notify_one();
            return;
        }
    }
    // After stop() nothing is queued: the callback runs at once, outside the lock, on the caller's
    // thread.
    done(UploadOutcome::DatabaseError);
}

void GroupWriter::stop()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        wake.notify_one();
    }
    if (thread.joinable())
        thread.join();
}

void GroupWriter::loop(std::promise<QString> *started)
{
    QString error;
    std::unique_ptr<Storage> storage = Storage::open(spec, &error);
    started->set_value(storage ? QString() : error);
    if (!storage)
        return;

    std::deque<Item> group;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock);
            wake.wait(hold, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;   // stopping, and everything written
            // Gather company for the first row: a few milliseconds or a full
            // group, whichever comes first.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.maxWaitMs);
            // With the defaults, the wait ends at 64 queued records or after 4 ms, whichever comes
            // first; stopping ends it at once.
            wake.wait_until(hold, deadline, [this] { return stopping || int(queue.size()) >= options.maxGroup; });
            while (!queue.empty() && int(group.size()) < options.maxGroup) {
                group.push_back(std::move(queue.front()));
                queue.pop_front();
            }
        }
        // The write runs with the lock released, so submit() is not held up by the transaction.
        writeGroup(group, *storage);
        group.clear();
    }
}

void GroupWriter::writeGroup(std::deque<Item> &group, Storage &storage)
{
    // Outcomes default to DatabaseError, and records never reached keep that outcome.
    std::vector<UploadOutcome> outcomes(group.size(), UploadOutcome::DatabaseError);
    bool committed = storage.begin();
    // The first DatabaseError ends the batch, leaving later records unwritten until the retries
    // below.
    for (size_t i = 0; committed && i < group.size(); ++i) {
        outcomes[i] = storage.ingest(group[i].record, options.minIntervalSeconds);
        if (outcomes[i] == UploadOutcome::DatabaseError)
            committed = false;
    }
    if (committed && beforeCommit)
        beforeCommit();
    // A failed begin, a DatabaseError from ingest or a failed commit each lead to the
    // single-record retries below.
    committed = committed && storage.commit();
    if (!committed) {
        storage.rollback();
        if (metrics)
            metrics->countDatabaseError();
        netLog(QStringLiteral("database error: %1").arg(storage.lastError()));
        // One bad row must not cost the others theirs: each goes again alone.
        for (size_t i = 0; i < group.size(); ++i) {
            outcomes[i] = UploadOutcome::DatabaseError;
            if (!storage.begin())
                continue;
            const UploadOutcome alone = storage.ingest(group[i].record, options.minIntervalSeconds);
            if (alone != UploadOutcome::DatabaseError && storage.commit()) {
                outcomes[i] = alone;
            } else {
                storage.rollback();
                if (metrics)
                    metrics->countDatabaseError();
            }
        }
    }
    // Callbacks run on this thread in submission order, once all writes are done.
    for (size_t i = 0; i < group.size(); ++i)
        group[i].done(outcomes[i]);
}
