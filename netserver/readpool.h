#pragma once

#include "netserver/databasespec.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class Storage;

// A few threads with a database connection each, for the requests that only
// read (the API, the health check), so a slow query never holds up the
// network thread or the writer. A job gets a null Storage when its thread
// could not connect.
class ReadPool
{
public:
    using Job = std::function<void(Storage *)>;

    ReadPool(DatabaseSpec spec, int threads);
    ~ReadPool();
    void post(Job job);
    void stop();

private:
    void loop();

    DatabaseSpec spec;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::vector<std::thread> threads;
};
