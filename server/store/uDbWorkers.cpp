/*
 * Runs posted jobs on a fixed set of threads that share one locked queue, each thread passing its
 * own database connection to the jobs it takes.
 */
#include "store/uDbWorkers.h"

#include "shell/KestLogUnit.h"
#include "store/uServerDatabase.h"

#include <QThread>

TDbWorkers::TDbWorkers(const TServerSettings& settings, int threads)
    : FSettings(settings) {
    for (int i = 0; i < qMax(1, threads); ++i)
        FThreads.emplace_back([this] { Run(); });
}

TDbWorkers::~TDbWorkers() {
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStop = true;
    }
    FWake.notify_all();
    for (std::thread& t : FThreads)
        t.join();
}

int TDbWorkers::DefaultThreads() {
    // Half the cores, held between 2 and 8: 2 cores give 2, 12 give 6 and 32 give 8.
    return qBound(2, QThread::idealThreadCount() / 2, 8);
}

void TDbWorkers::Post(TJob job) {
    {
        std::lock_guard<std::mutex> guard(FLock);
        FJobs.push_back(std::move(job));
    }
    FWake.notify_one();
}

void TDbWorkers::Run() {
    TServerDatabase db;
    QString error;
    const bool ok = db.Open(FSettings, &error);
    if (!ok)
        WriteLog(QStringLiteral("TDbWorkers"), error);
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> guard(FLock);
            FWake.wait(guard, [this] { return FStop || !FJobs.empty(); });
            // The wait ends with an empty queue only once FStop is set, so the remaining jobs run
            // before the thread leaves.
            if (FJobs.empty())
                return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        job(db, ok);
    }
}
