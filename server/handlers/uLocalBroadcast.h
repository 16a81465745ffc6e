#pragma once

// A server on its own: room traffic reaches the members here at once and its history goes into
// the pass's batch; nobody is online anywhere else.

#include "uBroadcast.h"

class TRoomHandler;
class TRoomStore;

class TLocalBroadcast final : public TBroadcast {
public:
    TLocalBroadcast(TRoomStore& store, TRoomHandler& rooms);

    void Room(const TRoom& room, const QByteArray& packet, const THistoryItem* item,
              int keep) override;
    bool Replayable(int, qint64) const override { return true; }
    bool ToUser(const QString&, const QByteArray&, bool, std::function<void(bool)>) override {
        return false;
    }
    void Claim(TChatSession*, const TAccount&, std::function<void(bool)> done) override {
        done(true);
    }
    void NoDisturb(TChatSession*, bool) override {}
    const TAccount* NoDisturbElsewhere(const QString&) const override { return nullptr; }

private:
    TRoomStore& FStore;
    TRoomHandler& FRooms;
};
