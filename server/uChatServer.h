#pragma once

// The chat server: accepts connections, cuts them into packets, routes each request to the
// handler registered for its code and keeps the table of logged-in sessions. What a pass of the
// event loop queues for the connections is written at its end. Runs on the thread that owns it;
// only DeliverPhoneReply may be called from elsewhere.

#include "net/uFloodLimiter.h"
#include "net/uLogLimiter.h"
#include "net/uPoller.h"
#include "store/uAccountStore.h"
#include "store/uFileShareStore.h"
#include "store/uRoomStore.h"
#include "store/uSmsStore.h"
#include "uServerSettings.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TChatListener;
class TChatSession;
class TDbWorkers;
class TServerDatabase;
class TLoginHandler;
class TContactHandler;
class TRoomHandler;
class TImHandler;
class TFileShareHandler;
class TPhoneHandler;
class TMicroblogHandler;
class TBroadcast;
class TCluster;
class TSessionFraming;
struct TFlatObject;

using TPacketHandler = std::function<void(TChatSession*, const QJsonObject&)>;
using TFlatPacketHandler = std::function<void(TChatSession*, const TFlatObject&)>;
using TSessionHook = std::function<void(TChatSession*)>;

class TChatServer : public QObject {
    Q_OBJECT
public:
    TChatServer(const TServerSettings& settings, TServerDatabase& db, QObject* parent = nullptr);
    ~TChatServer() override;

    bool Listen(QString* error);
    QString ListenText() const; // "ADDR:PORT" actually bound
    quint16 Port() const;
    // The base address ("http://host:port/") of the HTTP publisher, for the default web roots.
    void SetWebBase(const QString& base) { FWebBase = base; }
    QString ImageWebRoot() const;
    QString FileWebRoot() const;

    const TServerSettings& Settings() const { return FSettings; }
    TServerDatabase& Database() { return FDb; }
    TAccountStore& Accounts() { return FAccounts; }
    TRoomStore& RoomStore() { return FRoomStore; }
    TFileShareStore& FileShares() { return FFileShares; }
    TSmsStore& Sms() { return FSms; }
    TContactHandler& Contacts() { return *FContacts; }
    TRoomHandler& Rooms() { return *FRooms; }
    TPhoneHandler& Phone() { return *FPhone; }
    TFileShareHandler& Files() { return *FFiles; }
    TMicroblogHandler& Microblog() { return *FMicroblog; }
    TDbWorkers& Workers() { return *FWorkers; }
    // What reaches beyond this server: the other nodes of its cluster, or nobody.
    TBroadcast& Broadcast() { return *FBroadcast; }
    // The cluster this server is a node of ([Cluster] Redis); nullptr for a server on its own.
    TCluster* Cluster() { return FCluster; }

    // Makes a session of a connected, non-blocking socket whose packets travel in `framing`
    // (the listener's connections: none).
    TChatSession* Adopt(int descriptor, std::unique_ptr<TSessionFraming> framing);

    void Register(int code, TPacketHandler handler);
    // Requests of `code` the quick reader reads (a flat object) go to `flat` instead, which does
    // what `handler` does: the busiest requests skip the general reader.
    void Register(int code, TPacketHandler handler, TFlatPacketHandler flat);
    // Hooks run when a session has logged in, and when a logged-in session leaves.
    std::vector<TSessionHook> OnAdmitted;
    std::vector<TSessionHook> OnLeaving;

    static QByteArray Encode(int code, const QString& inner);
    // The code of a packet as Encode wrote it (0 when it is not one).
    static int PacketCode(const QByteArray& packet);
    // Whether `bytes` are one or more whole packets as Encode wrote them, each with its zero byte.
    static bool WholePackets(const QByteArray& bytes);
    void Send(TChatSession* session, int code, const QString& inner);
    // Whether a message packet is within MaxMessageBytes; if not, its sender is told.
    bool FitsMessageLimit(TChatSession* sender, const QByteArray& packet);
    // Whether room history may be queued now; while the queue is full it is refused, and each
    // sender is told once in the spell.
    bool MayQueueHistory(TChatSession* sender);
    // A record the sender asked for (`what`) was refused by the database: the sender is told,
    // and stderr and the log say so a few times in each window.
    void NotStored(TChatSession* sender, const QString& what);
    TChatSession* Online(const QString& userId) const;
    // The account of a user online here or, in a cluster, on another node; nullptr when offline.
    const TAccount* OnlineAccount(const QString& userId) const;
    bool IsOnline(const QString& userId) const { return OnlineAccount(userId) != nullptr; }
    // Queues a packet for a user wherever the user is online, and with `logOut` logs the user
    // out once it is written; false when the user is online nowhere.
    bool SendToUser(const QString& userId, const QByteArray& packet, bool logOut = false);
    // The online users of a department get `packet`, its staff (its customer service and the
    // administrators) `staffPacket` when one is given; with `withAdmins` the administrators get
    // it too, and an empty `deptId` means everyone. In a cluster, on every node.
    void ToDepartment(const QString& deptId, bool withAdmins, const QByteArray& packet,
                      const QByteArray& staffPacket = {});
    // The part of ToDepartment for the sessions of this node.
    void ToDepartmentHere(const QString& deptId, bool withAdmins, const QByteArray& packet,
                          const QByteArray& staffPacket);
    const QHash<QString, TChatSession*>& OnlineSessions() const { return FOnline; }
    int ConnectionCount() const { return static_cast<int>(FSessions.size()); }
    const std::vector<TChatSession*>& Sessions() const { return FSessions; }
    // Characters of the requests held for waiting sessions, all together.
    qsizetype HeldChars() const { return FHeldChars; }

