/*
 * Joins the states of two Redis clients into one: Changed runs when either connects or
 * disconnects, and OnReady or OnLost follows only when the combined state flips. What is published
 * goes through Compose and the command client; what is heard goes through Received, which drops
 * the beats and hands the rest, this node's own messages included, to OnMessage. The beat and the
 * limits set on the clients derive from the time to live given to the constructor. SendNow uses
 * neither client but a blocking connection, so it needs no event loop.
 */
#include "cluster/uClusterBus.h"

#include "shell/KestLogUnit.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QRandomGenerator>
#include <hiredis/hiredis.h>
#include <vector>

namespace {

const QByteArray Beat("B");

// A dead connection is noticed well within the time a node's records live.
int BeatMs(int ttlMs) {
    // A time to live of 15000 ms gives a beat every 750 ms; from 20000 ms up it stays at 1000.
    return qBound(50, ttlMs / 20, 1000);
}

} // namespace

TClusterBus::TClusterBus(const TRedisAddress& address, int ttlMs, QObject* parent)
    : QObject(parent)
    , FTtlMs(qMax(1000, ttlMs))
    , FAddress(address)
    , FWhere(QStringLiteral("%1:%2").arg(address.Host).arg(address.Port))
    , FCommands(std::make_unique<TRedisClient>(address))
    , FListener(std::make_unique<TRedisClient>(address)) {
    // The random part keeps a restarted process apart from an earlier run with the same host name
    // and process id.
    FNode = QStringLiteral("%1-%2-%3")
                .arg(QHostInfo::localHostName())
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'))
                .toUtf8();
    const int beatMs = BeatMs(FTtlMs);
    for (TRedisClient* c : {FCommands.get(), FListener.get()}) {
        Configure(*c);
        c->OnConnected = [this] { Changed(QString()); };
        c->OnDisconnected = [this](const QString& reason) { Changed(reason); };
    }
    // Five beats long, so that one late beat does not count as a dead connection: 3750 ms at a
    // beat of 750.
    FListener->SilenceTimeoutMs = beatMs * 5;
    FListener->OnMessage = [this](const QByteArray& channel, const QByteArray& message) {
        Received(channel, message);
    };
    // This node's own beats come back here too, so a node that is alone in the cluster still hears
    // something.
    FListener->Subscribe(Name("nodes"));
    FBeat.setInterval(beatMs);
    connect(&FBeat, &QTimer::timeout, this, [this] { Publish(Name("nodes"), Beat, {}); });
}

TClusterBus::~TClusterBus() {
    FBeat.stop();
    FCommands->Stop();
    FListener->Stop();
}

void TClusterBus::Start() {
    FCommands->Start();
    FListener->Start();
    FBeat.start();
}

QByteArray TClusterBus::Name(const char* kind, const QByteArray& name) {
    QByteArray out = QByteArray("vx:") + kind;
    if (!name.isEmpty())
        out += ':' + name;
    return out;
}

void TClusterBus::Changed(const QString& reason) {
    const bool ready = FCommands->IsConnected() && FListener->IsConnected();
    // The first client to connect changes nothing, as the other is still down; the second flips
    // the state. When both drop, only the first drop gets past this test.
    if (ready == FReady) {
        if (!ready && !reason.isEmpty() && !FEverReady)
            WriteLog(QStringLiteral("vornex-chatd"),
                     QStringLiteral("cannot reach Redis at %1 (%2); serving this node's users "
                                    "on their own until it answers")
                         .arg(FWhere, reason));
        return;
    }
    // Set before the handlers run: they may ask IsReady() and must get the new state.
    FReady = ready;
    if (ready) {
        FEverReady = true;
        WriteLog(QStringLiteral("vornex-chatd"),
                 QStringLiteral("Redis at %1 reached; node %2 shares its state")
                     .arg(FWhere, QString::fromUtf8(FNode)));
        if (OnReady)
            OnReady();
        return;
    }
    WriteLog(QStringLiteral("vornex-chatd"),
             QStringLiteral("Redis at %1 lost (%2); serving this node's users on their own until "
                            "it is back")
                 .arg(FWhere, reason));
    if (OnLost)
        OnLost();
}

bool TClusterBus::Command(const QList<QByteArray>& args, TRedisClient::TCallback done) {
    return FCommands->Command(args, std::move(done));
}

