#include "cluster/uCluster.h"

#include "cluster/uClusterRooms.h"
#include "link/uProtocolConstant.h"
#include "net/uChatSession.h"
#include "shell/KestLogUnit.h"
#include "uChatServer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// KEYS[1] an online key; ARGV: the value, its time to live (ms). Writes the key when nobody
// holds it (and answers nil), or answers the holder's value.
const QByteArray ClaimScript = R"(
local cur = redis.call('GET', KEYS[1])
if cur then return cur end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
return false)";

// KEYS: online keys; ARGV[1] the time to live, then one value per key. A key holding its value
// lives on, a missing one is written again, and the keys another session holds are answered.
const QByteArray RefreshScript = R"(
local lost = {}
for i, key in ipairs(KEYS) do
  local cur = redis.call('GET', key)
  if cur == ARGV[i + 1] then redis.call('PEXPIRE', key, ARGV[1])
  elseif not cur then redis.call('SET', key, ARGV[i + 1], 'PX', ARGV[1])
  else lost[#lost + 1] = key end
end
return lost)";

// KEYS[1]; ARGV: the value expected and the new one ("" deletes). A key another session holds
// stays as it is.
const QByteArray SwapScript = R"(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
if ARGV[2] == '' then redis.call('DEL', KEYS[1]) else redis.call('SET', KEYS[1], ARGV[2], 'KEEPTTL') end
return 1)";

// KEYS: the user's inbox and channel; ARGV: the entry, the publication, the inbox's length and
// time to live (ms). Answers the entry's id.
const QByteArray DeliverScript = R"(
local id = redis.call('XADD', KEYS[1], 'MAXLEN', '~', ARGV[3], '*', 'm', ARGV[1])
redis.call('PEXPIRE', KEYS[1], ARGV[4])
redis.call('PUBLISH', KEYS[2], ARGV[2])
return id)";

constexpr int RefreshChunk = 500;
constexpr int InboxLength = 10000;
constexpr int DrainCount = 100;
constexpr int AskTimeoutMs = 3000;

const QByteArray Online("online");

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

QByteArray KeyBytes(const QString& userId) {
    return userId.toLower().toUtf8();
}

// What follows "vx:KIND:" in a channel or key name.
QByteArray Suffix(const QByteArray& name, const char* kind) {
    const QByteArray prefix = TClusterBus::Name(kind) + ':';
    return name.startsWith(prefix) ? name.mid(prefix.size()) : QByteArray();
}

bool IsRoomListChange(const QByteArray& packet) {
    const int code = TChatServer::PacketCode(packet);
    return code == protocol::CREATE_ROOM || code == protocol::EDIT_ROOM ||
           code == protocol::DELETE_ROOM;
}

} // namespace

TCluster::TCluster(TChatServer& server, const std::map<int, TRoom>& rooms)
    : FServer(server) {
    const TServerSettings& s = server.Settings();
    TRedisAddress address;
    QString error;
    if (!TRedisAddress::Parse(s.ClusterRedis, s.ClusterPassword, address, &error))
        WriteLog(QStringLiteral("vornex-chatd"), error);
    FBus = std::make_unique<TClusterBus>(address, s.ClusterTtlSec * 1000);
    FRooms = std::make_unique<TClusterRooms>(server, *FBus, rooms);
    FBus->OnReady = [this] { Ready(); };
    FBus->OnLost = [this] { Lost(); };
    FBus->OnMessage = [this](const QByteArray& channel, const QByteArrayList& fields,
                             const QByteArray& body) { Received(channel, fields, body); };
    for (const char* kind : {"presence", "dept"})
        FBus->PSubscribe(TClusterBus::Name(kind, "*"));
    FBus->Subscribe(TClusterBus::Name("everyone"));
    FBus->Subscribe(TClusterBus::Name("node", Node()));
    server.OnAdmitted.push_back([this](TChatSession* session) { Admitted(session); });
    server.OnLeaving.push_back([this](TChatSession* session) { Leaving(session); });
    FRefresh.setInterval(FBus->TtlMs() / 4);
    connect(&FRefresh, &QTimer::timeout, this, &TCluster::Refresh);
    FRefresh.start();
}

TCluster::~TCluster() = default;

