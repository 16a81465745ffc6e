#pragma once

// The TCP connection to the chat server. Outgoing envelope texts are queued and written by the
// send worker, one packet per 100 ms on the wire; incoming bytes are cut at every zero byte,
// decoded from GBK and delivered one packet at a time on the thread that owns the transport
// (the user-interface thread). Knows nothing of command codes.

#include "link/uDataThread.h"
#include "link/uPacketCutter.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class QTcpSocket;

// One queued packet text. The queue that holds it owns it.
class TDataObject {
public:
    QObject* Socket = nullptr;
    int ID = 0;
    QString Data;
};

// A queue of packets with a lock that its holder may take again (a delivery handler that runs a
// nested event loop may cause a nested delivery on the same thread).
class TDataObjectList {
public:
    void Push(std::unique_ptr<TDataObject> item);
    std::unique_ptr<TDataObject> TakeFirst(); // null when empty
    void Clear();
    int Count() const;
    QRecursiveMutex& Lock() const { return FLock; }

private:
    mutable QRecursiveMutex FLock;
    std::deque<std::unique_ptr<TDataObject>> FItems;
};

class TKestClient : public QObject {
    Q_OBJECT
public:
    using TOnConnectEvent = std::function<void(QObject* Sender, bool Connected)>;
    using TOnReceiveDataSuccess = std::function<void(QObject* Sender, const QString& Data)>;

    // An inbound packet that grows past this without a zero byte is dropped up to its next zero.
    static constexpr qsizetype MaxPacketBytes = 4 * 1024 * 1024;
    // Pacing of the send worker: one packet per pass.
    static constexpr int SendIntervalMs = 100;

    explicit TKestClient(QObject* parent = nullptr);
    ~TKestClient() override;

    void Connect();
    void DisConnect();
    void ClearAllData();
    // Queues one envelope text (without terminator) and wakes the send worker; never blocks.
    void SendData(const QString& Str);

    QString Host() const { return FHost; }
    void SetHost(const QString& Host) { FHost = Host; }
    int Port() const { return FPort; }
    void SetPort(int Port) { FPort = Port; }
    bool Connected() const { return FConnected; }
    // Packets waiting to be written (used to let a client drain before it exits).
    int PendingSendCount() const;

    TOnConnectEvent OnConnectEvent;
    TOnReceiveDataSuccess OnReceiveDataSuccessEvent;
    TNotifyEvent OnDisConnectEvent;
    TNotifyEvent OnReceiveDataErrorEvent;

private:
    void SendStep();
    void WritePacket(const QByteArray& Bytes, quint64 Epoch);
    void DropSendQueue();
    void SocketConnected();
    void SocketDisconnected();
    void SocketError(QAbstractSocket::SocketError Error);
    void ReadAvailable();
    void PostDelivery();
    void DeliverReceived();

    int FPort = 0;
    QString FHost;
    // Read by the send worker.
    std::atomic<bool> FConnected{false};
    // An established connection whose closing has not been reported yet.
    bool FOpen = false;
    bool FDeliveryPosted = false;
    // Bumped whenever the send queue is emptied or the connection closes, so that a packet the
    // worker has already taken is not written to a later connection.
    std::atomic<quint64> FSendEpoch{0};
    // Packets taken by the worker whose bytes the socket has not been handed yet.
    std::atomic<int> FInFlight{0};
    TDataObjectList FSendDataList;
    TDataObjectList FReceiveDataList;
    TPacketCutter FReceiveStream{MaxPacketBytes};
    QByteArray FReadBlock;
    QTcpSocket* FSocketClient = nullptr; // a child of this transport
    // Declared last so that it is destroyed before the queues.
    std::unique_ptr<TDataThread> FSendDataThread;
};
