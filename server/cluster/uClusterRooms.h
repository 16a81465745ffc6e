#pragma once

// The rooms of a cluster node. Room traffic goes into one Redis stream that every node reads from
// where it stopped (TClusterLog): messages, instructions, pictures and music reach the members on
// every node, this one's included, in the order Redis took them, so every member sees one order
// whichever node it is on. A node that cannot reach Redis hands its traffic to its own members at
// once and keeps it in an outbox, appended when Redis is back; entries carry their node's running
// number, so one that reached Redis before the loss was noticed counts once. A node that finds
// entries gone from the stream (Redis restarted without its data) refills its rooms from the
// database's history and tells their members that something may be missing. Entries, departures,
// kicks, notices and list changes reach this node's members at once and the others' when read;
// with them each node keeps the members on other nodes in the room's user list, and the room's
// hash in Redis holds every member (its count is the room's). Items that go into the room's history
// are stored together at the end of an event-loop pass, before they are published (one statement
// for all of them: on a shared database every statement is a round trip). A newcomer's replay
// leaves out stored items still on their way from another node: those reach it live, so nothing
// arrives twice. What reaches this node's rooms goes through the events the server's assembly
// sets.

#include "cluster/uClusterBus.h"
#include "cluster/uClusterLog.h"
#include "uRoomRecords.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TChatServer;
struct TAccount;
struct TRedisReply;

class TClusterRooms {
public:
    // `rooms`: this node's, as its room handler keeps them.
    TClusterRooms(TChatServer& server, TClusterBus& bus, const std::map<int, TRoom>& rooms);
    ~TClusterRooms();

    // A packet of a room's traffic for its members on this node.
    std::function<void(int roomId, const QByteArray& packet)> OnDeliver;
    // Rooms changed in the database (created, edited, deleted, new lists or notice).
    std::function<void()> OnReload;
    // A member on another node entered (this node's members are told when `tell`) or left.
    std::function<void(int roomId, const TAccount& member, bool tell)> OnEntered;
    std::function<void(int roomId, const QString& userId)> OnLeft;
    // Staff on another node kicked a member, or made a new blacklist: members here leave.
    std::function<void(int roomId, const QString& userId)> OnKicked;
    std::function<void(int roomId)> OnBlacklistChanged;
    // The packet a history item travels in, as replayed (`history`) or live.
    std::function<QByteArray(const THistoryItem& item, bool history)> ItemPacket;

    // Room traffic; `item`, when given, is stored first (keeping about `keep` of its code).
    void Publish(const TRoom& room, const QByteArray& packet, const THistoryItem* item, int keep);
    bool Replayable(int roomId, qint64 historyId) const;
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
        std::optional<THistoryItem> Item;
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
    // Appends entry `seq` of this node; one that does not reach Redis goes to this node's members
    // now and, when `keep`, waits in the outbox.
    void Refused(const THistoryItem& item);
    void Append(quint64 seq, const QByteArray& message, bool keep);
    void Unsent(quint64 seq, const QByteArray& message, bool keep);
    void Received(const QByteArrayList& fields, const QByteArray& body);
    void Refill();
    qint64 NewestStored();
    void Deliver(int roomId, const QByteArray& packet, qint64 historyId);
    void Seen(int roomId, qint64 historyId);
    void Apply(const TRoom& room, int code, const QByteArray& packet);
    void Entered(int roomId, const QByteArray& node, const TAccount& member, bool tell);
    void Left(int roomId, const QString& userId);
    void ApplyMembers(int roomId, const TRedisReply& hash, const QSet<QByteArray>& living);

    TChatServer& FServer;
    TClusterBus& FBus;
    const std::map<int, TRoom>& FRooms;
    std::unique_ptr<TClusterLog> FLog;
    quint64 FSeq = 0; // of this node's entries
    std::map<quint64, QByteArray> FOutbox;
    QHash<QByteArray, quint64> FLastSeq; // the newest entry read of each other node
    QSet<qint64> FRefilled;              // history ids a refill delivered
    std::vector<TQueued> FQueued;
    bool FFlushPosted = false;
    std::map<quint64, TPending> FPending; // this node's ordered traffic, not yet back
    QHash<int, TSeen> FSeen;
    // Stored before Redis was first reached, or before a refill: never on its way.
    qint64 FHorizon = 0;
    bool FHorizonSet = false;
    QHash<int, QHash<QString, TRemoteMember>> FRemote; // room → lower-case id → member
    // Members heard entering or leaving while the room's hash is read: they are known better.
    QHash<int, QSet<QString>> FTouched;
    QSet<int> FKnownRooms;
};
