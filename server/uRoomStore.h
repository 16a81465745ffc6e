#pragma once

// Rooms (T_ChatRoom with the server's vx_room) and their replayable history.

#include "uRoomRecords.h"

#include <QList>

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

    // Stores a replayable item and returns its id (0 when it could not be stored).
    qint64 AddHistory(const TRoomItem& item, int keep);
    // Stores several in one statement where the engine returns their ids (a node of a cluster on
    // PostgreSQL, whose every statement is a round trip); their ids in order.
    QList<qint64> AddHistory(const QList<TRoomItem>& items, int keep);
    // The last `count` items of the room, oldest first.
    QList<TRoomItem> History(int roomId, int count);

private:
    void Stored(int roomId, int keep);

    TServerDatabase& FDb;
    int FInsertsSincePrune = 0;
};
