#include "cluster/uClusterRooms.h"

#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "net/uChatSession.h"
#include "shell/KestLogUnit.h"
#include "shell/uGbk.h"
#include "store/uRoomStore.h"
#include "store/uServerDatabase.h"
#include "uChatServer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace protocol;

// Traffic whose order matters: every member gets it in the order Redis took it.
bool Ordered(int code) {
    return code == SEND_MES || code == SEND_CMD || code == IMAGE_UPLOAD_END || code == PLAY_MUSIC;
}

constexpr size_t SeenWindow = 256;
constexpr int RefillCount = 1000; // of each code, at most

QByteArray MembersKey(int roomId) {
    return TClusterBus::Name("members", QByteArray::number(roomId));
}

QByteArray KeyOf(const QString& userId) {
    return userId.toLower().toUtf8();
}

// The inner object of an encoded packet.
QJsonObject Inner(const QByteArray& packet) {
    int code = 0, version = 0;
    QString data;
    const QString text = gbk::Decode(QByteArrayView(packet.constData(), packet.size() - 1));
    return ResolveProtocolData(text, code, data, version) ? wire::ParseObject(data) : QJsonObject();
}

// "u1|" as a kick or an appointment names its user.
QString Barred(QString id) {
    while (id.endsWith(QLatin1Char('|')))
        id.chop(1);
    return id.trimmed();
}

QByteArray MemberValue(const QByteArray& node, const TAccount& m) {
    return QJsonDocument(QJsonObject{{QStringLiteral("n"), QString::fromUtf8(node)},
                                     {QStringLiteral("i"), m.OperID},
                                     {QStringLiteral("u"), m.OperName},
                                     {QStringLiteral("t"), m.Type},
                                     {QStringLiteral("x"), m.WireSex()}})
        .toJson(QJsonDocument::Compact);
}

bool ParseMember(const QByteArray& value, QByteArray& node, TAccount& m) {
    const QJsonObject o = QJsonDocument::fromJson(value).object();
    node = o.value(QLatin1String("n")).toString().toUtf8();
    m.OperID = o.value(QLatin1String("i")).toString();
    m.OperName = o.value(QLatin1String("u")).toString();
    m.Type = o.value(QLatin1String("t")).toInt();
    m.Male = o.value(QLatin1String("x")).toInt() == 0;
    return !node.isEmpty() && !m.OperID.isEmpty();
}

// The member an entry notice announces.
TAccount EnteredMember(const QJsonObject& inner) {
    TAccount m;
    m.OperID = wire::Str(inner, QLatin1String("userid"));
    m.OperName = wire::Str(inner, QLatin1String("username"));
    m.Type = wire::Int(inner, QLatin1String("usertype"));
    m.Male = wire::Int(inner, QLatin1String("sex")) == 0;
    return m;
}

} // namespace

TClusterRooms::TClusterRooms(TChatServer& server, TClusterBus& bus,
                             const std::map<int, TRoom>& rooms)
    : FServer(server)
    , FBus(bus)
    , FRooms(rooms)
    , FLog(std::make_unique<TClusterLog>(bus, TClusterBus::Name("rooms"))) {
    FLog->OnEntry = [this](const QByteArrayList& fields, const QByteArray& body) {
        Received(fields, body);
    };
    FLog->OnGap = [this] { Refill(); };
    FLog->Start();
}

TClusterRooms::~TClusterRooms() = default;

// Entries: the kind ("R" ordered, "S" delivered here already), the node, its running number, the
// history id (0: not stored), the room; the packet as the body.
void TClusterRooms::Publish(const TRoom& room, const QByteArray& packet, const THistoryItem* item,
                            int keep) {
    const int code = TChatServer::PacketCode(packet);
    if (FBus.IsReady() && Ordered(code)) {
        FQueued.push_back(
            {room.RoomID, packet, item ? std::optional<THistoryItem>(*item) : std::nullopt, keep});
        if (!std::exchange(FFlushPosted, true))
            QMetaObject::invokeMethod(
                &FBus, [this] { Flush(); }, Qt::QueuedConnection);
        return;
    }
    const qint64 historyId = item ? FServer.RoomStore().AddHistory(*item, keep) : 0;
    if (item && historyId == 0) {
        Refused(*item);
        return;
    }
    Deliver(room.RoomID, packet, historyId);
    Apply(room, code, packet);
    const quint64 seq = ++FSeq;
    // Entries and departures missed meanwhile come with the rooms' hashes when Redis is back.
    Append(seq,
           FBus.Compose("S",
                        {QByteArray::number(seq), QByteArray::number(historyId),
                         QByteArray::number(room.RoomID)},
                        packet),
           code != ENTER_ROOM && code != EXIT_ROOM);
}

