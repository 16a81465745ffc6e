#pragma once

// One connection to Redis on the Qt event loop, through hiredis's asynchronous interface: a
// command is queued without blocking and its reply comes back as a call; a lost connection is
// tried again every so often until Stop. A connection used for subscriptions gets the published
// messages of its channels and patterns, and subscribes to them again after every reconnect.
// A command connection checks itself with PING: a Redis that stops answering counts as lost. A
// subscribing one cannot ask; it may count silence as loss when its owner makes sure something is
// published to it now and then.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

struct redisAsyncContext;
class QSocketNotifier;

struct TRedisReply {
    enum TKind { Nil, Status, Error, Integer, String, Array };
    TKind Kind = Nil;
    qint64 Number = 0;
    QByteArray Text; // of a status, an error or a string
    QList<TRedisReply> Items;

    bool IsError() const { return Kind == Error; }
};

// Where Redis is: redis://[[user]:password@]host:port. A password in the address wins over
// `password`.
struct TRedisAddress {
    QString Host;
    int Port = 6379;
    QString User;
    QString Password;

    static bool Parse(const QString& url, const QString& password, TRedisAddress& out,
                      QString* error);
    // AUTH with the password (and user), or nothing without a password.
    QList<QByteArray> Auth() const;
};

// A command's arguments as hiredis takes them, holding the texts its pointers point into.
struct TRedisArgs {
    explicit TRedisArgs(const QList<QByteArray>& args);
    int Count() const { return static_cast<int>(Argv.size()); }
    QList<QByteArray> Items;
    std::vector<const char*> Argv;
    std::vector<size_t> Lengths;
};

class TRedisClient : public QObject {
    Q_OBJECT
public:
    // nullptr when the connection was lost before the reply came.
    using TCallback = std::function<void(const TRedisReply* reply)>;

    explicit TRedisClient(const TRedisAddress& address, QObject* parent = nullptr);
    ~TRedisClient() override;

    // Connects now, and again after every loss until Stop. After Stop, no callback runs.
    void Start();
    void Stop();
    bool IsConnected() const { return FReady; }

    // Queues a command (false, and no call, while not connected).
    bool Command(const QList<QByteArray>& args, TCallback done = {});

    // Subscriptions, kept over reconnects. Messages arrive through OnMessage.
    void Subscribe(const QByteArray& channel);
    void Unsubscribe(const QByteArray& channel);
    void PSubscribe(const QByteArray& pattern);

    // Connected (and authenticated; with subscriptions, once every one is confirmed).
    std::function<void()> OnConnected;
    // Lost, with `reason` (and once when the attempts after a loss or a start fail); every reply
    // still awaited has had its nullptr before.
    std::function<void(const QString& reason)> OnDisconnected;
    std::function<void(const QByteArray& channel, const QByteArray& message)> OnMessage;

    int ReconnectMs = 500;
    int PingTimeoutMs = 5000;
    int SilenceTimeoutMs = 0; // with subscriptions; 0: silence is never taken for a loss

private:
    friend struct TRedisHooks;
    void Connect();
    void Connected(int status);
    void Disconnected(const QString& reason);
    void Ready();
    void SubscriptionReply(const TRedisReply* reply);
    void Ping();
    void SendSubscription(const char* command, const QList<QByteArray>& names);
    void Forget();

    TRedisAddress FAddress;
    redisAsyncContext* FContext = nullptr;
    QSocketNotifier* FRead = nullptr;
    QSocketNotifier* FWrite = nullptr;
    bool FRunning = false;
    bool FReady = false;
    QString FLastReason;
    QTimer FRetry;
    QTimer FPing;
    qint64 FHeardMs = 0;
    bool FPingWaiting = false;
    bool FReportedFailure = false;
    QSet<QByteArray> FChannels;
    QSet<QByteArray> FPatterns;
    int FAwaitedConfirmations = 0;
};
