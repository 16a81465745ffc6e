/*
 * Keeps one asynchronous Redis connection alive inside Qt's event loop, with two socket notifiers
 * driving hiredis's reads and writes. Start leads through Connect, Connected and, where a password
 * is set, AUTH to Ready; a failure or loss ends in Disconnected, whose timer calls Connect again
 * until Stop. FContext is the current connection, or null between attempts, and FReady opens it to
 * commands. The channel and pattern sets outlive a connection and are subscribed again on the next
 * one.
 */
#include "cluster/uRedisClient.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QUrl>
#include <hiredis/async.h>
#include <hiredis/hiredis.h>

namespace {

// Copies the whole reply, nested arrays included, because hiredis frees its own once the callback
// returns.
TRedisReply Convert(const redisReply* r) {
    TRedisReply out;
    switch (r->type) {
    case REDIS_REPLY_STATUS:
        out.Kind = TRedisReply::Status;
        break;
    case REDIS_REPLY_ERROR:
        out.Kind = TRedisReply::Error;
        break;
    case REDIS_REPLY_INTEGER:
        out.Kind = TRedisReply::Integer;
        out.Number = r->integer;
        return out;
    case REDIS_REPLY_STRING:
        out.Kind = TRedisReply::String;
        break;
    case REDIS_REPLY_ARRAY:
        out.Kind = TRedisReply::Array;
        for (size_t i = 0; i < r->elements; ++i)
            out.Items.append(Convert(r->element[i]));
        return out;
    default:
        // Nil, and types not named above, keep the kind a new TRedisReply starts with.
        return out;
    }
    // The length is passed because Redis strings are binary and may hold zero bytes.
    out.Text = QByteArray(r->str, static_cast<qsizetype>(r->len));
    return out;
}

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// hiredis's event hooks and callbacks, which reach the client through the context's data.
struct TRedisHooks {
    static TRedisClient* Of(const redisAsyncContext* c) {
        return static_cast<TRedisClient*>(c->data);
    }
    static TRedisClient* Of(void* privdata) { return static_cast<TRedisClient*>(privdata); }

    static void AddRead(void* p) { Of(p)->FRead->setEnabled(true); }
    static void DelRead(void* p) { Of(p)->FRead->setEnabled(false); }
    static void AddWrite(void* p) { Of(p)->FWrite->setEnabled(true); }
    static void DelWrite(void* p) { Of(p)->FWrite->setEnabled(false); }
    // The context is going: its notifiers may be the ones whose signal is running.
    static void Cleanup(void* p) { Of(p)->Forget(); }

    static void OnConnect(const redisAsyncContext* c, int status) { Of(c)->Connected(status); }
    static void OnDisconnect(const redisAsyncContext* c, int status) {
        // Cleanup has already made the client forget the context, so the error text is read from
        // c.
        TRedisClient* client = Of(c);
        client->Disconnected(status == REDIS_OK ? QStringLiteral("closed")
                                                : QString::fromLocal8Bit(c->errstr));
    }

    // A command's reply; privdata holds its callback. An owner that stops the client hears of no
    // reply any more.
    static void OnReply(redisAsyncContext* c, void* reply, void* privdata) {
        // hiredis calls this once per command, so each path must delete the callback exactly once.
        // A null reply means the connection went before the answer came.
        auto* done = static_cast<TRedisClient::TCallback*>(privdata);
        if (!Of(c)->FRunning) {
            delete done;
            return;
        }
        if (reply) {
            const TRedisReply converted = Convert(static_cast<redisReply*>(reply));
            (*done)(&converted);
        } else {
            (*done)(nullptr);
        }
        delete done;
    }

