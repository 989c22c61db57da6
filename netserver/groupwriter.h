#pragma once

#include "netserver/databasespec.h"
#include "netserver/uploadrecord.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <future>
#include <functional>
#include <mutex>
#include <thread>

class Metrics;

// The one thread that writes uploads. Requests hand it their records and are
// called back only after the transaction holding their row has committed, so
// an upload answered 200 is on disk. Rows are committed in small groups (a
// few milliseconds' or a few dozen rows' worth) so that one disk sync serves
// many uploads.
class GroupWriter
{
public:
    using Done = std::function<void(UploadOutcome)>;

    struct Options
    {
        qint64 minIntervalSeconds = 30;
        int maxGroup = 64;          // rows in one transaction
        int maxWaitMs = 4;          // how long the first row waits for company
    };

    GroupWriter(DatabaseSpec spec, Options options, Metrics *metrics = nullptr);
    ~GroupWriter();

    // Opens the writer's connection on its thread; false (with the reason)
    // when the database cannot be used.
    bool start(QString *error);
    // Called on the writer thread with the outcome of each record, after its
    // group has committed (or failed).
    void submit(UploadRecord record, Done done);
    // Writes what is queued, then ends the thread.
    void stop();

    // For tests: runs on the writer thread just before each COMMIT.
    std::function<void()> beforeCommit;

private:
    struct Item
    {
        UploadRecord record;
        Done done;
    };
    void loop(std::promise<QString> *started);
    void writeGroup(std::deque<Item> &group, class Storage &storage);

    DatabaseSpec spec;
    Options options;
    Metrics *metrics;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Item> queue;
    bool stopping = false;
    std::thread thread;
};
