/*
 * Runs the chat server on one event loop: it accepts connections, turns packets into handler calls
 * and keeps track of who is online. A packet goes from its session to Dispatch, which holds it
 * while a deferred answer is due, and on to DispatchNow, which parses it, requires a login,
 * applies the flood limit and calls the handler registered for its code. Sessions with output list
 * themselves, and WritePending flushes them before it commits room history. Slow database work
 * goes to the workers and comes back as queued calls. Admit and Leave bracket a session's time
 * online, and Closed ends its life.
 */
#include "uChatServer.h"

#include "cluster/uCluster.h"
#include "cluster/uClusterRooms.h"
#include "handlers/uContactHandler.h"
#include "handlers/uFileShareHandler.h"
#include "handlers/uImHandler.h"
#include "handlers/uLocalBroadcast.h"
#include "handlers/uLoginHandler.h"
#include "handlers/uMicroblogHandler.h"
#include "handlers/uPhoneHandler.h"
#include "handlers/uRoomHandler.h"
#include "link/uEnvelopeScan.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "net/uChatListener.h"
#include "net/uChatSession.h"
#include "shell/KestLogUnit.h"
#include "store/uDbWorkers.h"
#include "store/uServerDatabase.h"

#include <QFile>
#include <QPointer>
#include <algorithm>
#include <sys/socket.h>
#include <utility>

namespace {

// A garbage stream must not fill the log: bad packets are logged a few per address and a bounded
// number overall per minute, each cut short.
constexpr int LoggedMalformedPerAddress = 5;
constexpr int LoggedMalformedTotal = 30;
constexpr qint64 LogWindowMs = 60 * 1000;
constexpr int LoggedPacketChars = 256;

// The system's own limit for connections waiting to be accepted (the kernel caps what it is
// given at the same value).
int ListenBacklog() {
    QFile file(QStringLiteral("/proc/sys/net/core/somaxconn"));
    bool ok = false;
    // A file that cannot be opened or holds no number leaves ok false, and SOMAXCONN is used.
    const int value = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt(&ok) : 0;
    return ok && value > 0 ? value : SOMAXCONN;
}

} // namespace