    static void OnSubscription(redisAsyncContext* c, void* reply, void*) {
        // Null comes when the context goes, which Disconnected handles. One subscription brings
        // many replies, so there is no callback object to delete here.
        if (!reply)
            return;
        const TRedisReply converted = Convert(static_cast<redisReply*>(reply));
        Of(c)->SubscriptionReply(&converted);
    }
};

// On failure out keeps what it held, and error, which may be null, gets the address without its
// password.
bool TRedisAddress::Parse(const QString& url, const QString& password, TRedisAddress& out,
                          QString* error) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme() != QLatin1String("redis") || u.host().isEmpty()) {
        if (error)
            *error = QStringLiteral("not a Redis address (redis://HOST:PORT): ") +
                     u.toString(QUrl::RemovePassword);
        return false;
    }
    out.Host = u.host();
    out.Port = u.port(6379);
    out.User = u.userName();
    // A password in the URL wins over the argument.
    out.Password = u.password().isEmpty() ? password : u.password();
    return true;
}

// Gives AUTH with the password alone, or with user and password when a user is named. An empty
// list tells Connected to skip the login.
QList<QByteArray> TRedisAddress::Auth() const {
    if (Password.isEmpty())
        return {};
    QList<QByteArray> auth{"AUTH"};
    if (!User.isEmpty())
        auth << User.toUtf8();
    return auth << Password.toUtf8();
}

// Argv points into the bytes Items holds, so this object must live until the hiredis call returns.
// That call copies the command into its output buffer, so a local is enough.
TRedisArgs::TRedisArgs(const QList<QByteArray>& args)
    : Items(args) {
    Argv.reserve(static_cast<size_t>(Items.size()));
    Lengths.reserve(static_cast<size_t>(Items.size()));
    for (const QByteArray& a : std::as_const(Items)) {
        Argv.push_back(a.constData());
        Lengths.push_back(static_cast<size_t>(a.size()));
    }
}

TRedisClient::TRedisClient(const TRedisAddress& address, QObject* parent)
    : QObject(parent)
    , FAddress(address) {
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, &TRedisClient::Connect);
    connect(&FPing, &QTimer::timeout, this, &TRedisClient::Ping);
}

TRedisClient::~TRedisClient() {
    Stop();
}

void TRedisClient::Start() {
    if (FRunning)
        return;
    FRunning = true;
    Connect();
}

void TRedisClient::Stop() {
    // Cleared first, so that the callbacks run by redisAsyncFree reach no owner and Disconnected
    // starts no retry.
    FRunning = false;
    FRetry.stop();
    FPing.stop();
    if (FContext)
        redisAsyncFree(FContext); // runs every awaited callback with nullptr
}

void TRedisClient::Connect() {
    if (!FRunning || FContext)
        return;
    redisAsyncContext* c =
        redisAsyncConnect(FAddress.Host.toLocal8Bit().constData(), FAddress.Port);
    // An attempt that fails at once never reaches the connect callback, so it is handed to
    // Disconnected here to get its retry.
    if (!c || c->err) {
        const QString reason = c ? QString::fromLocal8Bit(c->errstr) : QStringLiteral("no memory");
        if (c)
            redisAsyncFree(c);
        Disconnected(reason);
        return;
    }
    FContext = c;
    c->data = this;
    FRead = new QSocketNotifier(c->c.fd, QSocketNotifier::Read, this);
    FWrite = new QSocketNotifier(c->c.fd, QSocketNotifier::Write, this);
    // hiredis switches them on through the hooks when it needs them; a write notifier left on
    // would fire constantly while the socket is writable.
    FRead->setEnabled(false);
    FWrite->setEnabled(false);
    connect(FRead, &QSocketNotifier::activated, this, [this] {
        if (FContext)
            redisAsyncHandleRead(FContext);
    });
    connect(FWrite, &QSocketNotifier::activated, this, [this] {
        if (FContext)
            redisAsyncHandleWrite(FContext);
    });
    c->ev.data = this;
    c->ev.addRead = &TRedisHooks::AddRead;
    c->ev.delRead = &TRedisHooks::DelRead;
    c->ev.addWrite = &TRedisHooks::AddWrite;
    c->ev.delWrite = &TRedisHooks::DelWrite;
    c->ev.cleanup = &TRedisHooks::Cleanup;
    // Must follow the hooks: setting this callback asks for the write event that shows the
    // connection is established.
    redisAsyncSetConnectCallback(c, &TRedisHooks::OnConnect);
    redisAsyncSetDisconnectCallback(c, &TRedisHooks::OnDisconnect);
}

