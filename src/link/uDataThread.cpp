/*
 * Runs a handler in a loop on its own thread, steered by FWoken and FStopping, two flags that
 * share one lock and one condition. FStopping is never cleared, so a stopped object cannot do work
 * again.
 */
#include "link/uDataThread.h"

#include <QDeadlineTimer>

TDataThread::TDataThread(QObject* parent)
    : QThread(parent) {}

TDataThread::~TDataThread() {
    Stop();
}

void TDataThread::Stop() {
    {
        QMutexLocker lock(&FLock);
        FStopping = true;
        FCondition.wakeAll();
    }
    // The wait must come after the lock is released, because the worker takes FLock in Stopping
    // and in both waits before it can leave run.
    wait();
}

void TDataThread::Wake() {
    QMutexLocker lock(&FLock);
    FWoken = true;
    FCondition.wakeAll();
}

void TDataThread::WaitForWake() {
    QMutexLocker lock(&FLock);
    while (!FWoken && !FStopping)
        FCondition.wait(&FLock);
    FWoken = false;
}

void TDataThread::Pause(int ms) {
    // A Wake during the pause must not shorten it: the pause is the pacing.
    const QDeadlineTimer deadline(ms);
    QMutexLocker lock(&FLock);
    while (!FStopping && FCondition.wait(&FLock, deadline)) {
    }
}

bool TDataThread::Stopping() const {
    QMutexLocker lock(&FLock);
    return FStopping;
}

void TDataThread::run() {
    while (!Stopping()) {
        if (!OnThreadEvent) {
            WaitForWake();
            continue;
        }
        try {
            OnThreadEvent(this);
        } catch (...) {
            Pause(50);
        }
    }
}
