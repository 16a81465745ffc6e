/*
 * Keeps a chain of blocking reads going: Connected settles the position in FLastId, Read asks for
 * what follows it, and each reply moves the position in Entries before the next Read. A lost
 * connection ends the chain and the next connect starts it again through Connected; an error reply
 * does the same after the FRetry pause. OnEntry and OnGap should be set before Start, as entries
 * that arrive without a handler are passed over.
 */
#include "cluster/uClusterLog.h"

#include "cluster/uClusterBus.h"
#include "cluster/uRedisClient.h"
#include "shell/KestLogUnit.h"

namespace {

// A longer backlog comes in several reads: 2500 waiting entries arrive as 1000, 1000 and 500.
constexpr int ReadCount = 1000;
// Lower than the id of any entry, so reading after it yields the whole stream.
const QByteArray StreamStart("0-0");

} // namespace

TClusterLog::TClusterLog(TClusterBus& bus, const QByteArray& stream)
    : FBus(bus)
    , FStream(stream)
    , FConnection(bus.Connection()) {
    // A blocked read answers before the connection's check counts it as silent.
    FBlockMs = qMax(20, FConnection->PingTimeoutMs / 3);
    FConnection->OnConnected = [this] { Connected(); };
    FRetry.setSingleShot(true);
    FRetry.setInterval(FConnection->ReconnectMs);
    connect(&FRetry, &QTimer::timeout, this, &TClusterLog::Connected);
}

TClusterLog::~TClusterLog() {
    // Stopped while the fields that its callbacks use still exist.
    FConnection->Stop();
}

void TClusterLog::Start() {
    FConnection->Start();
}

// Where to go on from: the stream's end the first time, else the last entry seen if it is
// still there.
void TClusterLog::Connected() {
    // FRetry may fire after the connection has dropped; OnConnected calls again when it is back.
    if (!FConnection->IsConnected())
        return;
    // A null reply means the connection was lost, and the reconnect brings Connected back without
    // the timer.
    const auto failed = [this](const TRedisReply* reply) {
        if (reply)
            FRetry.start(); // refused (a missing right): asked again, the log says why
        if (reply && reply->IsError() && !std::exchange(FRefused, true))
            WriteLog(QStringLiteral("vornex-chatd"),
                     QStringLiteral("cannot read %1: %2")
                         .arg(QString::fromUtf8(FStream), QString::fromUtf8(reply->Text)));
    };
    if (FLastId.isEmpty()) {
        FConnection->Command({"XREVRANGE", FStream, "+", "-", "COUNT", "1"},
                             [this, failed](const TRedisReply* reply) {
                                 if (!reply || reply->Kind != TRedisReply::Array) {
                                     failed(reply);
                                     return;
                                 }
                                 FRefused = false;
                                 // An empty stream has no last entry, so its first one ever is
                                 // still read. A real id is kept rather than "$", which would skip
                                 // entries added between two reads.
                                 FLastId = reply->Items.isEmpty() ? StreamStart
                                                                  : reply->Items[0].Items[0].Text;
                                 Read();
                             });
        return;
    }
    // The range includes FLastId, so the first entry found is that one if it still exists, else a
    // later one or none: with 5-0 trimmed away, 9-0 may come back, which shows the gap.
    FConnection->Command({"XRANGE", FStream, FLastId, "+", "COUNT", "1"},
                         [this, failed](const TRedisReply* reply) {
                             if (!reply || reply->Kind != TRedisReply::Array) {
                                 failed(reply);
                                 return;
                             }
                             FRefused = false;
                             const bool there = !reply->Items.isEmpty() &&
                                                reply->Items[0].Items.value(0).Text == FLastId;
                             // StreamStart is no entry's id and is never found, so missing it is
                             // no gap.
                             if (!there && FLastId != StreamStart) {
                                 // After a gap, entries that were handed on before may come again;
                                 // the owner has to tell repeats apart, as TClusterRooms does by
                                 // running number.
                                 FLastId = StreamStart;
                                 if (OnGap)
                                     OnGap();
                             }
                             Read();
                         });
}

void TClusterLog::Read() {
    // When nothing arrives within FBlockMs the reply is nil; Entries ignores it and the next read
    // begins, which keeps the connection from looking silent.
    FConnection->Command({"XREAD", "COUNT", QByteArray::number(ReadCount), "BLOCK",
                          QByteArray::number(FBlockMs), "STREAMS", FStream, FLastId},
                         [this](const TRedisReply* reply) {
                             if (!reply)
                                 return; // lost: Connected goes on
                             if (reply->IsError()) {
                                 // Goes back through Connected, so the position is checked again,
                                 // and the pause keeps a lasting error from looping at full speed.
                                 FRetry.start();
                                 return;
                             }
                             Entries(*reply);
                             Read();
                         });
}

// [[stream, [[id, [field, value, ...]], ...]]], or nil when nothing came.
void TClusterLog::Entries(const TRedisReply& reply) {
    if (reply.Kind != TRedisReply::Array || reply.Items.isEmpty() ||
        reply.Items[0].Items.size() < 2)
        return;
    for (const TRedisReply& entry : reply.Items[0].Items[1].Items) {
        if (entry.Items.size() < 2)
            continue;
        // Moved even when the entry holds nothing usable, or the next read would bring the same
        // entry again.
        FLastId = entry.Items[0].Text;
        const QList<TRedisReply>& pairs = entry.Items[1].Items;
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
            QByteArrayList fields;
            QByteArray body;
            if (pairs[i].Text == "m" && TClusterBus::Parse(pairs[i + 1].Text, fields, body) &&
                OnEntry)
                OnEntry(fields, body);
        }
    }
}
