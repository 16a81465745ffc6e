/*
 * Runs one TCP connection on the transport's thread while a worker paces the outgoing side.
 * SendData queues a text, SendStep takes it on the worker and encodes it, and WritePacket gets the
 * bytes posted back for the socket. Incoming bytes go from ReadAvailable through the packet cutter
 * into the receive queue, which a posted DeliverReceived empties into the handler. FConnected
 * gates both directions, and the send epoch voids packets taken for an earlier connection.
 */
#include "link/uSocketClient.h"

#include "link/uTrace.h"
#include "shell/KestLogUnit.h"
#include "shell/uGbk.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>

namespace {

constexpr qsizetype ReadBlockBytes = 64 * 1024;
// Past this Qt stops reading from the system, so unread bytes wait in the socket.
constexpr qint64 SocketReadBufferBytes = 4 * ReadBlockBytes;

} // namespace

void TDataObjectList::Push(std::unique_ptr<TDataObject> item) {
    QMutexLocker lock(&FLock);
    FItems.push_back(std::move(item));
}

// Ownership passes to the caller. The lock is recursive, so SendStep and DeliverReceived can call
// this while holding it themselves.
std::unique_ptr<TDataObject> TDataObjectList::TakeFirst() {
    QMutexLocker lock(&FLock);
    if (FItems.empty())
        return nullptr;
    std::unique_ptr<TDataObject> item = std::move(FItems.front());
    FItems.pop_front();
    return item;
}

void TDataObjectList::Clear() {
    QMutexLocker lock(&FLock);
    FItems.clear();
}

int TDataObjectList::Count() const {
    QMutexLocker lock(&FLock);
    return int(FItems.size());
}

TKestClient::TKestClient(QObject* parent)
    : QObject(parent)
    , FReadBlock(ReadBlockBytes, Qt::Uninitialized)
    , FSendDataThread(std::make_unique<TDataThread>()) {
    // Set before the thread starts, so the worker's first pass already finds it.
    FSendDataThread->OnThreadEvent = [this](QObject*) { SendStep(); };
    FSendDataThread->start();
}

TKestClient::~TKestClient() {
    // May still raise OnDisConnectEvent. The worker has to stop before the members go, because
    // SendStep uses the queues, the flags and this object.
    DisConnect();
    ClearAllData();
    FSendDataThread->Stop();
}

void TKestClient::Connect() {
    // Only numeric text is accepted and no name lookup is made: "localhost" ends here. Such early
    // returns leave a trace but raise no event.
    QHostAddress address;
    if (!address.setAddress(FHost) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        qCDebug(lcLink).noquote() << "[TKestClient.Connect]" << FHost
                                  << "is not a numeric IPv4 address";
        return;
    }
    if (FPort < 1 || FPort > 65535) {
        qCDebug(lcLink).noquote() << "[TKestClient.Connect]" << FPort << "is not a port number";
        return;
    }
    // A socket closed by the peer is used again on the next call. DisConnect gives its socket up,
    // so the call after it builds a new one.
    if (!FSocketClient) {
        FSocketClient = new QTcpSocket(this);
        FSocketClient->setReadBufferSize(SocketReadBufferBytes);
        connect(FSocketClient, &QAbstractSocket::connected, this, &TKestClient::SocketConnected);
        connect(FSocketClient, &QIODevice::readyRead, this, &TKestClient::ReadAvailable);
        connect(FSocketClient, &QAbstractSocket::disconnected, this,
                &TKestClient::SocketDisconnected);
        connect(FSocketClient, &QAbstractSocket::errorOccurred, this, &TKestClient::SocketError);
    }
    if (FSocketClient->state() != QAbstractSocket::UnconnectedState) {
        qCDebug(lcLink).noquote() << "[TKestClient.Connect] the socket is already open";
        return;
    }
    FSocketClient->connectToHost(address, quint16(FPort));
}

void TKestClient::DisConnect() {
    // Cleared before the queue is dropped, so the worker takes nothing more. A packet it took
    // earlier carries the old epoch and is discarded in WritePacket.
    FConnected = false;
    DropSendQueue();
    if (!FSocketClient)
        return;
    // The member is emptied first, so a handler that calls Connect from OnDisConnectEvent gets a
    // fresh socket. Cutting the signals keeps the old socket's closing from being reported a
    // second time through SocketDisconnected.
    QTcpSocket* socket = std::exchange(FSocketClient, nullptr);
    socket->disconnect(this);
    FReceiveStream.Clear();
    const bool wasOpen = std::exchange(FOpen, false);
    // Bytes already handed to the socket still go out before it closes. An attempt still being
    // made is cut off: closing it would wait for the attempt, which may never report again.
    // Released later because this may run inside one of the socket's own notifications.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->disconnectFromHost();
    else
        socket->abort();
    // After an abort, or when nothing was left to write, the socket may be closed already. No
    // further disconnected signal would then come to release it.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    else
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    if (wasOpen && OnDisConnectEvent)
        OnDisConnectEvent(this);
}

void TKestClient::ClearAllData() {
    DropSendQueue();
    FReceiveDataList.Clear();
}

// Works without a connection too: the text waits in the queue until SocketConnected wakes the
// worker, unless DisConnect or ClearAllData drops it first.
void TKestClient::SendData(const QString& Str) {
    auto item = std::make_unique<TDataObject>();
    item->Data = Str;
    FSendDataList.Push(std::move(item));
    FSendDataThread->Wake();
}

