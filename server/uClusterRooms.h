#pragma once

// The rooms of a cluster node. Room traffic is published on the room's channel: messages,
// instructions, pictures and music reach the members on every node, this one's included, in the
// order Redis took them, so every member sees one order whichever node it is on (a node that
// cannot reach Redis hands them to its own members at once). Entries, departures, kicks, notices
// and list changes reach this node's members at once and the others' when published; with them
// each node keeps the members on other nodes in the room's user list, and the room's hash in
// Redis holds every member (its count is the room's). Items that go into the room's history are
// stored together at the end of an event-loop pass, before they are published (one statement for
// all of them: on a shared database every statement is a round trip). A newcomer's replay leaves
// out stored items still on their way from another node: those reach it live, so nothing
// arrives twice.

#include "uClusterBus.h"
#include "uRoomRecords.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <map>
#include <optional>
#include <vector>

class TChatServer;
struct TAccount;
struct TRedisReply;

class TClusterRooms {
public:
    TClusterRooms(TChatServer& server, TClusterBus& bus);

    // Room traffic; `item`, when given, is stored first (keeping about `keep` of its code).
    void Publish(const TRoom& room, const QByteArray& packet, const TRoomItem* item, int keep);
    bool Replayable(int roomId, qint64 historyId) const;
    void Received(int roomId, const QByteArrayList& fields, const QByteArray& body);
    // Rooms may have been created, changed or deleted in the database.
    void RoomsChanged();

    // Redis is back: this node's members are written again, the others' read.
    void Ready();
    // Redis is lost: messages still on their way back go to this node's members now.
    void Lost();
    // Nodes whose users sit in rooms here.
    QSet<QByteArray> Nodes() const;
    // A node is gone: its members leave every room.
    void Purge(const QByteArray& node);
    // Reads every room's hash (when Redis is back or another node is); members of the `living`
    // nodes that are missing there have left.
    void ReadMembers(const QSet<QByteArray>& living);
    // This node is ending: the commands that take its members out of the rooms' hashes.
    QList<QList<QByteArray>> FarewellCommands() const;

private:
    struct TPending {
        int RoomID = 0;
        QByteArray Packet;
        qint64 HistoryId = 0;
    };
    // Ordered traffic of this pass, waiting to be stored (when `Stored`) and published.
    struct TQueued {
        int RoomID = 0;
        QByteArray Packet;
        std::optional<TRoomItem> Item;
        int Keep = 0;
    };
    // History ids a room's traffic brought, the newest few.
    struct TSeen {
        std::deque<qint64> Ids;
        QSet<qint64> Set;
        qint64 Floor = 0; // ids up to this left the window
    };
    struct TRemoteMember {
        QByteArray Node;
        QByteArray Value; // the hash value as stored
    };

    void Flush();
    void Deliver(int roomId, const QByteArray& packet, qint64 historyId);
    void Seen(int roomId, qint64 historyId);
    void Apply(const TRoom& room, int code, const QByteArray& packet);
    void Entered(int roomId, const QByteArray& node, const TAccount& member, bool tell);
    void Left(int roomId, const QString& userId);
    void ApplyMembers(int roomId, const TRedisReply& hash, const QSet<QByteArray>& living);

    TChatServer& FServer;
    TClusterBus& FBus;
    quint64 FSeq = 0;
    std::vector<TQueued> FQueued;
    bool FFlushPosted = false;
    std::map<quint64, TPending> FPending; // this node's ordered traffic, not yet back
    QHash<int, TSeen> FSeen;
    qint64 FHorizon = 0; // stored before Redis was reached: never on its way
    QHash<int, QHash<QString, TRemoteMember>> FRemote; // room → lower-case id → member
    // Members heard entering or leaving while the room's hash is read: they are known better.
    QHash<int, QSet<QString>> FTouched;
    QSet<int> FKnownRooms;
};