void TRedisClient::Forget() {
    for (QSocketNotifier* n : {FRead, FWrite})
        if (n) {
            // Switched off at once, since hiredis closes the socket before the deferred deletion
            // and its number may be reused by the next connection.
            n->setEnabled(false);
            n->deleteLater();
        }
    FRead = FWrite = nullptr;
    FContext = nullptr;
}

void TRedisClient::Connected(int status) {
    if (status != REDIS_OK) {
        // hiredis frees the context after this call, without the disconnect callback.
        const QString reason = FContext ? QString::fromLocal8Bit(FContext->errstr) : QString();
        Forget();
        Disconnected(reason);
        return;
    }
    const QList<QByteArray> auth = FAddress.Auth();
    if (auth.isEmpty()) {
        Ready();
        return;
    }
    // Queued before anything else, so nothing runs unauthenticated.
    auto* done = new TCallback([this](const TRedisReply* reply) {
        if (reply && !reply->IsError()) {
            Ready();
        } else if (FContext) {
            // A requested disconnect reports only "closed", so the real reason is left for
            // Disconnected to pick up.
            FLastReason = QStringLiteral("authentication failed: ") +
                          QString::fromUtf8(reply ? reply->Text : QByteArray());
            redisAsyncDisconnect(FContext);
        }
    });
    // Sent directly, because Command refuses everything until FReady is set.
    TRedisArgs args(auth);
    redisAsyncCommandArgv(FContext, &TRedisHooks::OnReply, done, args.Count(), args.Argv.data(),
                          args.Lengths.data());
}

void TRedisClient::Ready() {
    FPingWaiting = false;
    FHeardMs = NowMs();
    FReportedFailure = false;
    const bool subscribing = !FChannels.isEmpty() || !FPatterns.isEmpty();
    // Checks four times per limit, but at most every 50 ms: a limit of 8000 gives a check every
    // 2000 ms, so silence is noticed between about 8000 and 10000 ms.
    FPing.start(
        qMax(50, (subscribing && SilenceTimeoutMs > 0 ? SilenceTimeoutMs : PingTimeoutMs) / 4));
    if (!subscribing) {
        FReady = true;
        if (OnConnected)
            OnConnected();
        return;
    }
    // Connected once every subscription is confirmed again.
    FAwaitedConfirmations = static_cast<int>(FChannels.size() + FPatterns.size());
    if (!FPatterns.isEmpty())
        SendSubscription("PSUBSCRIBE", FPatterns.values());
    if (!FChannels.isEmpty())
        SendSubscription("SUBSCRIBE", FChannels.values());
}

void TRedisClient::Disconnected(const QString& reason) {
    const bool wasReady = FReady;
    FReady = false;
    FPing.stop();
    Forget();
    FAwaitedConfirmations = 0;
    const QString why = FLastReason.isEmpty() ? reason : FLastReason;
    FLastReason.clear();
    if (!FRunning)
        return;
    // Going through the timer also lets hiredis finish with the old context before Connect makes a
    // new one.
    FRetry.start(ReconnectMs);
    // A lost connection is told, and the first of the failed attempts that follow; the rest of
    // them are not.
    const bool tell = wasReady || !FReportedFailure;
    // Ready clears this. If the server is down at the start, attempt 1 is told and attempts 2, 3
    // and so on are silent.
    FReportedFailure = true;
    if (tell && OnDisconnected)
        OnDisconnected(why);
}