TChatServer::TChatServer(const TServerSettings& settings, TServerDatabase& db, QObject* parent)
    : QObject(parent)
    , FSettings(settings)
    , FDb(db)
    , FAccounts(db)
    , FRoomStore(db)
    , FFileShares(db)
    , FSms(db)
    , FLogLimiter(LoggedMalformedPerAddress, LoggedMalformedTotal, LogWindowMs)
    , FStoreAlerts(LoggedMalformedPerAddress, LoggedMalformedTotal, LogWindowMs)
    , FFlood(settings.Flood)
    , FListener(new TChatListener(this))
    , FWorkers(std::make_unique<TDbWorkers>(settings, TDbWorkers::DefaultThreads())) {
    // Widened before multiplying: 4194304 KB is 4294967296 bytes, more than an int holds.
    SetLogSizeLimit(qint64(FSettings.LogMaxKB) * 1024);
    // Packets sent during a poller pass go out together at its end. History may also be queued
    // outside a pass, so the store asks for a pass end of its own.
    FPoller.OnPassEnd = [this] { WritePending(); };
    FRoomStore.OnQueued = [this] { PassEndSoon(); };
    // A node of a cluster stores its history as it publishes it, on the event loop.
    if (FSettings.ClusterRedis.isEmpty())
        FRoomStore.StartWriter(FSettings);
    FListener->OnAccepted = [this](int descriptor) { Accept(descriptor); };
    FListener->setMaxPendingConnections(1024);
    FListener->setListenBacklogSize(ListenBacklog());
    FLogin = std::make_unique<TLoginHandler>(*this);
    FContacts = std::make_unique<TContactHandler>(*this);
    FRooms = std::make_unique<TRoomHandler>(*this);
    FIm = std::make_unique<TImHandler>(*this);
    FFiles = std::make_unique<TFileShareHandler>(*this);
    FPhone = std::make_unique<TPhoneHandler>(*this);
    FMicroblog = std::make_unique<TMicroblogHandler>(*this);
    // Both branches use FRooms, and JoinCluster uses FContacts too, so the handlers above are made
    // first.
    if (!FSettings.ClusterRedis.isEmpty()) {
        JoinCluster();
    } else {
        FBroadcast = std::make_unique<TLocalBroadcast>(FRoomStore, *FRooms);
        // Alone on its database, the server owns every open stay: one still open is left by a
        // run that died and ends now, as it is noticed.
        FAccounts.CloseOpenLoginLogs(QDateTime::currentDateTime());
    }
    // Registered like other requests, so it is answered only after login, with the server's local
    // time.
    Register(protocol::HEARTBEAT, [this](TChatSession* s, const QJsonObject&) {
        Send(s, protocol::HEARTBEAT,
             wire::TJsonWriter()
                 .Add("datetime",
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                 .Text());
    });
    // One shot per round: Waiting starts it again when a session is listed after it has fired.
    FWaitTimer.setSingleShot(true);
    FWaitTimer.setInterval(WaitMs);
    connect(&FWaitTimer, &QTimer::timeout, this, &TChatServer::WriteWaiting);
    connect(&FSweepTimer, &QTimer::timeout, this, &TChatServer::Sweep);
    // The time limits are checked once a second, so a session may outlast its limit by about that
    // long.
    FSweepTimer.start(1000);
}

TChatServer::~TChatServer() {
    FWorkers.reset(); // no check or read runs on while the sessions go
    FRoomStore.Settle();
    FSweepTimer.stop();
    // The other nodes take this node's users offline at once, not when its records expire.
    if (FCluster) {
        FCluster->Farewell();
        // FBroadcast owns the cluster and FCluster only points at it. The pointer is cleared
        // first, so lookups made while the cluster is being destroyed see no cluster.
        FCluster = nullptr;
        FBroadcast.reset();
    }
    // Sessions go without running the leave hooks one by one: the whole server is ending.
    for (TChatSession* s : FSessions) {
        // Cleared so that deleting a session cannot call Closed, which would erase from the list
        // being walked.
        s->OnClosed = nullptr;
        // Stay is set by Admit, so it is there whenever LoggedIn is.
        if (s->LoggedIn)
            FAccounts.CloseLoginLog(*s->Stay, QDateTime::currentDateTime());
        delete s;
    }
    FSessions.clear();
}

void TChatServer::JoinCluster() {
    auto cluster = std::make_unique<TCluster>(*this, FRooms->Rooms());
    // The hooks below hold plain references to the handlers, so the cluster must not outlive them.
    // The server's destructor drops it while they still exist.
    TContactHandler& contacts = *FContacts;
    cluster->OnArrived = [&contacts](const TAccount& user, const QSet<QString>& theirs) {
        contacts.Arrived(user, theirs);
    };
    cluster->OnDeparted = [&contacts](const TAccount& user) { contacts.Departed(user); };
    cluster->OnNoDisturb = [&contacts](const TAccount& user, bool noDisturb) {
        contacts.NoDisturbElsewhere(user, noDisturb);
    };
    TRoomHandler& here = *FRooms;
    TClusterRooms& rooms = cluster->Rooms();
    rooms.OnDeliver = [&here](int roomId, const QByteArray& packet) {
        here.Deliver(roomId, packet);
    };
    rooms.OnReload = [&here] { here.Reload(); };
    rooms.OnEntered = [&here](int roomId, const TAccount& member, bool tell) {
        here.EnteredElsewhere(roomId, member, tell);
    };
    rooms.OnLeft = [&here](int roomId, const QString& userId) {
        here.LeftElsewhere(roomId, userId);
    };
    rooms.OnKicked = [&here](int roomId, const QString& userId) {
        here.KickedElsewhere(roomId, userId);
    };
    rooms.OnBlacklistChanged = [&here](int roomId) { here.BlacklistChangedElsewhere(roomId); };
    rooms.ItemPacket = &TRoomHandler::ItemPacket;
    // Started only when every hook is set, so that no event finds one empty.
    cluster->Start();
    // The pointer is taken before the move leaves the local variable empty.
    FCluster = cluster.get();
    FBroadcast = std::move(cluster);
}

bool TChatServer::Listen(QString* error) {
    QHostAddress address;
    // Takes a literal IPv4 or IPv6 address; a host name is refused, as no lookup is made.
    if (!address.setAddress(FSettings.ListenAddress)) {
        if (error)
            *error = QStringLiteral("not a listen address: ") + FSettings.ListenAddress;
        return false;
    }
    if (!FListener->listen(address, static_cast<quint16>(FSettings.ListenPort))) {
        if (error)
            *error = FListener->errorString();
        return false;
    }
    return true;
}

QString TChatServer::ListenText() const {
    const QHostAddress a = FListener->serverAddress();
    // Brackets keep the port apart from an IPv6 address: ::1 with port 5000 reads [::1]:5000.
    const QString host = a.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + a.toString() + QLatin1Char(']')
                             : a.toString();
    return host + QLatin1Char(':') + QString::number(FListener->serverPort());
}

quint16 TChatServer::Port() const {
    return FListener->serverPort();
}

QString TChatServer::ImageWebRoot() const {
    // The configured root wins, and with neither one known the result is empty. The folder name is
    // appended as it is, so FWebBase has to end with a slash.
    if (!FSettings.ImageWebRoot.isEmpty() || FWebBase.isEmpty())
        return FSettings.ImageWebRoot;
    return FWebBase + QStringLiteral("images/");
}

QString TChatServer::FileWebRoot() const {
    if (!FSettings.FileWebRoot.isEmpty() || FWebBase.isEmpty())
        return FSettings.FileWebRoot;
    return FWebBase + QStringLiteral("ShareFiles/");
}

void TChatServer::Register(int code, TPacketHandler handler) {
    FHandlers.insert(code, std::move(handler));
}

void TChatServer::Register(int code, TPacketHandler handler, TFlatPacketHandler flat) {
    // Both forms are kept: the flat handler gets data that TFlatObject can scan, and the other one
    // takes the rest.
    Register(code, std::move(handler));
    FFlatHandlers.insert(code, std::move(flat));
}

QByteArray TChatServer::Encode(int code, const QString& inner) {
    return BuildProtocolPacket(code, inner);
}

int TChatServer::PacketCode(const QByteArray& packet) {
    // The envelope's writer puts the code first: {"protocol":10006,...
    static const QByteArray head("{\"protocol\":");
    if (!packet.startsWith(head))
        return 0;
    // Reads exactly five characters, so only five-digit codes work: a code of 999 would take in
    // the comma behind it and give 0, which callers read as no envelope.
    return packet.mid(head.size(), 5).toInt();
}

bool TChatServer::WholePackets(const QByteArray& bytes) {
    // Each packet ends with a zero byte. Empty input is refused here, and two zeros in a row make
    // an empty piece, which has no code and is refused below.
    if (!bytes.endsWith('\0'))
        return false;
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype end = bytes.indexOf('\0', from);
        if (PacketCode(bytes.mid(from, end - from)) == 0)
            return false;
        from = end + 1;
    }
    return true;
}

