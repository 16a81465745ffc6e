/*
 * Puts a room's history item, if the caller passes one, into the store's queue and then delivers
 * the packet to the room.
 */
#include "handlers/uLocalBroadcast.h"

#include "handlers/uRoomHandler.h"
#include "store/uRoomStore.h"

TLocalBroadcast::TLocalBroadcast(TRoomStore& store, TRoomHandler& rooms)
    : FStore(store)
    , FRooms(rooms) {}

void TLocalBroadcast::Room(const TRoom& room, const QByteArray& packet, const THistoryItem* item,
                           int keep) {
    if (item)
        FStore.Queue(*item, keep);
    FRooms.Deliver(room.RoomID, packet);
}
