#pragma once

// Room history written away from the event loop: one thread with a database connection of its
// own writes each batch handed to it in one transaction, in the order handed over.

#include "uRoomRecords.h"
#include "uServerSettings.h"

#include <QList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

class THistoryWriter {
public:
    explicit THistoryWriter(const TServerSettings& settings);
    // Writes what has been handed over, then ends the thread.
    ~THistoryWriter();
    THistoryWriter(const THistoryWriter&) = delete;
    THistoryWriter& operator=(const THistoryWriter&) = delete;

    // Items of rooms, each kept to about its `keeps` newest of its code.
    void Write(QList<TRoomItem> items, QList<int> keeps);
    // How many items have been written (or given up, which is logged) in all, and the newest id
    // written.
    std::pair<qint64, qint64> Progress();
    // Waits until `count` items in all are done.
    void WaitFor(qint64 count);

private:
    struct TBatch {
        QList<TRoomItem> Items;
        QList<int> Keeps;
    };
    void Run();

    const TServerSettings FSettings;
    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FDone;
    std::deque<TBatch> FBatches;
    qint64 FWritten = 0;
    qint64 FLastId = 0;
    bool FStop = false;
    std::thread FThread;
};
