/*
 * Joins two Redis client connections into one ready or lost state and frames what nodes send each
 * other. The constructor points both clients' connection callbacks at Changed and the listener's
 * messages at Received; Start then connects them. Publish and Received are two halves of one
 * format and must change together. SendNow uses neither client but a blocking connection of its
 * own.
 */
#include "uClusterBus.h"

#include "shell/KestLogUnit.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QRandomGenerator>
#include <hiredis/hiredis.h>
#include <vector>

namespace {

const QByteArray Beat("B");

} // namespace

TClusterBus::TClusterBus(const TRedisAddress& address, int ttlMs, QObject* parent)
    : QObject(parent)
    , FTtlMs(qMax(1000, ttlMs))
    , FAddress(address)
    , FWhere(QStringLiteral("%1:%2").arg(address.Host).arg(address.Port))
    , FCommands(std::make_unique<TRedisClient>(address))
    , FListener(std::make_unique<TRedisClient>(address)) {
    // The random part tells apart runs that get the same process id; masked to 24 bits, it fills
    // exactly six hex digits, such as 0000ab.
    FNode = QStringLiteral("%1-%2-%3")
                .arg(QHostInfo::localHostName())
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'))
                .toUtf8();
    // A dead connection is noticed well within the time a node's records live.
    const int beatMs = qBound(50, FTtlMs / 20, 1000);
    // A time to live of 10000 ms gives a 500 ms beat and 2500 ms timeouts; the 1000 ms minimum
    // gives 50 and 250 ms.
    for (TRedisClient* c : {FCommands.get(), FListener.get()}) {
        c->ReconnectMs = qBound(100, FTtlMs / 20, 1000);
        c->PingTimeoutMs = beatMs * 5;
        c->OnConnected = [this] { Changed(QString()); };
        c->OnDisconnected = [this](const QString& reason) { Changed(reason); };
    }
    // This node's own beats come back on the channel subscribed below, so even a lone node's
    // listener is not silent while its connection works.
    FListener->SilenceTimeoutMs = beatMs * 5;
    FListener->OnMessage = [this](const QByteArray& channel, const QByteArray& message) {
        Received(channel, message);
    };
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

// Only a change of the combined state goes further: when one client connects nothing happens, and
// when the other follows OnReady runs once. If both then drop, the first drop runs OnLost and the
// second is ignored.
void TClusterBus::Changed(const QString& reason) {
    const bool ready = FCommands->IsConnected() && FListener->IsConnected();
    if (ready == FReady) {
        if (!ready && !reason.isEmpty() && !FEverReady)
            WriteLog(QStringLiteral("vornex-chatd"),
                     QStringLiteral("cannot reach Redis at %1 (%2); serving this node's users "
                                    "on their own until it answers")
                         .arg(FWhere, reason));
        return;
    }
    // Set before the handlers run, so that IsReady() already gives them the new state.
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
    QList<QByteArray> command{"EVAL", script, QByteArray::number(keys.size())};
    command << keys << args;
    return FCommands->Command(command, std::move(done));
}

bool TClusterBus::Publish(const QByteArray& channel, const QByteArray& kind,
                          const QByteArrayList& fields, const QByteArray& body,
                          TRedisClient::TCallback done) {
    // Fields must hold no tab or line break, since Received splits on them; the body may, because
    // only the first line break ends the header.
    QByteArray message = kind + '\t' + FNode;
    for (const QByteArray& f : fields)
        message += '\t' + f;
    message += '\n';
    message += body;
    return FCommands->Command({"PUBLISH", channel, message}, std::move(done));
}

void TClusterBus::Received(const QByteArray& channel, const QByteArray& message) {
    const qsizetype end = message.indexOf('\n');
    if (end < 0)
        return;
    const QByteArrayList fields = message.left(end).split('\t');
    if (fields.size() < 2 || fields[0] == Beat)
        return;
    if (OnMessage)
        OnMessage(channel, fields, message.mid(end + 1));
}

void TClusterBus::SendNow(const QList<QList<QByteArray>>& commands) {
    const timeval timeout{2, 0};
    redisContext* c =
        redisConnectWithTimeout(FAddress.Host.toLocal8Bit().constData(), FAddress.Port, timeout);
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
    // Commands are queued first, authentication leading, and go out together; hiredis copies the
    // arguments, so `args` may end with each pass.
    for (const QList<QByteArray>& command : std::as_const(all)) {
        TRedisArgs args(command);
        redisAppendCommandArgv(c, args.Count(), args.Argv.data(), args.Lengths.data());
    }
    for (qsizetype i = 0; i < all.size(); ++i) {
        void* reply = nullptr;
        // Waiting for one reply per command keeps the connection open until Redis has run them; an
        // error reply counts, a failed connection ends the wait.
        if (redisGetReply(c, &reply) != REDIS_OK)
            break;
        freeReplyObject(reply);
    }
    redisFree(c);
}
