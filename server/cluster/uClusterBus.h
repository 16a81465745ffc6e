#pragma once

// The Redis side of a cluster node: one connection for commands and one for subscriptions, the
// names of the shared keys and channels, and the form of what nodes publish or append to a stream:
// a header of tab-separated fields (the kind first, the sending node second), a line break, then
// the body; packets travel as they go on the wire. The bus is ready while both connections are up
// and subscribed, and it logs when Redis is lost and when it is back. Every node publishes a beat
// now and then, so that a listener that hears nothing knows its connection is dead.

#include "cluster/uRedisClient.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class TClusterBus : public QObject {
    Q_OBJECT
public:
    TClusterBus(const TRedisAddress& address, int ttlMs, QObject* parent = nullptr);
    ~TClusterBus() override;

    void Start();
    bool IsReady() const { return FReady; }
    // This node's id, unique to the process run.
    const QByteArray& Node() const { return FNode; }
    // A node that stops refreshing its records counts as gone after this.
    int TtlMs() const { return FTtlMs; }

    // "vx:KIND:NAME" (and "vx:KIND" without a name).
    static QByteArray Name(const char* kind, const QByteArray& name = {});

    bool Command(const QList<QByteArray>& args, TRedisClient::TCallback done = {});
    // EVAL of `script` with its keys and arguments.
    bool Eval(const QByteArray& script, const QByteArrayList& keys, const QByteArrayList& args,
              TRedisClient::TCallback done = {});
    // A message of this node: header fields after the kind and this node's id, then the body.
    QByteArray Compose(const QByteArray& kind, const QByteArrayList& fields,
                       const QByteArray& body = {}) const;
    // Splits a message into its header fields (the kind and the node first) and its body.
    static bool Parse(const QByteArray& message, QByteArrayList& fields, QByteArray& body);
    // Entries a stream keeps, about (older ones are trimmed).
    static constexpr int StreamLength = 100000;
    // Appends a message to a stream (its field "m"), trimming the stream to about StreamLength.
    bool Append(const QByteArray& stream, const QByteArray& message,
                TRedisClient::TCallback done = {});
    // A connection of its own to the same Redis, checked as the bus's are (for blocking reads).
    std::unique_ptr<TRedisClient> Connection() const;

    // Publishes header fields after the kind and this node's id, and the body.
    bool Publish(const QByteArray& channel, const QByteArray& kind, const QByteArrayList& fields,
                 const QByteArray& body = {}, TRedisClient::TCallback done = {});

    // Runs `commands` on a connection of its own and waits (a little) for them: for a node that
    // ends, when the event loop no longer runs.
    void SendNow(const QList<QList<QByteArray>>& commands);

    void Subscribe(const QByteArray& channel) { FListener->Subscribe(channel); }
    void Unsubscribe(const QByteArray& channel) { FListener->Unsubscribe(channel); }
    void PSubscribe(const QByteArray& pattern) { FListener->PSubscribe(pattern); }

    std::function<void()> OnReady;
    std::function<void()> OnLost;
    // A publication of another node or of this one: `fields` starts with the kind and the node.
    std::function<void(const QByteArray& channel, const QByteArrayList& fields,
                       const QByteArray& body)>
        OnMessage;

private:
    void Changed(const QString& reason);
    void Configure(TRedisClient& client) const;
    void Received(const QByteArray& channel, const QByteArray& message);

    QByteArray FNode;
    int FTtlMs;
    TRedisAddress FAddress;
    QString FWhere; // host:port for the log
    std::unique_ptr<TRedisClient> FCommands;
    std::unique_ptr<TRedisClient> FListener;
    QTimer FBeat;
    bool FReady = false;
    bool FEverReady = false;
};