void TCluster::Start() {
    FBus->Start();
}

QByteArray TCluster::NextSid() {
    return QByteArray::number(++FSids);
}

QByteArray TCluster::ValueOf(const TAccount& a, const QByteArray& sid, bool noDisturb) const {
    return QJsonDocument(QJsonObject{{QStringLiteral("n"), QString::fromUtf8(Node())},
                                     {QStringLiteral("s"), QString::fromUtf8(sid)},
                                     {QStringLiteral("i"), a.OperID},
                                     {QStringLiteral("u"), a.OperName},
                                     {QStringLiteral("t"), a.Type},
                                     {QStringLiteral("d"), a.DeptID},
                                     {QStringLiteral("x"), a.WireSex()},
                                     {QStringLiteral("m"), a.Mobile},
                                     {QStringLiteral("q"), noDisturb}})
        .toJson(QJsonDocument::Compact);
}

bool TCluster::ParseValue(const QByteArray& value, TRemoteUser& out) {
    const QJsonObject o = QJsonDocument::fromJson(value).object();
    out.Node = o.value(QLatin1String("n")).toString().toUtf8();
    out.Sid = o.value(QLatin1String("s")).toString().toUtf8();
    out.Value = value;
    out.Account.OperID = o.value(QLatin1String("i")).toString();
    out.Account.OperName = o.value(QLatin1String("u")).toString();
    out.Account.Type = o.value(QLatin1String("t")).toInt();
    out.Account.DeptID = o.value(QLatin1String("d")).toString();
    out.Account.Male = o.value(QLatin1String("x")).toInt() == 0;
    out.Account.Mobile = o.value(QLatin1String("m")).toString();
    out.NoDisturb = o.value(QLatin1String("q")).toBool();
    return !out.Node.isEmpty() && !out.Account.OperID.isEmpty();
}

const TAccount* TCluster::RemoteAccount(const QString& userId) const {
    const auto it = FRemote.constFind(userId.toLower());
    return it == FRemote.constEnd() ? nullptr : &it->Account;
}

const TAccount* TCluster::NoDisturbElsewhere(const QString& key) const {
    const auto it = FRemote.constFind(key);
    return it != FRemote.constEnd() && it->NoDisturb ? &it->Account : nullptr;
}

// ---- logins

void TCluster::Claim(TChatSession* session, const TAccount& account,
                     std::function<void(bool)> done) {
    const QString key = account.OperID.toLower();
    if (FClaims.contains(key)) {
        done(false); // a login of the account is on its way here already
        return;
    }
    if (!IsReady()) {
        done(true);
        return;
    }
    const QByteArray value = ValueOf(account, NextSid(), false);
    FClaims.insert(key, {session, value, std::move(done)});
    const bool sent = FBus->Eval(ClaimScript, {TClusterBus::Name(Online, KeyBytes(key))},
                                 {value, QByteArray::number(FBus->TtlMs())},
                                 [this, key](const TRedisReply* reply) {
                                     const auto claim = FClaims.find(key);
                                     if (claim == FClaims.end())
                                         return;
                                     TRemoteUser holder;
                                     if (reply && reply->Kind == TRedisReply::String &&
                                         ParseValue(reply->Text, holder) && holder.Node != Node()) {
                                         AskHolder(key, holder.Node);
                                         return;
                                     }
                                     claim->Set = reply && reply->Kind == TRedisReply::Nil;
                                     // Held by this node: the rules of one node decide between its
                                     // sessions.
                                     FinishClaim(key, true);
                                 });
    if (!sent)
        FinishClaim(key, true);
}

void TCluster::FinishClaim(const QString& key, bool mayAdmit) {
    const auto it = FClaims.find(key);
    if (it == FClaims.end())
        return;
    const TPendingClaim claim = std::move(*it);
    FClaims.erase(it);
    claim.Done(mayAdmit);
    // A login that did not come through leaves the key to whoever holds it next.
    if (claim.Set && (!claim.Session || !FLocal.contains(claim.Session)))
        FBus->Eval(SwapScript, {TClusterBus::Name(Online, KeyBytes(key))}, {claim.Value, {}});
}