void TChatServer::Send(TChatSession* session, int code, const QString& inner) {
    session->Send(Encode(code, inner));
}

bool TChatServer::FitsMessageLimit(TChatSession* sender, const QByteArray& packet) {
    // Measured on the encoded packet, envelope included. With a limit of 65536 a packet of exactly
    // that size passes, and one byte more is refused with a notice naming 64KB.
    const int limit = FSettings.MaxMessageBytes;
    if (packet.size() <= limit)
        return true;
    Notify(sender, QStringLiteral("消息内容过长（超过%1KB），未能发送！").arg(limit / 1024));
    return false;
}

bool TChatServer::MayQueueHistory(TChatSession* sender) {
    // The set lists who has been told since the queue filled up. While it is empty the refusal is
    // the first and raises the alert; after that each user gets one notice. Room in the queue
    // clears it, so the next time it fills everyone is told again.
    if (!FRoomStore.Full()) {
        FToldStorageFull.clear();
        return true;
    }
    if (FToldStorageFull.isEmpty())
        WriteAlert(QStringLiteral("vornex-chatd"),
                   QStringLiteral("room history waiting for the database reached %1 items: room "
                                  "messages are refused until it is written")
                       .arg(FSettings.HistoryQueueItems));
    const QString id = sender->Account.OperID.toLower();
    if (!FToldStorageFull.contains(id)) {
        FToldStorageFull.insert(id);
        Notify(sender, QStringLiteral("服务器存储空间不足，消息未能保存，请稍后再试"));
    }
    return false;
}