// False means done will never run. After true it runs once, with nullptr if the connection is lost
// first, unless Stop came before the reply.
bool TRedisClient::Command(const QList<QByteArray>& args, TCallback done) {
    if (!FReady || !FContext)
        return false;
    TRedisArgs argv(args);
    auto* callback = done ? new TCallback(std::move(done)) : nullptr;
    const int status =
        redisAsyncCommandArgv(FContext, callback ? &TRedisHooks::OnReply : nullptr, callback,
                              argv.Count(), argv.Argv.data(), argv.Lengths.data());
    if (status != REDIS_OK) {
        delete callback;
        return false;
    }
    return true;
}

// Does not check FReady, since Ready subscribes before the client counts as connected; the caller
// must have a context.
void TRedisClient::SendSubscription(const char* command, const QList<QByteArray>& names) {
    TRedisArgs args(QList<QByteArray>{command} + names);
    redisAsyncCommandArgv(FContext, &TRedisHooks::OnSubscription, nullptr, args.Count(),
                          args.Argv.data(), args.Lengths.data());
}

void TRedisClient::Subscribe(const QByteArray& channel) {
    if (FChannels.contains(channel))
        return;
    // Remembered even without a connection, as Ready sends the whole set after each connect.
    FChannels.insert(channel);
    if (FReady)
        SendSubscription("SUBSCRIBE", {channel});
}

void TRedisClient::Unsubscribe(const QByteArray& channel) {
    if (!FChannels.remove(channel))
        return;
    if (FReady)
        SendSubscription("UNSUBSCRIBE", {channel});
}

void TRedisClient::PSubscribe(const QByteArray& pattern) {
    if (FPatterns.contains(pattern))
        return;
    FPatterns.insert(pattern);
    if (FReady)
        SendSubscription("PSUBSCRIBE", {pattern});
}

void TRedisClient::SubscriptionReply(const TRedisReply* reply) {
    if (!reply || reply->Kind != TRedisReply::Array || reply->Items.size() < 3)
        return;
    // Confirmations count as a sign of life just as messages do.
    FHeardMs = NowMs();
    const QByteArray& kind = reply->Items[0].Text;
    if (kind == "message") {
        if (OnMessage)
            OnMessage(reply->Items[1].Text, reply->Items[2].Text);
    } else if (kind == "pmessage") {
        // A pmessage carries the pattern before the channel; it is skipped, so OnMessage gets
        // channel and payload in both cases.
        if (OnMessage && reply->Items.size() >= 4)
            OnMessage(reply->Items[2].Text, reply->Items[3].Text);
    } else if ((kind == "subscribe" || kind == "psubscribe") && FAwaitedConfirmations > 0 &&
               --FAwaitedConfirmations == 0) {
        // Confirmations for names added later find the count at 0 and do not announce the
        // connection again.
        FReady = true;
        if (OnConnected)
            OnConnected();
    }
}

// A subscribing client sends no PING and judges by incoming traffic alone, so its channels must
// carry something within SilenceTimeoutMs unless that is 0. Otherwise one PING at a time is sent,
// and its reply must come within PingTimeoutMs.
void TRedisClient::Ping() {
    if (!FContext)
        return;
    const qint64 now = NowMs();
    const bool subscribing = !FChannels.isEmpty() || !FPatterns.isEmpty();
    const int limit = subscribing ? SilenceTimeoutMs : PingTimeoutMs;
    if ((subscribing || FPingWaiting) && limit > 0 && now - FHeardMs > limit) {
        FLastReason = QStringLiteral("nothing heard for %1 ms").arg(now - FHeardMs);
        // Freed rather than disconnected, because a graceful disconnect waits for outstanding
        // replies that a dead server never sends.
        redisAsyncFree(FContext);
        return;
    }
    if (subscribing || FPingWaiting || !FReady)
        return;
    FPingWaiting = true;
    // Without subscriptions the limit counts from the sending of the PING, so an idle connection
    // is not taken for a dead one.
    FHeardMs = now;
    Command({"PING"}, [this](const TRedisReply* reply) {
        if (reply)
            FPingWaiting = false;
    });
}