void TCluster::AskHolder(const QString& key, const QByteArray& holderNode) {
    const QByteArray question = NextSid();
    FAsks.insert(question, key);
    FBus->Publish(TClusterBus::Name("node", holderNode), "Q", {question, KeyBytes(key)});
    // A holder that does not answer is gone or cut off; if it lives, its session ends when it
    // finds its key taken.
    QTimer::singleShot(AskTimeoutMs, this, [this, question] {
        if (FAsks.contains(question))
            FinishClaim(FAsks.take(question), true);
    });
}

// Another node's login asks about an account of this node: a live session keeps it, a silent
// one ends as it would for a second login here.
void TCluster::Question(const QByteArrayList& fields) {
    if (fields.size() < 4)
        return;
    const QString key = QString::fromUtf8(fields[3]);
    bool live = FClaims.contains(key);
    if (TChatSession* s = FServer.Online(key); !live && s) {
        live = s->SilentMs() < FServer.Settings().LiveWindowMs;
        if (!live)
            FServer.Evict(s, false);
    }
    FBus->Publish(TClusterBus::Name("node", fields[1]), "A", {fields[2], live ? "1" : "0"});
}

void TCluster::Answer(const QByteArrayList& fields) {
    if (fields.size() < 4 || !FAsks.contains(fields[2]))
        return;
    FinishClaim(FAsks.take(fields[2]), fields[3] != "1");
}

// ---- this node's users

void TCluster::Admitted(TChatSession* session) {
    const QByteArray key = KeyBytes(session->Key);
    TLocalUser& local = FLocal[session];
    local.Sid = NextSid();
    local.Value = ValueOf(session->Account, local.Sid, false);
    FBus->Subscribe(TClusterBus::Name("user", key));
    if (!IsReady())
        return;
    FBus->Command({"SET", TClusterBus::Name(Online, key), local.Value, "PX",
                   QByteArray::number(FBus->TtlMs())});
    // The contacts on other nodes that learn of this user through its list.
    QByteArrayList elsewhere;
    for (const QString& contact : std::as_const(session->Contacts))
        if (FRemote.contains(contact))
            elsewhere << contact.toUtf8();
    FBus->Publish(TClusterBus::Name("presence", key), "O", {},
                  local.Value + '\n' + elsewhere.join(','));
    // What waits for the user (its node died), and what came while the subscription settled.
    const QString drained = session->Key;
    Drain(drained);
    QTimer::singleShot(qMin(1000, FBus->TtlMs() / 2), this, [this, drained] { Drain(drained); });
}

void TCluster::Leaving(TChatSession* session) {
    const auto it = FLocal.find(session);
    if (it == FLocal.end())
        return;
    const QByteArray value = it->Value;
    FLocal.erase(it);
    const QByteArray key = KeyBytes(session->Key);
    FBus->Unsubscribe(TClusterBus::Name("user", key));
    if (!IsReady())
        return;
    FBus->Eval(SwapScript, {TClusterBus::Name(Online, key)}, {value, {}});
    FBus->Publish(TClusterBus::Name("presence", key), "F", {}, value);
}

void TCluster::NoDisturb(TChatSession* session, bool noDisturb) {
    const auto it = FLocal.find(session);
    if (it == FLocal.end() || it->NoDisturb == noDisturb)
        return;
    const QByteArray old = it->Value;
    it->NoDisturb = noDisturb;
    it->Value = ValueOf(session->Account, it->Sid, noDisturb);
    if (!IsReady())
        return;
    const QByteArray key = KeyBytes(session->Key);
    FBus->Eval(SwapScript, {TClusterBus::Name(Online, key)}, {old, it->Value});
    FBus->Publish(TClusterBus::Name("presence", key), "D", {}, it->Value);
}

// ---- Redis reached and lost

void TCluster::Ready() {
    FReadySinceMs = NowMs();
    FRooms->Ready();
    Refresh();
    FBus->Publish(TClusterBus::Name("nodes"), "H", {});
    Resync();
    // Packets may have come for this node's users while it was away.
    for (auto it = FLocal.cbegin(); it != FLocal.cend(); ++it)
        Drain(it.key()->Key);
}

