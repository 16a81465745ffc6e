#pragma once

// Viewer counts for the users outside a room, whose room list shows them: a room's first change
// goes out at once, later ones at most once per interval, coalesced. What a client outside the
// room takes from an entry or departure is the count and whether the creator is in; so the
// creator's last coming or going is kept along with the newest change.

#include <QByteArray>
#include <functional>
#include <map>

class QObject;
class TChatSession;

class TRoomCountFeed {
public:
    // The interval of the chat server's rooms.
    static constexpr int IntervalMs = 1000;

    // Sends one packet to everyone outside room `roomId` who should see its count.
    // Leaves out `told` when it is set.
    using TSend =
        std::function<void(int roomId, const QByteArray& packet, const TChatSession* told)>;

    TRoomCountFeed(QObject* context, int intervalMs, TSend send);

    // `packet` (an entry or departure notice) changed the room's count; `creator` when it is the
    // creator's. `told` has it already.
    void Changed(int roomId, const QByteArray& packet, bool creator,
                 const TChatSession* told = nullptr);

private:
    struct TPending {
        QByteArray Creator;
        QByteArray Last;
    };
    void Due(int roomId);
    void Start(int roomId);

    QObject* FContext;
    int FIntervalMs;
    TSend FSend;
    std::map<int, TPending> FWaiting; // rooms inside an interval, with what waits for its end
};