bool TClusterBus::Eval(const QByteArray& script, const QByteArrayList& keys,
                       const QByteArrayList& args, TRedisClient::TCallback done) {
    // The key count tells Redis where KEYS end and ARGV begin: two keys and one argument give
    // EVAL, script, 2, key, key, argument.
    QList<QByteArray> command{"EVAL", script, QByteArray::number(keys.size())};
    command << keys << args;
    return FCommands->Command(command, std::move(done));
}

void TClusterBus::Configure(TRedisClient& client) const {
    client.ReconnectMs = qBound(100, FTtlMs / 20, 1000);
    client.PingTimeoutMs = BeatMs(FTtlMs) * 5;
}

std::unique_ptr<TRedisClient> TClusterBus::Connection() const {
    auto client = std::make_unique<TRedisClient>(FAddress);
    Configure(*client);
    return client;
}

QByteArray TClusterBus::Compose(const QByteArray& kind, const QByteArrayList& fields,
                                const QByteArray& body) const {
    // A field must hold no tab or line break, or Parse would cut the header in the wrong place;
    // the body may hold both.
    QByteArray message = kind + '\t' + FNode;
    for (const QByteArray& f : fields)
        message += '\t' + f;
    message += '\n';
    message += body;
    return message;
}

bool TClusterBus::Parse(const QByteArray& message, QByteArrayList& fields, QByteArray& body) {
    const qsizetype end = message.indexOf('\n');
    if (end < 0)
        return false;
    fields = message.left(end).split('\t');
    body = message.mid(end + 1);
    // Callers may read the kind and the node unchecked after this; they must check the size
    // themselves before reading further fields.
    return fields.size() >= 2;
}

bool TClusterBus::Append(const QByteArray& stream, const QByteArray& message,
                         TRedisClient::TCallback done) {
    // "*" lets Redis give the id, so the stream's order is the order in which Redis took the
    // entries. "~" lets it trim in larger steps, so the stream may run somewhat over StreamLength.
    return FCommands->Command(
        {"XADD", stream, "MAXLEN", "~", QByteArray::number(StreamLength), "*", "m", message},
        std::move(done));
}

bool TClusterBus::Publish(const QByteArray& channel, const QByteArray& kind,
                          const QByteArrayList& fields, const QByteArray& body,
                          TRedisClient::TCallback done) {
    return FCommands->Command({"PUBLISH", channel, Compose(kind, fields, body)}, std::move(done));
}

void TClusterBus::Received(const QByteArray& channel, const QByteArray& message) {
    QByteArrayList fields;
    QByteArray body;
    if (!Parse(message, fields, body) || fields[0] == Beat)
        return;
    if (OnMessage)
        OnMessage(channel, fields, body);
}

void TClusterBus::SendNow(const QList<QList<QByteArray>>& commands) {
    // Limits the connect and then each wait on the socket, so a Redis that hangs cannot hold up
    // the ending node for good.
    const timeval timeout{2, 0};
    redisContext* c =
        redisConnectWithTimeout(FAddress.Host.toLocal8Bit().constData(), FAddress.Port, timeout);
    // hiredis reports most failures in a context that still has to be freed; null means there was
    // not even that.
    if (!c || c->err) {
        if (c)
            redisFree(c);
        return;
    }
    redisSetTimeout(c, timeout);
    QList<QList<QByteArray>> all;
    if (const QList<QByteArray> auth = FAddress.Auth(); !auth.isEmpty())
        all << auth;
    all << commands;
    for (const QList<QByteArray>& command : std::as_const(all)) {
        TRedisArgs args(command);
        // Only formats the command into the context's buffer, so `args` may go out of scope; the
        // first redisGetReply sends them all together.
        redisAppendCommandArgv(c, args.Count(), args.Argv.data(), args.Lengths.data());
    }
    // Replies come in the order of the commands, one for each, the login's included. A command
    // that Redis refuses still yields a reply and the loop goes on; anything but REDIS_OK means
    // the connection itself failed.
    for (qsizetype i = 0; i < all.size(); ++i) {
        void* reply = nullptr;
        if (redisGetReply(c, &reply) != REDIS_OK)
            break;
        freeReplyObject(reply);
    }
    redisFree(c);
}