// The pass's ordered traffic: stored, then appended in the order it was accepted; this node's
// members get it when it is read back.
void TClusterRooms::Flush() {
    FFlushPosted = false;
    const std::vector<TQueued> queued = std::exchange(FQueued, {});
    QList<THistoryItem> items;
    QList<int> keeps;
    for (const TQueued& q : queued)
        if (q.Item) {
            items << *q.Item;
            keeps << q.Keep;
        }
    const QList<qint64> ids = FServer.RoomStore().AddHistory(items, keeps);
    qsizetype next = 0;
    for (const TQueued& q : queued) {
        const qint64 historyId = q.Item ? ids.value(next++) : 0;
        if (q.Item && historyId == 0) {
            Refused(*q.Item);
            continue;
        }
        const quint64 seq = ++FSeq;
        const bool ready = FBus.IsReady();
        if (ready)
            FPending.emplace(seq, TPending{q.RoomID, q.Packet, historyId});
        else
            Deliver(q.RoomID, q.Packet, historyId);
        Append(seq,
               FBus.Compose(ready ? "R" : "S",
                            {QByteArray::number(seq), QByteArray::number(historyId),
                             QByteArray::number(q.RoomID)},
                            q.Packet),
               true);
    }
}

// A node relays only what the shared history holds: what it could not store goes nowhere, and
// its sender is told (the refusal itself is in the log).
void TClusterRooms::Refused(const THistoryItem& item) {
    if (TChatSession* sender = FServer.Online(item.FromUser))
        FServer.NotStored(sender, QStringLiteral("a room message"));
}

void TClusterRooms::Append(quint64 seq, const QByteArray& message, bool keep) {
    // Not before the outbox (appended when the bus is ready again), or the others would take
    // what it holds for repeats.
    if (!FBus.IsReady()) {
        Unsent(seq, message, keep);
        return;
    }
    const bool sent = FBus.Append(TClusterBus::Name("rooms"), message,
                                  [this, seq, message, keep](const TRedisReply* reply) {
                                      if (!reply)
                                          Unsent(seq, message, keep);
                                      else if (reply->IsError())
                                          Unsent(seq, message, false); // refused: would be again
                                  });
    if (!sent)
        Unsent(seq, message, keep);
}

// Maybe never in the stream: this node's members get it now, the others when the outbox is
// appended (or never, when it was refused).
void TClusterRooms::Unsent(quint64 seq, const QByteArray& message, bool keep) {
    if (const auto it = FPending.find(seq); it != FPending.end()) {
        Deliver(it->second.RoomID, it->second.Packet, it->second.HistoryId);
        FPending.erase(it);
    }
    if (keep && FOutbox.size() < size_t(TClusterBus::StreamLength))
        FOutbox.emplace(seq, message);
}

// This node's own members as the room's hash lists them.
void TClusterRooms::Apply(const TRoom& room, int code, const QByteArray& packet) {
    if (code != ENTER_ROOM && code != EXIT_ROOM)
        return;
    const QString userId = wire::Str(Inner(packet), QLatin1String("userid"));
    if (code == EXIT_ROOM) {
        FBus.Command({"HDEL", MembersKey(room.RoomID), KeyOf(userId)});
        return;
    }
    if (const TChatSession* s = FServer.Online(userId))
        FBus.Command(
            {"HSET", MembersKey(room.RoomID), KeyOf(userId), MemberValue(FBus.Node(), s->Account)});
}

void TClusterRooms::Deliver(int roomId, const QByteArray& packet, qint64 historyId) {
    OnDeliver(roomId, packet);
    Seen(roomId, historyId);
}

void TClusterRooms::Seen(int roomId, qint64 historyId) {
    if (historyId <= 0)
        return;
    TSeen& seen = FSeen[roomId];
    if (seen.Set.contains(historyId))
        return;
    seen.Ids.push_back(historyId);
    seen.Set.insert(historyId);
    if (seen.Ids.size() <= SeenWindow)
        return;
    seen.Floor = qMax(seen.Floor, seen.Ids.front());
    seen.Set.remove(seen.Ids.front());
    seen.Ids.pop_front();
}

// Anything stored since Redis was first reached and not seen here is on its way (maybe in
// another node's outbox).
bool TClusterRooms::Replayable(int roomId, qint64 historyId) const {
    if (!FHorizonSet || historyId <= FHorizon)
        return true;
    const auto seen = FSeen.constFind(roomId);
    return seen != FSeen.constEnd() && (seen->Set.contains(historyId) || historyId <= seen->Floor);
}