    // Makes a verified session the online session of its account.
    void Admit(TChatSession* session, const TAccount& account);
    // Logs a session out and closes it (a stale duplicate, a forced logout).
    void Evict(TChatSession* session, bool graceful);

    // Thread-safe: hands a reply that came from a phone to the event loop.
    void DeliverPhoneReply(const QString& toUser, const QString& phoneNum, const QString& content);

    // Runs `read` on a database worker, then `done` on the event loop unless the session has
    // closed meanwhile. What the session sends in between waits for `done`.
    void Defer(TChatSession* session, std::function<void(TServerDatabase&)> read,
               std::function<void(TChatSession*)> done);
    // Dispatches what a session sent while it was waiting.
    void ReleaseHeld(TChatSession* session);
    // A system notification, which every client shows.
    void Notify(TChatSession* session, const QString& text);

    // Requests held behind a login being checked: a client sends a few small ones. A logged-in
    // session waits only for a database read and may hold more.
    static constexpr qsizetype MaxHeldPackets = 8;
    static constexpr qsizetype MaxHeldChars = 8 * 1024;
    static constexpr qsizetype MaxHeldPacketsLoggedIn = 64;
    static constexpr qsizetype MaxHeldCharsLoggedIn = 1024 * 1024;
    static constexpr qsizetype MaxHeldCharsTotal = 32 * 1024 * 1024;
    // Malformed packets that close a connection, before and after its login.
    static constexpr int MaxMalformedBeforeLogin = 3;
    static constexpr int MaxMalformed = 32;
    // How long a packet that may wait waits at most.
    static constexpr int WaitMs = 10;

private:
    // Makes this server a node of the cluster, its rooms and contacts told what the others do.
    void JoinCluster();
    void Accept(int descriptor);
    void Dispatch(TChatSession* session, const QString& packet);
    void DispatchNow(TChatSession* session, const QString& packet);
    void Hold(TChatSession* session, const QString& packet);
    void DropHeld(TChatSession* session);
    void Malformed(TChatSession* session, const QString& what, const QString& packet);
    // Whether a request of the sender's relayed traffic is within its flood limit; a sender
    // over it is told once a spell, and one that keeps on is disconnected. `size` is the
    // request's length in characters, near enough its bytes on the wire.
    bool WithinFloodLimit(TChatSession* session, TFloodLimiter::TKind kind, qsizetype size);
    void Pending(TChatSession* session);
    void Waiting(TChatSession* session);
    void WriteWaiting();
    void PassEndSoon();
    QString Shared(const QString& text);
    void WritePending();
    void Leave(TChatSession* session);
    void Closed(TChatSession* session);
    void Sweep();

    TServerSettings FSettings;
    TServerDatabase& FDb;
    TAccountStore FAccounts;
    TRoomStore FRoomStore;
    TFileShareStore FFileShares;
    TSmsStore FSms;
    TPoller FPoller;
    TLogLimiter FLogLimiter;
    TLogLimiter FStoreAlerts;
    TFloodLimiter FFlood;
    TChatListener* FListener;
    QTimer FSweepTimer;
    QString FWebBase;
    std::vector<TChatSession*> FSessions;
    std::vector<TChatSession*> FPending; // queues to write at the end of the pass
    std::vector<TChatSession*> FWaiting; // queues of packets that may wait
    QTimer FWaitTimer;
    bool FWritePosted = false;
    qsizetype FHeldChars = 0;
    QHash<QString, TChatSession*> FOnline;
    QSet<QString> FShared;          // texts many sessions hold alike (departments, modules, dates)
    QSet<QString> FToldStorageFull; // senders told in this spell of a full history queue
    QHash<int, TPacketHandler> FHandlers;
    QHash<int, TFlatPacketHandler> FFlatHandlers;
    std::unique_ptr<TLoginHandler> FLogin;
    std::unique_ptr<TContactHandler> FContacts;
    std::unique_ptr<TRoomHandler> FRooms;
    std::unique_ptr<TImHandler> FIm;
    std::unique_ptr<TFileShareHandler> FFiles;
    std::unique_ptr<TPhoneHandler> FPhone;
    std::unique_ptr<TMicroblogHandler> FMicroblog;
    std::unique_ptr<TBroadcast> FBroadcast;
    TCluster* FCluster = nullptr;         // the broadcast, on a node of a cluster
    std::unique_ptr<TDbWorkers> FWorkers; // ended first: its jobs use the handlers
};
