#pragma once

// Rooms (T_ChatRoom with the server's vx_room) and their replayable history.

#include "uRoomRecords.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <functional>
#include <memory>

class TServerDatabase;
class THistoryWriter;
struct TServerSettings;

class TRoomStore {
public:
    explicit TRoomStore(TServerDatabase& db);
    // Writes what is queued and ends its writer.
    ~TRoomStore();
    TRoomStore(const TRoomStore&) = delete;
    TRoomStore& operator=(const TRoomStore&) = delete;

    QList<TRoom> LoadAll();
    // Inserts the room; fills RoomID. Returns false on a database error.
    bool Create(TRoom& room);
    bool Update(const TRoom& room);
    bool Remove(int roomId);

    // Accepts an item of the room's history (a message, an instruction, a picture's upload
    // notice), keeping about the newest `keep` of its code. It is written with the others of its
    // event-loop pass by Commit; History has it meanwhile.
    void Queue(const THistoryItem& item, int keep);
    // Writes what was queued in one transaction, on the writer's thread once StartWriter has
    // given it one (which tries a refused batch again until it is stored). Without a writer a
    // failed batch is logged.
    void Commit();
    // Commit, and wait until everything queued is written; false, without waiting, while the
    // writer's batches are refused.
    bool Settle();
    // From now on Commit hands its batches to a thread with its own connection of `settings`.
    void StartWriter(const TServerSettings& settings);
    // Whether the items not yet known to be written have reached the settings' bound: further
    // ones are to be refused until the writer has caught up.
    bool Full();
    // An item has been queued with none before it: Commit is due.
    std::function<void()> OnQueued;

    // Stores an item at once (after what is queued); returns its id (0 when it could not be
    // stored).
    qint64 AddHistory(const THistoryItem& item, int keep);
    // Stores several, each with its `keeps`, in one transaction (all or none), in one statement
    // where the engine returns their ids (a node of a cluster on PostgreSQL, whose every statement
    // is a round trip); their ids in order.
    QList<qint64> AddHistory(const QList<THistoryItem>& items, const QList<int>& keeps);
    // The newest `count` items of one code after item `afterSeq`, oldest first, queued ones
    // included (numbered after every stored one).
    QList<THistoryItem> History(int roomId, int code, int count, qint64 afterSeq = 0);

private:
    QList<qint64> Write(const QList<THistoryItem>& items, const QList<int>& keeps);
    void Stored(const THistoryItem& item, int keep);
    // Forgets the items the writer has written since the last look.
    void Reconcile();

    TServerDatabase& FDb;
    QHash<QPair<int, int>, int> FInsertsSincePrune; // by room and code
    std::unique_ptr<THistoryWriter> FWriter;
    QList<THistoryItem> FWriting; // handed to the writer and not known to be written, in order
    QList<THistoryItem> FQueued;  // then these: numbered FLastId + 1… across both
    QList<int> FQueuedKeeps;
    qint64 FHanded = 0;  // items handed to the writer in all
    qint64 FWritten = 0; // of them known to be written
    qint64 FLastId = -1; // the newest id known to be stored; -1 before it is read
    int FQueueLimit = 0;
    QString FError; // why SQLite refused a row of the batch being written
};