void TCluster::Lost() {
    FRooms->Lost();
    FAsks.clear();
    const QStringList claims = FClaims.keys();
    for (const QString& key : claims)
        FinishClaim(key, true);
    FResyncing = false;
    FHeldPresence.clear();
}

void TCluster::Refresh() {
    if (!IsReady())
        return;
    const QByteArray ttl = QByteArray::number(FBus->TtlMs());
    QByteArrayList keys, values;
    auto flush = [&] {
        if (keys.isEmpty())
            return;
        FBus->Eval(RefreshScript, keys, QByteArrayList{ttl} + values,
                   [this](const TRedisReply* reply) {
                       if (!reply)
                           return;
                       for (const TRedisReply& lost : reply->Items) {
                           TChatSession* s =
                               FServer.Online(QString::fromUtf8(Suffix(lost.Text, "online")));
                           if (!s || !FLocal.contains(s))
                               continue;
                           WriteLog(QStringLiteral("vornex-chatd"),
                                    s->Account.OperID +
                                        QStringLiteral(" logged in on another node: the session "
                                                       "here ends"));
                           FServer.Evict(s, false);
                       }
                   });
        keys.clear();
        values.clear();
    };
    for (auto it = FLocal.cbegin(); it != FLocal.cend(); ++it) {
        keys << TClusterBus::Name(Online, KeyBytes(it.key()->Key));
        values << it->Value;
        if (keys.size() == RefreshChunk)
            flush();
    }
    flush();
    // Written after the node's records: a node that is alive has its records in place.
    FBus->Command({"SET", TClusterBus::Name("alive", Node()), "1", "PX", ttl});
    // Other nodes have had a time to live to write their records again after Redis came back.
    if (NowMs() - FReadySinceMs > FBus->TtlMs())
        CheckNodes();
}

// The other nodes this one knows of: those of its remote users and room members.
QSet<QByteArray> TCluster::KnownNodes() const {
    QSet<QByteArray> nodes = FRooms->Nodes();
    for (const TRemoteUser& user : std::as_const(FRemote))
        nodes.insert(user.Node);
    return nodes;
}

void TCluster::CheckNodes() {
    const QSet<QByteArray> nodes = KnownNodes();
    for (const QByteArray& node : nodes)
        FBus->Command({"EXISTS", TClusterBus::Name("alive", node)},
                      [this, node](const TRedisReply* reply) {
                          if (reply && reply->Kind == TRedisReply::Integer && reply->Number == 0)
                              Purge(node);
                      });
}

void TCluster::Purge(const QByteArray& node) {
    QStringList gone;
    for (auto it = FRemote.cbegin(); it != FRemote.cend(); ++it)
        if (it->Node == node)
            gone << it.key();
    for (const QString& key : std::as_const(gone)) {
        // Every node that notices cleans up; a key that another session holds stays.
        FBus->Eval(SwapScript, {TClusterBus::Name(Online, KeyBytes(key))},
                   {FRemote.value(key).Value, {}});
        DropRemote(key);
    }
    FRooms->Purge(node);
    if (!gone.isEmpty())
        WriteLog(QStringLiteral("vornex-chatd"),
                 QStringLiteral("node %1 is gone: its %2 users are offline")
                     .arg(QString::fromUtf8(node))
                     .arg(gone.size()));
}

void TCluster::Farewell() {
    if (!IsReady())
        return;
    QList<QList<QByteArray>> commands;
    commands << QList<QByteArray>{"PUBLISH", TClusterBus::Name("nodes"), "X\t" + Node() + '\n'};
    for (auto it = FLocal.cbegin(); it != FLocal.cend(); ++it)
        commands << QList<QByteArray>{"EVAL",    SwapScript,
                                      "1",       TClusterBus::Name(Online, KeyBytes(it.key()->Key)),
                                      it->Value, QByteArray()};
    commands << FRooms->FarewellCommands();
    commands << QList<QByteArray>{"DEL", TClusterBus::Name("alive", Node())};
    FBus->SendNow(commands);
}

// ---- what everyone else holds

void TCluster::Resync() {
    if (!IsReady())
        return;
    if (FResyncing) {
        FResyncAgain = true;
        return;
    }
    FResyncing = true;
    ReadAlive();
}

