#pragma once

// One Redis stream that a node reads from where it stopped: a blocking XREAD on a connection of
// its own (its replies come back on the event loop like any other), each entry handed on in the
// stream's order, once. After a lost connection reading goes on from the last entry seen; when
// that entry is gone from the stream (trimmed away, or Redis restarted without its data) entries
// may have been missed: the owner hears of it and reading goes on from the stream's start.

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class TClusterBus;
class TRedisClient;
struct TRedisReply;

class TClusterLog : public QObject {
    Q_OBJECT
public:
    TClusterLog(TClusterBus& bus, const QByteArray& stream);
    ~TClusterLog() override;

    void Start();

    // An entry, as TClusterBus::Parse splits it.
    std::function<void(const QByteArrayList& fields, const QByteArray& body)> OnEntry;
    // Entries may have been missed; those after the gap follow.
    std::function<void()> OnGap;

private:
    void Connected();
    void Read();
    void Entries(const TRedisReply& reply);

    TClusterBus& FBus;
    QByteArray FStream;
    std::unique_ptr<TRedisClient> FConnection;
    QByteArray FLastId; // empty until the stream's end was first asked for
    int FBlockMs;
    QTimer FRetry;
    bool FRefused = false; // logged once until it reads again
};
