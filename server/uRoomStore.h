#pragma once

// Rooms (T_ChatRoom with the server's vx_room) and their replayable history.

#include "uRoomRecords.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <functional>

class TServerDatabase;

class TRoomStore {
public:
    explicit TRoomStore(TServerDatabase& db)
        : FDb(db) {}

    QList<TRoom> LoadAll();
    // Inserts the room; fills RoomID. Returns false on a database error.
    bool Create(TRoom& room);
    bool Update(const TRoom& room);
    bool Remove(int roomId);

    // Accepts an item of the room's history (a message, an instruction, a picture's upload
    // notice), keeping about the newest `keep` of its code. It is written with the others of its
    // event-loop pass by Commit; History has it meanwhile.
    void Queue(const TRoomItem& item, int keep);
    // Writes what was queued in one transaction. A failed batch is logged.
    void Commit();
    // An item has been queued with none before it: Commit is due.
    std::function<void()> OnQueued;

    // Stores an item at once (after what is queued); returns its id (0 when it could not be
    // stored).
    qint64 AddHistory(const TRoomItem& item, int keep);
    // Stores several, each with its `keeps`, in one transaction, in one statement where the
    // engine returns their ids (a node of a cluster on PostgreSQL, whose every statement is a
    // round trip); their ids in order.
    QList<qint64> AddHistory(const QList<TRoomItem>& items, const QList<int>& keeps);
    // The newest `count` items of one code after item `afterSeq`, oldest first, queued ones
    // included (numbered after every stored one).
    QList<TRoomItem> History(int roomId, int code, int count, qint64 afterSeq = 0);

private:
    QList<qint64> Write(const QList<TRoomItem>& items, const QList<int>& keeps);
    void Stored(const TRoomItem& item, int keep);

    TServerDatabase& FDb;
    QHash<QPair<int, int>, int> FInsertsSincePrune; // by room and code
    QList<TRoomItem> FQueued;                       // Seq: FLastId + position + 1
    QList<int> FQueuedKeeps;
    qint64 FLastId = -1; // the newest stored id; -1 before it is read
};
