/*
 * Limits how often a room's count changes are sent. The first change goes out and starts a timer;
 * changes until it fires only overwrite the waiting entry, and Due sends that and starts the next
 * interval.
 */
#include "handlers/uRoomCountFeed.h"

#include <QTimer>
#include <utility>

TRoomCountFeed::TRoomCountFeed(QObject* context, int intervalMs, TSend send)
    : FContext(context)
    , FIntervalMs(intervalMs)
    , FSend(std::move(send)) {}

void TRoomCountFeed::Changed(int roomId, const QByteArray& packet, bool creator,
                             const TChatSession* told) {
    const auto waiting = FWaiting.find(roomId);
    if (waiting == FWaiting.end()) {
        FSend(roomId, packet, told);
        FWaiting.emplace(roomId, TPending());
        Start(roomId);
        return;
    }
    if (creator)
        waiting->second.Creator = packet;
    waiting->second.Last = packet;
}

void TRoomCountFeed::Start(int roomId) {
    QTimer::singleShot(FIntervalMs, FContext, [this, roomId] { Due(roomId); });
}

void TRoomCountFeed::Due(int roomId) {
    const auto waiting = FWaiting.find(roomId);
    if (waiting == FWaiting.end())
        return;
    if (waiting->second.Last.isEmpty()) {
        FWaiting.erase(waiting); // a quiet interval: the next change goes out at once
        return;
    }
    // Emptied before sending, so the entry stays and marks the new interval.
    const TPending pending = std::exchange(waiting->second, TPending());
    // The creator's change first, so that the newest count is the one that stays.
    if (!pending.Creator.isEmpty() && pending.Creator.constData() != pending.Last.constData())
        FSend(roomId, pending.Creator, nullptr);
    FSend(roomId, pending.Last, nullptr);
    Start(roomId);
}