// Which of the nodes known here are alive, asked before their records are read: a node writes
// its liveness key after its records, so the records of a living one are all there; the records
// of the others do not count yet.
void TCluster::ReadAlive() {
    const QSet<QByteArray> nodes = KnownNodes();
    const QByteArrayList asked(nodes.begin(), nodes.end());
    QList<QByteArray> get{"MGET", TClusterBus::Name("alive", Node())};
    for (const QByteArray& node : asked)
        get << TClusterBus::Name("alive", node);
    FBus->Command(get, [this, asked](const TRedisReply* alive) {
        if (!alive || alive->Items.size() != asked.size() + 1)
            return;
        QSet<QByteArray> living;
        for (qsizetype i = 0; i < asked.size(); ++i)
            if (alive->Items[i + 1].Kind == TRedisReply::String)
                living.insert(asked[i]);
        ScanOnline("0", std::make_shared<QHash<QString, TRemoteUser>>(), living);
    });
}

void TCluster::ScanOnline(const QByteArray& cursor,
                          std::shared_ptr<QHash<QString, TRemoteUser>> users,
                          const QSet<QByteArray>& living) {
    FBus->Command({"SCAN", cursor, "MATCH", TClusterBus::Name(Online, "*"), "COUNT", "1000"},
                  [this, users, living](const TRedisReply* reply) {
                      if (!reply || reply->Items.size() != 2)
                          return;
                      QList<QByteArray> get{"MGET"};
                      for (const TRedisReply& key : reply->Items[1].Items)
                          get << key.Text;
                      if (get.size() > 1)
                          FBus->Command(get, [this, users](const TRedisReply* values) {
                              if (!values)
                                  return;
                              for (const TRedisReply& v : values->Items) {
                                  TRemoteUser user;
                                  if (v.Kind == TRedisReply::String && ParseValue(v.Text, user) &&
                                      user.Node != Node())
                                      users->insert(user.Account.OperID.toLower(), user);
                              }
                          });
                      if (reply->Items[0].Text != "0") {
                          ScanOnline(reply->Items[0].Text, users, living);
                          return;
                      }
                      // Replies come in order: the last values are in when this one is.
                      FBus->Command({"PING"}, [this, users, living](const TRedisReply* done) {
                          if (done)
                              ApplyResync(std::move(*users), living);
                      });
                  });
}

// A user missing from what was read is gone when its node has written its records again since
// Redis came back; a node that has not may still do so (or is found dead later).
void TCluster::ApplyResync(QHash<QString, TRemoteUser> users, const QSet<QByteArray>& living) {
    FRooms->ReadMembers(living);
    const QStringList known = FRemote.keys();
    for (const QString& key : known)
        if (!users.contains(key) && living.contains(FRemote.value(key).Node))
            DropRemote(key);
    for (auto it = users.begin(); it != users.end(); ++it)
        SetRemote(it.key(), std::move(*it), {});
    FResyncing = false;
    const auto held = std::exchange(FHeldPresence, {});
    for (const THeldPresence& p : held)
        PresenceReceived(p.Key, p.Fields, p.Body);
    if (std::exchange(FResyncAgain, false))
        Resync();
}

void TCluster::SetRemote(const QString& key, TRemoteUser user, const QSet<QString>& contacts) {
    const auto old = FRemote.constFind(key);
    if (old != FRemote.constEnd() && old->Value == user.Value)
        return;
    const bool sameSession = old != FRemote.constEnd() && old->SameSession(user);
    const bool noDisturbBefore = sameSession && old->NoDisturb;
    const TAccount account = user.Account;
    const bool noDisturb = user.NoDisturb;
    FRemote.insert(key, std::move(user));
    if (!sameSession)
        OnArrived(account, contacts);
    if (noDisturb != noDisturbBefore)
        OnNoDisturb(account, noDisturb);
}

void TCluster::DropRemote(const QString& key) {
    const auto it = FRemote.find(key);
    if (it == FRemote.end())
        return;
    const TRemoteUser user = std::move(*it);
    FRemote.erase(it);
    if (user.NoDisturb)
        OnNoDisturb(user.Account, false);
    OnDeparted(user.Account);
}

// ---- what other nodes publish

