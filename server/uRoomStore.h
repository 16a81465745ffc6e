#pragma once

// Rooms (T_ChatRoom with the server's vx_room) and their replayable history.

#include "uRoomRecords.h"

#include <QHash>
#include <QList>
#include <QPair>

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

    // Stores an item of the room's history (a message, an instruction, a picture's upload
    // notice), keeping about the newest `keep` of its code.
    void AddHistory(const TRoomItem& item, int keep);
    // The newest `count` items of one code stored after item `afterSeq`, oldest first.
    QList<TRoomItem> History(int roomId, int code, int count, qint64 afterSeq = 0);

private:
    TServerDatabase& FDb;
    QHash<QPair<int, int>, int> FInsertsSincePrune; // by room and code
};