void TClusterRooms::Received(const QByteArrayList& fields, const QByteArray& body) {
    if (fields.size() < 5 || !TChatServer::WholePackets(body))
        return;
    const quint64 seq = fields[2].toULongLong();
    const qint64 historyId = fields[3].toLongLong();
    const int roomId = fields[4].toInt();
    if (fields[1] == FBus.Node()) {
        // This node's ordered traffic is back: its members get it now, in Redis's order.
        const auto it = fields[0] == "R" ? FPending.find(seq) : FPending.end();
        if (it != FPending.end()) {
            Deliver(it->second.RoomID, it->second.Packet, it->second.HistoryId);
            FPending.erase(it);
        }
        return;
    }
    // Appended again from an outbox after it had reached Redis, or delivered by a refill.
    quint64& last = FLastSeq[fields[1]];
    if (seq <= last || (historyId > 0 && FRefilled.contains(historyId)))
        return;
    last = seq;
    if (!FRooms.count(roomId)) {
        RoomsChanged(); // a room created on another node
        if (!FRooms.count(roomId))
            return;
    }
    switch (TChatServer::PacketCode(body)) {
    case ENTER_ROOM:
        if (const TAccount member = EnteredMember(Inner(body)); !member.OperID.isEmpty())
            Entered(roomId, fields[1], member, true);
        return;
    case EXIT_ROOM:
        Left(roomId, wire::Str(Inner(body), QLatin1String("userid")));
        return;
    case KICK_USER:
        OnReload();
        Deliver(roomId, body, 0);
        OnKicked(roomId, Barred(wire::Str(Inner(body), QLatin1String("userid"))));
        return;
    case CHANGE_BACK_LIST:
        OnReload();
        Deliver(roomId, body, 0);
        OnBlacklistChanged(roomId);
        return;
    case SEND_NOTICE:
    case SET_ASSISTANT:
    case CHANGE_ASSISTANT:
        OnReload(); // the room's notice and lists are in the database
        break;
    default:
        break;
    }
    Deliver(roomId, body, historyId);
}

void TClusterRooms::Entered(int roomId, const QByteArray& node, const TAccount& member, bool tell) {
    const QString key = QString::fromUtf8(KeyOf(member.OperID));
    FRemote[roomId].insert(key, {node, MemberValue(node, member)});
    FTouched[roomId].insert(key);
    OnEntered(roomId, member, tell);
}

void TClusterRooms::Left(int roomId, const QString& userId) {
    const QString key = QString::fromUtf8(KeyOf(userId));
    if (const auto room = FRemote.find(roomId); room != FRemote.end())
        room->remove(key);
    FTouched[roomId].insert(key);
    OnLeft(roomId, userId);
}

void TClusterRooms::RoomsChanged() {
    OnReload();
    QSet<int> now;
    for (const auto& [id, room] : FRooms)
        now.insert(id);
    for (int id : std::as_const(FKnownRooms))
        if (!now.contains(id)) {
            FRemote.remove(id);
            FSeen.remove(id);
            FBus.Command({"DEL", MembersKey(id)});
        }
    FKnownRooms = now;
}

qint64 TClusterRooms::NewestStored() {
    return FServer.Database()
        .Scalar(QStringLiteral("SELECT MAX(ID) FROM vx_room_history"))
        .toLongLong();
}

void TClusterRooms::Ready() {
    // Stored before Redis was first reached and not seen arriving: never on its way.
    if (!std::exchange(FHorizonSet, true))
        FHorizon = NewestStored();
    // What the others missed while Redis was away, before anything new.
    const auto outbox = std::exchange(FOutbox, {});
    for (const auto& [seq, message] : outbox)
        Append(seq, message, true);
    FKnownRooms.clear();
    for (const auto& [id, room] : FRooms) {
        FKnownRooms.insert(id);
        for (const TChatSession* m : room.Members)
            FBus.Command({"HSET", MembersKey(id), KeyOf(m->Account.OperID),
                          MemberValue(FBus.Node(), m->Account)});
    }
}

void TClusterRooms::Lost() {
    // This node's members do not wait for Redis: they get what has not come back now, in order,
    // and then what was still to be appended.
    const auto pending = std::exchange(FPending, {});
    for (const auto& [seq, p] : pending)
        Deliver(p.RoomID, p.Packet, p.HistoryId);
    Flush();
}