void TChatServer::NotStored(TChatSession* sender, const QString& what) {
    Notify(sender, QStringLiteral("服务器未能保存，请稍后再试"));
    // The sender is told every time, but the alert is limited per address; the count of entries
    // left out goes into the next one let through.
    int skipped = 0;
    if (!FStoreAlerts.Allow(sender->Peer, &skipped))
        return;
    QString entry = what + QStringLiteral(" of ") + sender->Account.OperID +
                    QStringLiteral(" not stored: the database refused it");
    if (skipped > 0)
        entry += QStringLiteral(" (%1 earlier entries left out)").arg(skipped);
    WriteAlert(QStringLiteral("vornex-chatd"), entry);
}

// A system notification is the answer every client shows.
void TChatServer::Notify(TChatSession* session, const QString& text) {
    Send(session, protocol::SEND_NOTICE,
         wire::TJsonWriter().Add("roomid", -1).Add("noticetype", 99).Add("content", text).Text());
}

bool TChatServer::WithinFloodLimit(TChatSession* session, TFloodLimiter::TKind kind,
                                   qsizetype size) {
    // Only Pass lets the packet through. Tell refuses it with a notice and Refuse does so
    // silently, so that a flood does not cause a flood of answers.
    switch (FFlood.Check(session->Flood, session->Account.Type, kind, size)) {
    case TFloodLimiter::TVerdict::Pass:
        return true;
    case TFloodLimiter::TVerdict::Tell:
        Notify(session, QStringLiteral("您发送消息过于频繁，请稍后再发。"));
        break;
    case TFloodLimiter::TVerdict::Refuse:
        break;
    case TFloodLimiter::TVerdict::Disconnect:
        WriteLog(QStringLiteral("vornex-chatd"),
                 QStringLiteral("%1 from %2 disconnected: over the flood limit for %3 s")
                     .arg(session->Account.OperID, session->Peer.Text())
                     .arg(FSettings.Flood.DisconnectSec));
        // The reason is sent before the eviction, which closes gracefully instead of dropping the
        // connection.
        Send(session, protocol::DISCONNECT_USER,
             wire::TJsonWriter()
                 .Add("reason", QStringLiteral("发送消息过于频繁，已被断开连接。"))
                 .Text());
        Evict(session, true);
        break;
    }
    return false;
}

TChatSession* TChatServer::Online(const QString& userId) const {
    // Keys are the lower-case ids set by Admit. An unknown user gives a null pointer.
    return FOnline.value(userId.toLower());
}

const TAccount* TChatServer::OnlineAccount(const QString& userId) const {
    // The account lives inside its session, so the pointer must not be kept beyond the session's
    // life.
    if (const TChatSession* s = Online(userId))
        return &s->Account;
    return FCluster ? FCluster->RemoteAccount(userId) : nullptr;
}

bool TChatServer::SendToUser(const QString& userId, const QByteArray& packet, bool logOut) {
    if (TChatSession* s = Online(userId)) {
        s->Send(packet);
        if (logOut)
            Evict(s, true);
        return true;
    }
    // Without a callback, true means only that the packet was handed on to another node, not that
    // it arrived.
    return FCluster && FCluster->ToUser(userId, packet, logOut, {});
}

void TChatServer::ToDepartment(const QString& deptId, bool withAdmins, const QByteArray& packet,
                               const QByteArray& staffPacket) {
    ToDepartmentHere(deptId, withAdmins, packet, staffPacket);
    if (FCluster)
        FCluster->ToDepartment(deptId, withAdmins, packet, staffPacket);
}

void TChatServer::ToDepartmentHere(const QString& deptId, bool withAdmins, const QByteArray& packet,
                                   const QByteArray& staffPacket) {
    for (TChatSession* s : std::as_const(FOnline)) {
        const TAccount& a = s->Account;
        const bool admin = a.Type == usertype::Admin;
        const bool ownDept = SameId(a.DeptID, deptId);
        // An empty deptId reaches everyone online. Otherwise the user must belong to the
        // department, or be an administrator when withAdmins is set.
        if (!deptId.isEmpty() && !ownDept && !(withAdmins && admin))
            continue;
        // Administrators and the department's own service staff get staffPacket; when that is
        // empty, all get the same packet.
        const bool staff = admin || (a.Type == usertype::Service && ownDept);
        s->Send(staff && !staffPacket.isEmpty() ? staffPacket : packet);
    }
}

void TChatServer::Accept(int descriptor) {
    Adopt(descriptor, {});
}