int TKestClient::PendingSendCount() const {
    // A taken packet has left the queue but may not have reached WritePacket yet. Without
    // FInFlight a draining client could see 0 too early.
    return FSendDataList.Count() + FInFlight;
}

void TKestClient::SendStep() {
    std::unique_ptr<TDataObject> item;
    quint64 epoch = 0;
    {
        // Taking the item and noting its epoch happen under the lock that guards every epoch bump.
        // A packet is therefore either dropped with the queue or marked with the epoch it was
        // taken in.
        QMutexLocker lock(&FSendDataList.Lock());
        if (FConnected)
            item = FSendDataList.TakeFirst();
        if (item) {
            epoch = FSendEpoch;
            ++FInFlight;
        }
    }
    if (!item) {
        // Sleeps when the queue is empty or the link is down; SendData and SocketConnected both
        // wake it.
        FSendDataThread->WaitForWake();
        return;
    }
    QByteArray bytes = gbk::Encode(item->Data);
    // The zero byte ends the packet on the wire.
    bytes.append('\0');
    item.reset();
    // The socket belongs to the transport's thread: it writes the bytes there, in posting order.
    QMetaObject::invokeMethod(
        this, [this, bytes, epoch] { WritePacket(bytes, epoch); }, Qt::QueuedConnection);
    // Three waiting texts thus leave at roughly 0, 100 and 200 ms.
    FSendDataThread->Pause(SendIntervalMs);
}

void TKestClient::WritePacket(const QByteArray& Bytes, quint64 Epoch) {
    // Counted down even when the packet is discarded, otherwise PendingSendCount would never
    // return to 0.
    --FInFlight;
    // A packet taken in epoch 5 is skipped if the link closed meanwhile and made it 6, even when a
    // new connection is already up.
    if (Epoch == FSendEpoch && FConnected && FSocketClient)
        FSocketClient->write(Bytes);
}

void TKestClient::DropSendQueue() {
    QMutexLocker lock(&FSendDataList.Lock());
    FSendDataList.Clear();
    ++FSendEpoch;
}

void TKestClient::SocketConnected() {
    FOpen = true;
    FConnected = true;
    FSendDataThread->Wake();
}

void TKestClient::SocketDisconnected() {
    // Packets that arrived together with the close still count.
    ReadAvailable();
    // Must follow the last read, since ReadAvailable takes nothing once this is false.
    FConnected = false;
    // The start of an unfinished packet must not be joined to the first bytes of the next
    // connection.
    FReceiveStream.Clear();
    {
        QMutexLocker lock(&FSendDataList.Lock());
        // Only the epoch moves here. Texts still queued are kept and go out after the next
        // successful Connect.
        ++FSendEpoch;
    }
    if (std::exchange(FOpen, false) && OnDisConnectEvent)
        OnDisConnectEvent(this);
}

void TKestClient::SocketError(QAbstractSocket::SocketError Error) {
    // A peer that closes the connection is no failure: the closed notification reports it.
    if (Error == QAbstractSocket::RemoteHostClosedError)
        return;
    // Reached only for real failures: after a peer's close the flag must stay set for the last
    // read in SocketDisconnected. FOpen is left alone, so an established link still reports its
    // closing.
    FConnected = false;
    if (OnConnectEvent)
        OnConnectEvent(this, false);
}

void TKestClient::ReadAvailable() {
    // Bytes that arrive while the link is down stay in the socket.
    if (!FConnected || !FSocketClient)
        return;
    QStringList packets;
    for (;;) {
        const qint64 got = FSocketClient->read(FReadBlock.data(), FReadBlock.size());
        if (got <= 0)
            break;
        // One block may hold several packets or only part of one; the cutter keeps the unfinished
        // rest between calls.
        const int oversized =
            FReceiveStream.Feed(QByteArrayView(FReadBlock.constData(), got), packets);
        for (int i = 0; i < oversized; ++i)
            WriteLog(QStringLiteral("TKestClient"),
                     QStringLiteral("dropped an inbound packet of more than %1 bytes")
                         .arg(MaxPacketBytes));
    }
    if (packets.isEmpty())
        return;
    for (QString& text : packets) {
        auto item = std::make_unique<TDataObject>();
        item->Data = std::move(text);
        FReceiveDataList.Push(std::move(item));
    }
    PostDelivery();
}

// One posted pass empties the whole queue, so further requests are ignored until it starts.
void TKestClient::PostDelivery() {
    if (FDeliveryPosted)
        return;
    FDeliveryPosted = true;
    QMetaObject::invokeMethod(
        this, [this] { DeliverReceived(); }, Qt::QueuedConnection);
}

void TKestClient::DeliverReceived() {
    // Cleared before any handler runs, so packets read during a handler's nested event loop can
    // post their own pass.
    FDeliveryPosted = false;
    // Held while the handlers run; a handler's nested event loop may deliver again on this thread.
    QMutexLocker lock(&FReceiveDataList.Lock());
    while (std::unique_ptr<TDataObject> item = FReceiveDataList.TakeFirst()) {
        // With no handler set, packets are taken off and discarded.
        if (!OnReceiveDataSuccessEvent)
            continue;
        try {
            OnReceiveDataSuccessEvent(this, item->Data);
        } catch (...) {
            // The failing packet is already off the queue and is not tried again. The lock is
            // released so that the error handler runs without it.
            lock.unlock();
            // The rest wait for the next pass.
            if (FReceiveDataList.Count() > 0)
                PostDelivery();
            if (OnReceiveDataErrorEvent)
                OnReceiveDataErrorEvent(this);
            return;
        }
    }
}
