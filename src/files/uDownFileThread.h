#pragma once

// Downloads shared files over HTTP, one after another, from a task list, on a thread of its own.
// Each file is fetched into memory and then written to its local path, replacing the file there;
// a fetch that fails writes nothing and the worker goes on with the next task. The receiver gets
// 2025 with each new percent and 2027 with the local path of a download that failed. The owner
// starts the worker and deletes it; deleting stops the loop (a transfer under way is cut off).

#include "files/uCurlClient.h"
#include "files/uTransferProgress.h"
#include "files/uWorkerNotice.h"

#include <QMutex>
#include <deque>
#include <memory>

struct TDownTaskItem {
    QString URL;
    QString SaveName; // full local path
};

class TDownFileThread : public TWorkerThread {
    Q_OBJECT
public:
    static constexpr int IdlePauseMs = 100;

    explicit TDownFileThread(QObject* AHandle);
    ~TDownFileThread() override;

    // Never waits for a transfer in progress.
    void AddTask(const TDownTaskItem& ADownTaskItem);
    int PendingCount() const;

protected:
    void run() override;

private:
    bool TakeTask(TDownTaskItem& Task);
    void Download(const TDownTaskItem& Task);

    std::unique_ptr<TCurlClient> FIDHttp;
    TTransferProgress FProgress;
    mutable QMutex FTaskLock;
    std::deque<TDownTaskItem> FTaskList;
};