void TCluster::Received(const QByteArray& channel, const QByteArrayList& fields,
                        const QByteArray& body) {
    const QByteArray& kind = fields[0];
    const bool own = fields[1] == Node();
    if (const QByteArray user = Suffix(channel, "presence"); !user.isEmpty()) {
        if (own)
            return;
        if (FResyncing) {
            FHeldPresence.push_back({QString::fromUtf8(user), fields, body});
            return;
        }
        PresenceReceived(QString::fromUtf8(user), fields, body);
    } else if (const QByteArray to = Suffix(channel, "user"); !to.isEmpty()) {
        UserReceived(QString::fromUtf8(to), fields, body);
    } else if (channel == TClusterBus::Name("nodes")) {
        if (own)
            return;
        if (kind == "H")
            Resync();
        else if (kind == "X")
            Purge(fields[1]);
    } else if (channel == TClusterBus::Name("node", Node())) {
        if (kind == "Q")
            Question(fields);
        else if (kind == "A")
            Answer(fields);
        else if (kind == "Y" && fields.size() >= 4)
            Delivered(fields[2].toULongLong(), fields[3] == "1");
    } else if (!own) {
        DepartmentReceived(fields, body);
    }
}

void TCluster::PresenceReceived(const QString& key, const QByteArrayList& fields,
                                const QByteArray& body) {
    const QByteArray& kind = fields[0];
    const qsizetype line = body.indexOf('\n');
    TRemoteUser user;
    if (!ParseValue(line < 0 ? body : body.left(line), user) || user.Node != fields[1])
        return;
    if (kind == "O") {
        QSet<QString> contacts;
        if (line >= 0)
            for (const QByteArray& c : body.mid(line + 1).split(','))
                if (!c.isEmpty())
                    contacts.insert(QString::fromUtf8(c));
        SetRemote(key, std::move(user), contacts);
    } else if (kind == "D") {
        const auto it = FRemote.constFind(key);
        if (it != FRemote.constEnd() && it->SameSession(user))
            SetRemote(key, std::move(user), {});
    } else if (kind == "F") {
        const auto it = FRemote.constFind(key);
        if (it != FRemote.constEnd() && it->SameSession(user))
            DropRemote(key);
    }
}

bool TCluster::ToUser(const QString& userId, const QByteArray& packet, bool logOut,
                      std::function<void(bool)> done) {
    const QByteArray key = KeyBytes(userId);
    if (!IsReady() || !FRemote.contains(QString::fromUtf8(key)))
        return false;
    const quint64 seq = ++FDeliverySeq;
    const QByteArray inbox = TClusterBus::Name("inbox", key);
    FDeliveries.insert(seq, {inbox, {}, std::move(done)});
    const bool sent =
        FBus->Eval(DeliverScript, {inbox, TClusterBus::Name("user", key)},
                   {FBus->Compose(logOut ? "K" : "P", {QByteArray::number(seq)}, packet),
                    FBus->Compose("I", {}), QByteArray::number(InboxLength),
                    QByteArray::number(DeliveryMs() * 2)},
                   [this, seq](const TRedisReply* reply) {
                       const auto it = FDeliveries.find(seq);
                       if (it == FDeliveries.end())
                           return;
                       if (reply && reply->Kind == TRedisReply::String)
                           it->EntryId = reply->Text;
                       else
                           Delivered(seq, false);
                   });
    if (!sent) {
        FDeliveries.remove(seq);
        return false;
    }
    QTimer::singleShot(DeliveryMs(), this, [this, seq] { Expire(seq); });
    return true;
}

// Not heard of in time: taken back from the inbox, so that it never arrives after its sender was
// told it did not (an answer lost with a restart of Redis leaves it unknown: told as not arrived).
void TCluster::Expire(quint64 seq) {
    const auto it = FDeliveries.constFind(seq);
    if (it == FDeliveries.constEnd())
        return;
    if (!it->EntryId.isEmpty())
        FBus->Command({"XDEL", it->Inbox, it->EntryId});
    Delivered(seq, false);
}

void TCluster::Delivered(quint64 seq, bool arrived) {
    const auto it = FDeliveries.find(seq);
    if (it == FDeliveries.end())
        return;
    const std::function<void(bool)> done = std::move(it->Done);
    FDeliveries.erase(it);
    if (done)
        done(arrived);
}

