#pragma once

// Room history written away from the event loop: one database worker with a connection of its
// own writes each batch handed to it in one transaction, in the order handed over.

#include "uDbWorkers.h"
#include "uRoomRecords.h"

#include <QList>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

class TRoomStore;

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
    std::mutex FLock;
    std::condition_variable FDone;
    qint64 FWritten = 0;
    qint64 FLastId = 0;
    std::unique_ptr<TRoomStore> FStore; // on the worker's connection, used on its thread only
    TDbWorkers FWorker;                 // ended first: its jobs use the rest
};