// Entries were lost from the stream: this node's rooms get from the database what was stored
// after what they saw (messages, instructions, pictures), and their members are told that more
// may be missing (music, notices, kicks are not stored).
void TClusterRooms::Refill() {
    // Its own traffic still on its way may be lost too.
    const auto pending = std::exchange(FPending, {});
    for (const auto& [seq, p] : pending)
        Deliver(p.RoomID, p.Packet, p.HistoryId);
    FRefilled.clear();
    TRoomStore& store = FServer.RoomStore();
    const qint64 newest = NewestStored();
    for (const auto& [id, room] : FRooms) {
        if (room.Members.empty())
            continue;
        const int roomId = id;
        const TSeen seen = FSeen.value(roomId);
        const qint64 after = qMax(FHorizon, seen.Floor);
        QList<THistoryItem> items;
        for (int code : {SEND_MES, SEND_CMD, IMAGE_UPLOAD_END})
            items += store.History(roomId, code, RefillCount, after);
        std::sort(items.begin(), items.end(),
                  [](const THistoryItem& a, const THistoryItem& b) { return a.Seq < b.Seq; });
        for (const THistoryItem& item : std::as_const(items)) {
            if (seen.Set.contains(item.Seq))
                continue;
            Deliver(roomId, ItemPacket(item, true), item.Seq);
            FRefilled.insert(item.Seq);
        }
        THistoryItem notice;
        notice.RoomID = roomId;
        notice.Code = SEND_MES;
        notice.FromNickName = QStringLiteral("系统提示");
        notice.FromUserType = usertype::Admin;
        notice.CreateDate =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        notice.Content = QStringLiteral("与其他服务器的连接中断过：以上消息从历史记录补齐，"
                                        "这段时间的背景音乐、公告等可能没有收到。");
        OnDeliver(roomId, ItemPacket(notice, false));
    }
    // What is stored by now has come or comes with the stream.
    FHorizon = qMax(FHorizon, newest);
    WriteLog(QStringLiteral("vornex-chatd"),
             QStringLiteral("room traffic was lost from Redis; rooms refilled from the database"));
}

void TClusterRooms::ReadMembers(const QSet<QByteArray>& living) {
    for (const auto& [id, room] : FRooms) {
        const int roomId = id;
        FTouched[roomId].clear();
        FBus.Command({"HGETALL", MembersKey(roomId)},
                     [this, roomId, living](const TRedisReply* reply) {
                         if (reply && reply->Kind == TRedisReply::Array)
                             ApplyMembers(roomId, *reply, living);
                     });
    }
}

// The room's hash as read: members on other nodes that this node missed enter or leave quietly
// (those that came or went since the read was asked for are known better already), and this
// node's own entries are put right.
void TClusterRooms::ApplyMembers(int roomId, const TRedisReply& hash,
                                 const QSet<QByteArray>& living) {
    const auto room = FRooms.find(roomId);
    if (room == FRooms.end())
        return;
    const QSet<QString> touched = FTouched.take(roomId);
    QHash<QString, TRemoteMember> read;
    QHash<QString, TAccount> accounts;
    QSet<QString> ownListed;
    for (qsizetype i = 0; i + 1 < hash.Items.size(); i += 2) {
        const QString key = QString::fromUtf8(hash.Items[i].Text);
        QByteArray node;
        TAccount member;
        if (!ParseMember(hash.Items[i + 1].Text, node, member))
            continue;
        if (node == FBus.Node()) {
            ownListed.insert(key);
            continue;
        }
        read.insert(key, {node, hash.Items[i + 1].Text});
        accounts.insert(key, member);
    }
    QSet<QString> local;
    for (const TChatSession* m : room->second.Members)
        local.insert(m->Key);
    for (const QString& key : std::as_const(ownListed))
        if (!local.contains(key))
            FBus.Command({"HDEL", MembersKey(roomId), key.toUtf8()});
    const QHash<QString, TRemoteMember> known = FRemote.value(roomId);
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        if (!read.contains(it.key()) && !touched.contains(it.key()) && living.contains(it->Node))
            Left(roomId, it.key());
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        const auto was = known.constFind(it.key());
        if (touched.contains(it.key()) || local.contains(it.key()) ||
            (was != known.constEnd() && was->Node == it->Node))
            continue;
        Entered(roomId, it->Node, accounts.value(it.key()), false);
    }
}

QSet<QByteArray> TClusterRooms::Nodes() const {
    QSet<QByteArray> nodes;
    for (const auto& room : FRemote)
        for (const TRemoteMember& m : room)
            nodes.insert(m.Node);
    return nodes;
}

void TClusterRooms::Purge(const QByteArray& node) {
    const QList<int> rooms = FRemote.keys();
    for (int roomId : rooms) {
        QStringList gone;
        const QHash<QString, TRemoteMember>& members = FRemote[roomId];
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            if (it->Node == node)
                gone << it.key();
        for (const QString& key : std::as_const(gone)) {
            FBus.Eval("if redis.call('HGET', KEYS[1], ARGV[1]) == ARGV[2] then "
                      "redis.call('HDEL', KEYS[1], ARGV[1]) end",
                      {MembersKey(roomId)}, {key.toUtf8(), FRemote[roomId].value(key).Value});
            Left(roomId, key);
        }
    }
}

QList<QList<QByteArray>> TClusterRooms::FarewellCommands() const {
    QList<QList<QByteArray>> commands;
    for (const auto& [id, room] : FRooms)
        for (const TChatSession* m : room.Members)
            commands << QList<QByteArray>{"HDEL", MembersKey(id), KeyOf(m->Account.OperID)};
    return commands;
}
