#pragma once

// This server as one node of several that share their users through Redis ([Cluster] Redis).
// Each node keeps its own connections; what crosses nodes goes through Redis:
//  - who is online where: a key per user, which its node refreshes and which expires with a node
//    that dies (a node checks the liveness key of every node its users' contacts are on, so a dead
//    node's users go offline within the key's time to live); presence and do-not-disturb changes
//    are published per user;
//  - one live session per account: a login asks the node that holds the account, as one node
//    decides between two of its own sessions; a node whose session lost its key ends it;
//  - room traffic per room, room membership in a hash per room (see TClusterRooms);
//  - private traffic and forced logouts per user, through the user's inbox (a stream) that the
//    node holding the user's session drains, telling the sending node that it arrived; what
//    arrives for a user whose node died meanwhile waits for the user's next login;
//  - department and system notices per department.
// Without Redis a node serves its own users on its own; when Redis is back it writes its state
// again and reads everyone else's, telling its users what changed meanwhile.
// What the others do reaches this node's contact lists and rooms through the events that the
// server's assembly sets; the handlers reach the others through TBroadcast.

#include "cluster/uClusterBus.h"
#include "store/uAccount.h"
#include "uBroadcast.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TChatServer;
class TChatSession;
class TClusterRooms;
struct TRoom;
struct THistoryItem;

class TCluster final : public QObject, public TBroadcast {
    Q_OBJECT
public:
    // `rooms`: this node's, as its room handler keeps them.
    TCluster(TChatServer& server, const std::map<int, TRoom>& rooms);
    ~TCluster() override;

    // Starts reaching Redis, once the events are set.
    void Start();
    // A user on another node came online (`contacts`: the lower-case ids of the users in its list
    // that are online elsewhere), went offline, or asks not to be disturbed.
    std::function<void(const TAccount& user, const QSet<QString>& contacts)> OnArrived;
    std::function<void(const TAccount& user)> OnDeparted;
    std::function<void(const TAccount& user, bool noDisturb)> OnNoDisturb;
    TClusterRooms& Rooms() { return *FRooms; }

    const QByteArray& Node() const { return FBus->Node(); }
    bool IsReady() const { return FBus->IsReady(); }
    TClusterBus& Bus() { return *FBus; }

    // A login may go on at once while Redis is not reached.
    void Claim(TChatSession* session, const TAccount& account,
               std::function<void(bool)> done) override;
    // A user online on another node.
    const TAccount* RemoteAccount(const QString& userId) const;
    const TAccount* NoDisturbElsewhere(const QString& key) const override;
    void NoDisturb(TChatSession* session, bool noDisturb) override;

    void Room(const TRoom& room, const QByteArray& packet, const THistoryItem* item,
              int keep) override;
    bool Replayable(int roomId, qint64 historyId) const override;
    // Accepted into the user's inbox; `done` hears false when it has not reached the user's
    // session within DeliveryMs. False when the user is not online elsewhere or Redis is not
    // reached.
    bool ToUser(const QString& userId, const QByteArray& packet, bool logOut,
                std::function<void(bool arrived)> done) override;
    // How long an accepted packet may wait for its user: the user's node may die, and the user
    // log in again elsewhere, within a time to live and the client's reconnect.
    int DeliveryMs() const { return FBus->TtlMs() * 2 + 5000; }
    void ToDepartment(const QString& deptId, bool withAdmins, const QByteArray& packet,
                      const QByteArray& staffPacket);

    // The node is ending: the others take its users offline now rather than when its keys expire.
    void Farewell();

private:
    struct TRemoteUser {
        QByteArray Node;
        QByteArray Sid;   // the session, among its node's
        QByteArray Value; // the online key's value as stored
        TAccount Account;
        bool NoDisturb = false;

        bool SameSession(const TRemoteUser& other) const {
            return Node == other.Node && Sid == other.Sid;
        }
    };
    struct TLocalUser {
        QByteArray Sid;
        QByteArray Value;
        bool NoDisturb = false;
    };
    struct TPendingClaim {
        QPointer<TChatSession> Session;
        QByteArray Value;
        std::function<void(bool)> Done;
        bool Set = false; // the claim wrote the key
    };

    QByteArray ValueOf(const TAccount& a, const QByteArray& sid, bool noDisturb) const;
    static bool ParseValue(const QByteArray& value, TRemoteUser& out);
    QByteArray NextSid();

    void Admitted(TChatSession* session);
    void Leaving(TChatSession* session);
    void FinishClaim(const QString& key, bool mayAdmit);
    void AskHolder(const QString& key, const QByteArray& holderNode);
    void Question(const QByteArrayList& fields);
    void Answer(const QByteArrayList& fields);

    void Ready();
    void Lost();
    void Refresh();
    QSet<QByteArray> KnownNodes() const;
    void CheckNodes();
    void Purge(const QByteArray& node);
    void Resync();
    void ReadAlive();
    void ScanOnline(const QByteArray& cursor, std::shared_ptr<QHash<QString, TRemoteUser>> users,
                    const QSet<QByteArray>& living);
    void ApplyResync(QHash<QString, TRemoteUser> users, const QSet<QByteArray>& living);
    void Received(const QByteArray& channel, const QByteArrayList& fields, const QByteArray& body);
    void PresenceReceived(const QString& key, const QByteArrayList& fields, const QByteArray& body);
    void UserReceived(const QString& key, const QByteArrayList& fields, const QByteArray& body);
    void DepartmentReceived(const QByteArrayList& fields, const QByteArray& body);
    void Drain(const QString& key);
    void Claimed(const QString& key, const QByteArray& message);
    void Expire(quint64 seq);
    void Delivered(quint64 seq, bool arrived);
    void SetRemote(const QString& key, TRemoteUser user, const QSet<QString>& contacts);
    void DropRemote(const QString& key);

    TChatServer& FServer;
    std::unique_ptr<TClusterBus> FBus;
    std::unique_ptr<TClusterRooms> FRooms;
    QHash<TChatSession*, TLocalUser> FLocal;
    QHash<QString, TRemoteUser> FRemote; // by lower-case id
    QHash<QString, TPendingClaim> FClaims;
    QHash<QByteArray, QString> FAsks; // question id → the account asked about
    struct TDelivery {
        QByteArray Inbox;
        QByteArray EntryId; // once accepted
        std::function<void(bool)> Done;
    };
    QHash<quint64, TDelivery> FDeliveries; // this node's packets for users elsewhere
    quint64 FDeliverySeq = 0;
    QHash<QString, bool> FDraining; // inboxes being read → read again when done
    quint64 FSids = 0;
    QTimer FRefresh;
    qint64 FReadySinceMs = 0;
    // A resync reads everything; presence heard meanwhile waits for it, in order.
    bool FResyncing = false;
    bool FResyncAgain = false;
    struct THeldPresence {
        QString Key;
        QByteArrayList Fields;
        QByteArray Body;
    };
    std::vector<THeldPresence> FHeldPresence;
};
