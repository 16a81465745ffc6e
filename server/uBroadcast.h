#pragma once

// What the handlers send beyond the sessions they hold, and what they ask of the other nodes: a
// server on its own has nobody else (TLocalBroadcast), a node of a cluster reaches the others
// through Redis (TCluster). The handlers know only this.

#include <QByteArray>
#include <QString>
#include <functional>

class TChatSession;
struct TAccount;
struct TRoom;
struct THistoryItem;

class TBroadcast {
public:
    virtual ~TBroadcast() = default;

    // Room traffic for the room's members, this node's among them; `item`, when given, is stored
    // in the room's history first (keeping about `keep` of its code).
    virtual void Room(const TRoom& room, const QByteArray& packet, const THistoryItem* item,
                      int keep) = 0;
    // Whether a stored item may be replayed to a newcomer: one still on its way from another node
    // reaches it live.
    virtual bool Replayable(int roomId, qint64 historyId) const = 0;
    // A packet for a user online on another node; `done`, when given, hears whether it reached
    // the user's session. False, and no call, when it cannot be handed on.
    virtual bool ToUser(const QString& userId, const QByteArray& packet, bool logOut,
                        std::function<void(bool arrived)> done) = 0;
    // Asks whether another node holds a live session of the account; `done(true)` when the login
    // may go on, `done(false)` when it must be refused.
    virtual void Claim(TChatSession* session, const TAccount& account,
                       std::function<void(bool)> done) = 0;
    // The session's do-not-disturb flag, for the other nodes' watchers.
    virtual void NoDisturb(TChatSession* session, bool noDisturb) = 0;
    // A user on another node who asks not to be disturbed (`key`: the lower-case id).
    virtual const TAccount* NoDisturbElsewhere(const QString& key) const = 0;
};
