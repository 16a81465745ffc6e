/*
 * Keeps a locked queue of download tasks that the owner fills and the worker's loop empties. A
 * task is taken under the lock but fetched after its release, so adding one stays quick during a
 * transfer. Interruption is checked between tasks and in the progress callback, which is what lets
 * the destructor's wait end.
 */
#include "files/uDownFileThread.h"

#include <QDebug>
#include <QSaveFile>

TDownFileThread::TDownFileThread(QObject* AHandle)
    : FIDHttp(std::make_unique<TCurlClient>()) {
    SetReceiver(AHandle);
}

TDownFileThread::~TDownFileThread() {
    // The loop uses members of this class, so it must have ended before they are destroyed.
    requestInterruption();
    wait();
}

void TDownFileThread::AddTask(const TDownTaskItem& ADownTaskItem) {
    QMutexLocker lock(&FTaskLock);
    FTaskList.push_back(ADownTaskItem);
}

int TDownFileThread::PendingCount() const {
    QMutexLocker lock(&FTaskLock);
    return int(FTaskList.size());
}

bool TDownFileThread::TakeTask(TDownTaskItem& Task) {
    QMutexLocker lock(&FTaskLock);
    if (FTaskList.empty())
        return false;
    Task = std::move(FTaskList.front());
    FTaskList.pop_front();
    return true;
}

void TDownFileThread::run() {
    while (!isInterruptionRequested()) {
        TDownTaskItem task;
        while (!isInterruptionRequested() && TakeTask(task))
            Download(task);
        msleep(IdlePauseMs);
    }
}

void TDownFileThread::Download(const TDownTaskItem& Task) {
    FProgress.Begin(0);
    QByteArray data;
    QString error = FIDHttp->HttpGet(Task.URL, data, [this](qint64 Total, qint64 Done) {
        if (isInterruptionRequested())
            return false;
        // Begin also forgets the last percent, so it runs only when the announced total changes;
        // on each call it would post the same percent again and again.
        if (Total > 0 && FProgress.Max() != Total)
            FProgress.Begin(Total);
        const int percent = FProgress.Work(Done);
        if (percent >= 0)
            Post(WM_DownProgress, percent);
        return true;
    });
    if (error.isEmpty()) {
        // Written beside the target first, so a failed write leaves no half file behind.
        QSaveFile file(Task.SaveName);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
            error = file.errorString();
    }
    // An interruption ends quietly: no failure is announced for the task it cut off.
    if (error.isEmpty() || isInterruptionRequested())
        return;
    qDebug().noquote() << "[TDownFileThread.Download]:" + error;
    emit Posted(WM_DownFailed, Task.SaveName, 0, QString());
}
