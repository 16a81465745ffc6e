/*
 * Chooses the wire record by the item's code: an instruction for SEND_CMD, a room message for any
 * other code.
 */
#include "handlers/uRoomItemJson.h"

#include "link/uProtocolConstant.h"
#include "link/uWireRecords.h"

QString RoomItemJson(const THistoryItem& i, bool history) {
    // The caller's item is const, so a differing flag is set on a copy; the second call finds both
    // equal and writes.
    if (i.IsHistory != history) {
        THistoryItem replayed = i;
        replayed.IsHistory = history;
        return RoomItemJson(replayed, history);
    }
    return i.Code == protocol::SEND_CMD ? wire::Write<wire::TInstruction>(i)
                                        : wire::Write<wire::TRoomMessage>(i);
}
