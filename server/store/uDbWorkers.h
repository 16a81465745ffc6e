#pragma once

// Database reads and password checks away from the event loop: a few threads, each with a
// connection of its own to the server's database. Jobs run in the order posted; whatever a job
// hands back to the event loop it posts there itself.

#include "uServerSettings.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TServerDatabase;

class TDbWorkers {
public:
    // `db` is the job's thread's own connection; it is not usable when the database could not be
    // opened on that thread (`ok` false).
    using TJob = std::function<void(TServerDatabase& db, bool ok)>;

    TDbWorkers(const TServerSettings& settings, int threads);
    // Runs what is still queued, then ends the threads.
    ~TDbWorkers();
    TDbWorkers(const TDbWorkers&) = delete;
    TDbWorkers& operator=(const TDbWorkers&) = delete;

    int Size() const { return static_cast<int>(FThreads.size()); }
    void Post(TJob job);

    // Threads for a machine: enough to check a storm of logins, few enough to leave the event
    // loop its core.
    static int DefaultThreads();

private:
    void Run();

    const TServerSettings FSettings;
    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<TJob> FJobs;
    bool FStop = false;
    std::vector<std::thread> FThreads;
};