TChatSession* TChatServer::Adopt(int descriptor, std::unique_ptr<TSessionFraming> framing) {
    // The session has no Qt parent. FSessions keeps it until Closed schedules its deletion or the
    // destructor deletes it.
    auto* session = new TChatSession(descriptor, FPoller, nullptr, std::move(framing));
    session->OnPacket = [this](TChatSession* s, const QString& p) { Dispatch(s, p); };
    session->OnClosed = [this](TChatSession* s) { Closed(s); };
    session->OnPending = [this](TChatSession* s) { Pending(s); };
    session->OnWaiting = [this](TChatSession* s) { Waiting(s); };
    FSessions.push_back(session);
    return session;
}

void TChatServer::Pending(TChatSession* session) {
    // However many packets a session queues, it is listed once and flushed once.
    if (session->PendingListed)
        return;
    session->PendingListed = true;
    FPending.push_back(session);
    PassEndSoon();
}

void TChatServer::Waiting(TChatSession* session) {
    if (std::exchange(session->WaitingListed, true))
        return;
    FWaiting.push_back(session);
    // A running timer is left alone: sessions listed later join the same round, and a steady
    // stream of them cannot put it off.
    if (!FWaitTimer.isActive())
        FWaitTimer.start();
}

void TChatServer::WriteWaiting() {
    // The list is taken over before the walk, and each flag is cleared before its flush, so a
    // session may list itself again for the next round without changing the list being read.
    const std::vector<TChatSession*> waiting = std::exchange(FWaiting, {});
    for (TChatSession* s : waiting) {
        s->WaitingListed = false;
        s->Flush();
    }
}

// Work queued outside a pass (by a finished login check, a timer) is done soon after.
void TChatServer::PassEndSoon() {
    // Inside a pass OnPassEnd does the work anyway. Outside one, the flag lets many requests share
    // a single posted call.
    if (!FPoller.InPass() && !FWritePosted) {
        FWritePosted = true;
        QMetaObject::invokeMethod(this, &TChatServer::WritePending, Qt::QueuedConnection);
    }
}

void TChatServer::WritePending() {
    // Cleared first, so that work queued by the flushes below can post another call.
    FWritePosted = false;
    const std::vector<TChatSession*> pending = std::exchange(FPending, {});
    for (TChatSession* s : pending) {
        s->PendingListed = false;
        s->Flush();
    }
    // The pass's room history in one transaction, after the members have it.
    FRoomStore.Commit();
}

void TChatServer::Malformed(TChatSession* session, const QString& what, const QString& packet) {
    // The count covers the session's whole life and grows even when the log limiter keeps the
    // entry out. With a limit of 3, the third bad packet drops the session.
    const int limit = session->LoggedIn ? MaxMalformed : MaxMalformedBeforeLogin;
    int skipped = 0;
    if (FLogLimiter.Allow(session->Peer, &skipped)) {
        QString entry = what + QLatin1String(" from ") + session->Peer.Text();
        if (skipped > 0)
            entry += QStringLiteral(" (%1 earlier entries left out)").arg(skipped);
        WriteLog(QStringLiteral("vornex-chatd"),
                 entry + QLatin1String("\r\n") + packet.left(LoggedPacketChars));
    }
    if (++session->Malformed >= limit)
        session->Drop();
}

void TChatServer::Dispatch(TChatSession* session, const QString& packet) {
    // A client sends its first requests right behind the login; they wait for its answer.
    if (session->Waiting)
        Hold(session, packet);
    else
        DispatchNow(session, packet);
}

void TChatServer::Hold(TChatSession* session, const QString& packet) {
    const bool loggedIn = session->LoggedIn;
    const qsizetype chars = session->HeldChars + packet.size();
    // Three bounds apply: packets and characters for the session, and characters over all
    // sessions. A packet beyond one of them is discarded and the session stays connected.
    if (session->Held.size() >= (loggedIn ? MaxHeldPacketsLoggedIn : MaxHeldPackets) ||
        chars > (loggedIn ? MaxHeldCharsLoggedIn : MaxHeldChars) ||
        FHeldChars + packet.size() > MaxHeldCharsTotal)
        return; // more than any client sends while it waits
    session->Held.append(packet);
    session->HeldChars = chars;
    FHeldChars += packet.size();
}

void TChatServer::DropHeld(TChatSession* session) {
    // FHeldChars is the sum of the sessions' HeldChars. Hold adds to both and this takes the
    // session's share back, so Held must not be cleared anywhere without it.
    FHeldChars -= session->HeldChars;
    session->HeldChars = 0;
    session->Held.clear();
}