void TCluster::UserReceived(const QString& key, const QByteArrayList& fields, const QByteArray&) {
    if (fields[0] == "I")
        Drain(key);
}

// Reads the inbox of a user of this node in order; an entry is this node's once its XDEL
// removed it (none of it, when its sender gave up first).
void TCluster::Drain(const QString& key) {
    TChatSession* s = FServer.Online(key);
    if (!IsReady() || !s || !FLocal.contains(s))
        return;
    if (const auto it = FDraining.find(key); it != FDraining.end()) {
        *it = true;
        return;
    }
    FDraining.insert(key, false);
    const QByteArray inbox = TClusterBus::Name("inbox", KeyBytes(key));
    const bool sent = FBus->Command(
        {"XRANGE", inbox, "-", "+", "COUNT", QByteArray::number(DrainCount)},
        [this, key, inbox](const TRedisReply* reply) {
            if (!reply || reply->Kind != TRedisReply::Array) {
                FDraining.remove(key);
                return;
            }
            for (const TRedisReply& entry : reply->Items) {
                if (entry.Items.isEmpty())
                    continue;
                // One of another form is taken too, and dropped.
                const QByteArray message = entry.Items.size() > 1 && entry.Items[1].Items.size() > 1
                                               ? entry.Items[1].Items[1].Text
                                               : QByteArray();
                FBus->Command({"XDEL", inbox, entry.Items[0].Text}, [this, key, message](
                                                                        const TRedisReply* taken) {
                    if (taken && taken->Kind == TRedisReply::Integer && taken->Number == 1)
                        Claimed(key, message);
                });
            }
            const bool full = reply->Items.size() == DrainCount;
            // Replies come in order: every entry is handled when this one is.
            FBus->Command({"PING"}, [this, key, full](const TRedisReply* done) {
                const bool again = FDraining.take(key);
                if (done && (again || full))
                    Drain(key);
            });
        });
    if (!sent)
        FDraining.remove(key);
}

void TCluster::Claimed(const QString& key, const QByteArray& message) {
    QByteArrayList fields;
    QByteArray body;
    if (!TClusterBus::Parse(message, fields, body) || fields.size() < 3)
        return;
    TChatSession* s = FServer.Online(key);
    // Only whole packets reach a client: anything else would spoil its stream.
    const bool here = s && FLocal.contains(s) && TChatServer::WholePackets(body);
    if (here)
        s->Send(body);
    FBus->Publish(TClusterBus::Name("node", fields[1]), "Y", {fields[2], here ? "1" : "0"});
    if (here && fields[0] == "K")
        FServer.Evict(s, true);
}

void TCluster::ToDepartment(const QString& deptId, bool withAdmins, const QByteArray& packet,
                            const QByteArray& staffPacket) {
    // A copy: the text may belong to a room record that reloading the rooms replaces.
    const QString dept = deptId;
    if (IsRoomListChange(packet))
        FRooms->RoomsChanged();
    if (!IsReady())
        return;
    FBus->Publish(dept.isEmpty() ? TClusterBus::Name("everyone")
                                 : TClusterBus::Name("dept", KeyBytes(dept)),
                  "N", {withAdmins ? "1" : "0", dept.toUtf8()}, packet + staffPacket);
}

void TCluster::DepartmentReceived(const QByteArrayList& fields, const QByteArray& body) {
    if (fields.size() < 4 || fields[0] != "N" || !TChatServer::WholePackets(body))
        return;
    // Packets end with their zero byte: the staff's, when there is one, follows.
    const qsizetype end = body.indexOf('\0');
    const QByteArray packet = body.left(end + 1);
    if (IsRoomListChange(packet))
        FRooms->RoomsChanged();
    FServer.ToDepartmentHere(QString::fromUtf8(fields[3]), fields[2] == "1", packet,
                             body.mid(end + 1));
}

bool TCluster::Replayable(int roomId, qint64 historyId) const {
    return FRooms->Replayable(roomId, historyId);
}

void TCluster::Room(const TRoom& room, const QByteArray& packet, const THistoryItem* item,
                    int keep) {
    FRooms->Publish(room, packet, item, keep);
}
