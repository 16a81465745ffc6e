#pragma once

// An in-process chat server on an ephemeral port over a fresh SQLite file with the demo data (or a
// fresh PostgreSQL database, when VX_TEST_DB=postgres, or the database the settings name: the
// schema and the demo data are added where missing), and a raw client that speaks the wire format
// (GBK, one zero byte per packet).

#include "store/uAccount.h"
#include "uServerSettings.h"

#include <QJsonObject>
#include <QList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

class TChatServer;
class THttpPublisher;
class TServerDatabase;
class QSemaphore;

// Lifts every flood limit: for tests of what a sender at full speed does to everything else.
void NoFloodLimits(TServerSettings& settings);

class TTestServer {
public:
    static const QString Password; // the demo password of these tests

    explicit TTestServer(const std::function<void(TServerSettings&)>& tweak = {});
    ~TTestServer();

    TChatServer& Server() { return *FServer; }
    TServerDatabase& Db() { return *FDb; }
    quint16 Port() const;
    QString Dir() const { return FDir.path(); }
    const TServerSettings& Settings() const { return FSettings; }
    // One text column of a query, rows joined by "\n" (state snapshots for the tests), after the
    // room history accepted so far has been written.
    QString Dump(const QString& sql);
    // The HTTP publisher of the file server's folder, wired as vornex-chatd wires it, on a free
    // loopback port that the login answer's web roots name; nullptr when it did not start.
    std::unique_ptr<THttpPublisher> StartPublisher();

    // Whether the tests run on PostgreSQL; a run that needs it where it is not installed ends
    // with SkippedExitCode.
    static bool OnPostgres();
    static QString FreshPostgresDatabase();
    static constexpr int SkippedExitCode = 77;

private:
    QTemporaryDir FDir;
    TServerSettings FSettings;
    std::unique_ptr<TServerDatabase> FDb;
    std::unique_ptr<TChatServer> FServer;
};

// Holds every database worker of a server, so that no login check or read finishes until Open
// (or the end of the scope).
class TWorkerGate {
public:
    explicit TWorkerGate(TChatServer& server);
    ~TWorkerGate();
    void Open();

private:
    std::unique_ptr<QSemaphore> FGate;
    int FWorkers = 0;
};

struct THttpAnswer {
    int Status = 0;
    QByteArray Body;
    QByteArray CacheControl;
};

// A GET, or a form POST when `postBody` is set, with a bearer token when one is given.
THttpAnswer Http(const QString& url, const QByteArray& postBody = {}, const QByteArray& token = {});

// One client frame of a WebSocket (masked unless told otherwise).
QByteArray WebSocketFrame(int opcode, QByteArrayView payload, bool fin = true, bool masked = true);
// The length of the whole server frame at the front of `bytes` (0 while it is incomplete), with
// its opcode, FIN bit and payload.
qsizetype NextWebSocketFrame(QByteArrayView bytes, int& opcode, bool& fin, QByteArrayView& payload);

struct TPacket {
    int Code = 0;
    QJsonObject Inner;
};

class TRawClient {
public:
    // `from` picks the source address (any of 127.0.0.0/8 reaches the loopback server).
    explicit TRawClient(quint16 port, const QHostAddress& from = QHostAddress());
    // A client of the WebSocket endpoint of the publisher at `httpPort`: packets go as UTF-8
    // text frames. UpgradeStatus is the answer's status (101 when the upgrade was taken).
    // `firstFrames` go out right behind the request.
    static std::unique_ptr<TRawClient> OverWebSocket(quint16 httpPort, const QByteArray& origin,
                                                     const QHostAddress& from = QHostAddress(),
                                                     const QByteArray& extraHeaders = {},
                                                     const QByteArray& firstFrames = {});

    void Send(int code, const QString& inner, int version = 34);
    void SendBytes(const QByteArray& bytes);
    // Logs in and returns the errorid (-1 without an answer).
    int Login(const QString& userId, const QString& password, int version = 34);
    // Logs in and sends Connect, waiting for the room list.
    bool Join(const QString& userId);
    bool Enter(int roomId, const QString& roomPwd = QString());
    // Join, then Enter.
    bool JoinRoom(const QString& userId, int roomId) { return Join(userId) && Enter(roomId); }

    // Waits for the next not yet taken packet of `code`.
    std::optional<QJsonObject> Wait(int code, int timeoutMs = 5000);
    // A heartbeat round trip: everything the server wrote before it has arrived afterwards.
    bool Sync();
    // Packets of `code` received and not taken.
    QList<QJsonObject> Received(int code) const;
    // Every packet received and not taken, in arrival order.
    const QList<TPacket>& All() const { return FPackets; }
    int Count(int code) const { return Received(code).size(); }
    void Clear() { FPackets.clear(); }
    bool WaitDisconnected(int timeoutMs = 5000);
    // Stops reading, so that what the server sends piles up in the kernel (a member on a slow
    // link), or starts again.
    void SetReading(bool reading);
    bool IsConnected() const { return FSocket->state() == QAbstractSocket::ConnectedState; }
    QTcpSocket& Socket() { return *FSocket; }
    QJsonObject LoginAnswer;
    QString UserId;
    int UpgradeStatus = 0;
    int CloseCode = 0;    // the server's close frame's status, 1005 for none given
    QByteArrayList Pongs; // the payloads of the server's pongs

private:
    void Read();
    void ReadFrames();
    void Take(const QString& envelope);

    enum class TMode { Tcp, Upgrading, WebSocket } FMode = TMode::Tcp;
    QByteArray FMessage; // a fragmented text message so far

    std::unique_ptr<QTcpSocket> FSocket;
    QByteArray FBuffer;
    QList<TPacket> FPackets;
};