void TChatServer::Defer(TChatSession* session, std::function<void(TServerDatabase&)> read,
                        std::function<void(TChatSession*)> done) {
    // Waiting is a counter, so several reads may be under way at once; packets are held until the
    // last is answered.
    ++session->Waiting;
    const QPointer<TChatSession> guard(session);
    // The first function runs on a worker with the database it is given and must not touch
    // sessions or handlers; the second runs on the event loop with the session. The guard turns
    // null if the session is deleted meanwhile, and it is tested only on the event loop.
    FWorkers->Post([this, guard, read = std::move(read),
                    done = std::move(done)](TServerDatabase& db, bool ok) mutable {
        // Without a usable database the read is skipped, but the answer below is still posted;
        // otherwise the session would wait for good.
        if (ok)
            read(db);
        QMetaObject::invokeMethod(
            this,
            [this, guard, done = std::move(done)] {
                if (!guard || guard->IsClosing())
                    return;
                // Counted down before the answer runs, so that it may defer again; ReleaseHeld
                // then sees the session waiting and leaves the packets held.
                --guard->Waiting;
                done(guard);
                ReleaseHeld(guard);
            },
            Qt::QueuedConnection);
    });
}

void TChatServer::ReleaseHeld(TChatSession* session) {
    if (session->IsClosing() || session->Waiting)
        return;
    const QPointer<TChatSession> guard(session);
    // Copied and cleared before the loop, since a packet may make the session wait again and Hold
    // then fills the same list. With A, B and C held and A deferring a read, B and C go back in
    // that order.
    const QStringList held = session->Held;
    DropHeld(session);
    for (int i = 0; i < held.size(); ++i) {
        if (!guard || guard->IsClosing())
            return;
        if (guard->Waiting) {
            // Waiting again (a repeated login): the rest stays held, in order.
            for (int j = i; j < held.size(); ++j)
                Hold(guard, held[j]);
            return;
        }
        DispatchNow(guard, held[i]);
    }
}

void TChatServer::DispatchNow(TChatSession* session, const QString& packet) {
    int code = 0, version = 0;
    QString data;
    bool ok = false;
    QString error = QStringLiteral("empty packet");
    // An empty packet is malformed without asking a parser (twice) to say so.
    if (!packet.isEmpty()) {
        // The quick scan takes the envelope apart without building JSON. The full parser runs only
        // when the scan gives up, and it also supplies the error text.
        ok = ScanEnvelope(packet, code, data, version);
        if (!ok) {
            const QJsonObject envelope = wire::ParseObject(packet, &ok, &error);
            code = wire::Int(envelope, QLatin1String("protocol"));
            version = wire::Int(envelope, QLatin1String("version"));
            data = wire::TextOf(envelope.value(QLatin1String("data")));
        }
    }
    if (!ok) {
        Malformed(session, QStringLiteral("unreadable packet: ") + error, packet);
        return;
    }
    const auto flatHandler = FFlatHandlers.constFind(code);
    TFlatObject flat;
    const bool isFlat = flatHandler != FFlatHandlers.constEnd() && flat.Scan(data);
    // Blank data counts as a request without fields: ok stays true and the handler gets an empty
    // object.
    const QJsonObject inner =
        isFlat || data.trimmed().isEmpty() ? QJsonObject() : wire::ParseObject(data, &ok, &error);
    if (!ok) {
        Malformed(session, QStringLiteral("unreadable request: ") + error, packet);
        return;
    }
    // Login is handled ahead of the login check and the flood limit. It reads inner, which stays
    // empty for flat data, so this code must not be given a flat handler.
    if (code == protocol::LOGIN) {
        FLogin->Handle(session, inner, version);
        return;
    }
    // Before login nothing but the login answer is given.
    if (!session->LoggedIn)
        return;
    // Codes without a kind are not limited. The size is that of the decoded text in UTF-16 units,
    // not bytes.
    if (const auto kind = TFloodLimiter::KindOf(code);
        kind && !WithinFloodLimit(session, *kind, packet.size()))
        return;
    if (isFlat) {
        (*flatHandler)(session, flat);
        return;
    }
    // A code without a handler is ignored and does not count as malformed.
    const auto handler = FHandlers.constFind(code);
    if (handler != FHandlers.constEnd())
        (*handler)(session, inner);
}

