#pragma once

// Room history written away from the event loop: one database worker with a connection of its
// own writes each batch handed to it in one transaction, in the order handed over. A batch the
// database refuses (a full disk, a lost connection) stays at the front and is tried again, less
// and less often, until it is stored; the batches behind it wait.

#include "store/uDbWorkers.h"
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
    // Writes what has been handed over, then ends the thread; batches still refused then are
    // tried once more each and, when refused again, given up with a log entry.
    ~THistoryWriter();
    THistoryWriter(const THistoryWriter&) = delete;
    THistoryWriter& operator=(const THistoryWriter&) = delete;

    // Items of rooms, each kept to about its `keeps` newest of its code.
    void Write(QList<THistoryItem> items, QList<int> keeps);
    // How many items have been written (or given up at the end, which is logged) in all, and the
    // newest id written.
    std::pair<qint64, qint64> Progress();
    // Waits until `count` items in all are done; false, at once, while writes are refused.
    bool WaitFor(qint64 count);

    // The first wait before a refused batch is tried again, doubled up to the longest.
    static constexpr int FirstRetryMs = 100;
    static constexpr int LongestRetryMs = 5000;

private:
    // The newest id of the batch stored, 0 when it was refused (and rolled back).
    qint64 Store(TServerDatabase& db, bool ok, const QList<THistoryItem>& items,
                 const QList<int>& keeps);

    std::mutex FLock;
    std::condition_variable FDone; // also ends a wait before a retry when the writer stops
    qint64 FWritten = 0;
    qint64 FLastId = 0;
    bool FRefused = false; // the batch at the front was refused and waits to be tried again
    bool FStopping = false;
    std::unique_ptr<TRoomStore> FStore; // on the worker's connection, used on its thread only
    TDbWorkers FWorker;                 // ended first: its jobs use the rest
};