QString TChatServer::Shared(const QString& text) {
    // QString shares its buffer between copies, so returning the stored one lets equal texts use
    // the same memory. It suits values that repeat over many accounts, since each new text adds an
    // entry.
    const auto it = FShared.constFind(text);
    if (it != FShared.constEnd())
        return *it;
    FShared.insert(text);
    return text;
}

void TChatServer::Admit(TChatSession* session, const TAccount& account) {
    session->Account = account;
    // One copy of what a department's sessions share.
    TAccount& a = session->Account;
    for (QString* text : {&a.DeptID, &a.DeptName, &a.EnumModule, &a.UpOperID, &a.IBOperID,
                          &a.VipSDate, &a.VipEDate})
        *text = Shared(*text);
    // The session's copy of the account does without the password; the caller's account is left as
    // it was.
    a.Password.clear();
    session->Key = account.OperID.toLower();
    session->LoggedIn = true;
    session->LoginTime = QDateTime::currentDateTime();
    session->AllowLargePackets();
    // A session already listed under this key is replaced in the map, which Leave allows for.
    FOnline.insert(session->Key, session);
    session->Stay = std::make_shared<TLoginStay>();
    session->Stay->OperId = account.OperID;
    session->Stay->Up = session->LoginTime;
    // The job holds its own reference to the stay and can write the log even if the session is
    // gone by then. The stay is filled in before it is posted.
    FWorkers->Post([stay = session->Stay](TServerDatabase& db, bool ok) {
        if (ok) {
            TAccountStore store(db);
            store.NoteLogin(stay->OperId, stay->Up);
            store.OpenLoginLog(*stay);
        }
    });
}

void TChatServer::Leave(TChatSession* session) {
    // Evict leaves first and Closed leaves again when the connection ends; the second call stops
    // here, so the hooks run and the log is closed once.
    if (!session->LoggedIn)
        return;
    // The hooks run while the session is still logged in and its account is intact.
    for (const TSessionHook& hook : OnLeaving)
        hook(session);
    // A newer login of the same user may have taken the key. Removing it unchecked would take that
    // session offline.
    if (FOnline.value(session->Key) == session)
        FOnline.remove(session->Key);
    session->LoggedIn = false;
    FAccounts.CloseLoginLog(*session->Stay, QDateTime::currentDateTime());
}

void TChatServer::Evict(TChatSession* session, bool graceful) {
    // The user goes offline at once, even if a graceful close still has bytes to write.
    Leave(session);
    if (graceful)
        session->CloseGracefully();
    else
        session->Drop();
}

void TChatServer::Closed(TChatSession* session) {
    Leave(session);
    FLogin->Cancel(session);
    DropHeld(session);
    // These lists hold plain pointers, so the session has to leave each of them before it is
    // deleted.
    FSessions.erase(std::remove(FSessions.begin(), FSessions.end(), session), FSessions.end());
    if (session->PendingListed)
        FPending.erase(std::remove(FPending.begin(), FPending.end(), session), FPending.end());
    if (session->WaitingListed)
        FWaiting.erase(std::remove(FWaiting.begin(), FWaiting.end(), session), FWaiting.end());
    session->OnPacket = nullptr;
    session->OnClosed = nullptr;
    // Deleted only once control is back in the event loop: this call comes from the session
    // itself, and a flush round may still hold its pointer in the list it took over.
    session->deleteLater();
}

void TChatServer::Sweep() {
    const qint64 idleMs = qint64(FSettings.IdleTimeoutSec) * 1000;
    const qint64 loginMs = qint64(FSettings.LoginTimeoutSec) * 1000;
    for (TChatSession* s : FSessions) {
        if (s->IsClosing())
            continue;
        // A limit of 0 switches that check off. The login limit spares a session whose deferred
        // read is still running, so a slow database does not cut off a client that has already
        // asked to log in.
        if ((idleMs > 0 && s->SilentMs() > idleMs) ||
            (!s->LoggedIn && !s->Waiting && loginMs > 0 && s->AgeMs() > loginMs))
            Evict(s, false);
    }
}

void TChatServer::DeliverPhoneReply(const QString& toUser, const QString& phoneNum,
                                    const QString& content) {
    // The queued call carries copies of the texts and runs on the server's own thread, so the
    // caller may be on another one.
    QMetaObject::invokeMethod(
        this, [this, toUser, phoneNum, content] { FPhone->Reply(toUser, phoneNum, content); },
        Qt::QueuedConnection);
}
