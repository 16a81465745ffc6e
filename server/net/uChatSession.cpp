#include "net/uChatSession.h"

#include <QTimer>
#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// Packets handed to the kernel per call.
constexpr int WriteBatch = 256;
// Room for this many packets when a queue starts.
constexpr size_t QueueStartPackets = 16;

} // namespace

TChatSession::TChatSession(int descriptor, TPoller& poller, QObject* parent,
                           std::unique_ptr<TSessionFraming> framing)
    : QObject(parent)
    , Peer(TPeerAddress::Of(descriptor))
    , FFd(descriptor)
    , FPoller(poller)
    , FFraming(std::move(framing)) {
    FHeard.start();
    FAge.start();
    FPoller.Add(FFd, this);
}

TChatSession::~TChatSession() {
    if (!FFinished)
        FPoller.Forget(FFd);
    ::close(FFd);
}

void TChatSession::AllowLargePackets() {
    FCutter.SetMaxPacketBytes(MaxPacketBytes);
    if (FFraming)
        FFraming->SetMaxPacketBytes(MaxPacketBytes);
}

void TChatSession::Send(const QByteArray& packet, bool mayWait) {
    if (FClosing)
        return;
    if (!FFraming)
        Queue(packet, mayWait);
    else if (const QByteArray bytes = FFraming->Wrap(packet); !bytes.isEmpty())
        Queue(bytes, mayWait);
}

void TChatSession::Queue(const QByteArray& packet, bool mayWait) {
    if (FQueued + packet.size() > MaxQueuedBytes) {
        Flush(); // the kernel may still take some of it
        if (FClosing)
            return;
        if (FQueued + packet.size() > MaxQueuedBytes) {
            Drop(); // a member that stops reading never makes the server grow
            return;
        }
    }
    const bool wasEmpty = FQueued == 0;
    if (FOut.capacity() == 0)
        FOut.reserve(QueueStartPackets); // a busy member gets several a pass
    FOut.push_back(packet);
    FQueued += packet.size();
    if (FWantWrite)
        return; // written when the socket takes more
    if (FQueued >= WriteThresholdBytes)
        Flush();
    else if (mayWait ? wasEmpty && OnWaiting : !PendingListed && OnPending)
        (mayWait ? OnWaiting : OnPending)(this);
}

void TChatSession::Flush() {
    if (FFinished)
        return;
    while (FQueued > 0) {
        iovec parts[WriteBatch];
        int count = 0;
        for (size_t i = FOutHead; i < FOut.size() && count < WriteBatch; ++i, ++count) {
            const qsizetype skip = count == 0 ? FOutOffset : 0;
            parts[count].iov_base = const_cast<char*>(FOut[i].constData() + skip);
            parts[count].iov_len = static_cast<size_t>(FOut[i].size() - skip);
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        ssize_t written = ::sendmsg(FFd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (!WouldBlock()) {
                Drop();
                return;
            }
            break;
        }
        FQueued -= written;
        while (written > 0) {
            const qsizetype left = FOut[FOutHead].size() - FOutOffset;
            if (written < left) {
                FOutOffset += written;
                break;
            }
            written -= left;
            FOut[FOutHead++] = QByteArray(); // a shared packet is released as soon as it is out
            FOutOffset = 0;
        }
    }
    if (FQueued == 0) {
        // An idle connection keeps no queue.
        std::vector<QByteArray>().swap(FOut);
        FOutHead = 0;
        FOutOffset = 0;
    } else if (FOutHead >= FOut.size() / 2) {
        FOut.erase(FOut.begin(), FOut.begin() + static_cast<std::ptrdiff_t>(FOutHead));
        FOutHead = 0;
    }
    const bool wantWrite = FQueued > 0;
    if (wantWrite != FWantWrite) {
        FWantWrite = wantWrite;
        Watch();
    }
    if (!wantWrite && FDraining)
        QMetaObject::invokeMethod(this, &TChatSession::Finish, Qt::QueuedConnection);
}

void TChatSession::Watch() {
    if (!FFinished)
        FPoller.Watch(FFd, this, !FClosing, FWantWrite);
}

void TChatSession::Writable() {
    Flush();
}

void TChatSession::Hangup() {
    if (!FFinished)
        Drop();
}

void TChatSession::CloseGracefully() {
    if (FClosing)
        return;
    if (const QByteArray goodbye = FFraming ? FFraming->Goodbye() : QByteArray();
        !goodbye.isEmpty())
        Queue(goodbye);
    if (FClosing)
        return;
    FClosing = true;
    FDraining = true;
    Watch(); // nothing more is read
    if (FQueued == 0)
        QMetaObject::invokeMethod(this, &TChatSession::Finish, Qt::QueuedConnection);
    else
        QTimer::singleShot(GracefulCloseMs, this, &TChatSession::Finish);
}

void TChatSession::Drop() {
    FClosing = true;
    FDraining = false;
    QMetaObject::invokeMethod(this, &TChatSession::Finish, Qt::QueuedConnection);
}

void TChatSession::Readable() {
    char chunk[16384];
    // One pass reads a bounded amount, so a peer that keeps its socket full cannot starve the
    // others; the poller reports the rest in the next pass.
    for (qsizetype budget = ReadBudgetBytes; !FClosing && budget > 0;
         budget -= qsizetype(sizeof chunk)) {
        const ssize_t n = ::recv(FFd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n <= 0) {
            if (n == 0 || !WouldBlock())
                Drop(); // the peer is gone
            return;
        }
        FReceived += n;
        if (!Take(QByteArrayView(chunk, n)))
            return;
        if (n < qsizetype(sizeof chunk))
            return; // drained
    }
}

void TChatSession::Receive(QByteArrayView bytes) {
    if (!FClosing && !bytes.isEmpty())
        Take(bytes);
}

bool TChatSession::Take(QByteArrayView bytes) {
    QStringList packets;
    const bool fits = FFraming ? FFraming->Feed(bytes, packets) : FCutter.Feed(bytes, packets) == 0;
    if (!packets.isEmpty())
        FHeard.restart();
    for (const QString& packet : std::as_const(packets)) {
        if (FClosing)
            return false;
        if (OnPacket)
            OnPacket(this, packet);
    }
    if (!fits) {
        Drop(); // more than the packet limit without a terminator, or a broken frame
        return false;
    }
    if (FFraming && !FClosing) {
        if (const QByteArray own = FFraming->TakeOutput(); !own.isEmpty())
            Queue(own);
        if (FFraming->WantsClose())
            CloseGracefully();
    }
    return !FClosing;
}

void TChatSession::Finish() {
    if (FFinished)
        return;
    FFinished = true;
    FClosing = true;
    FPoller.Forget(FFd);
    if (FFraming) {
        // What the peer sent behind the close is read away, so that closing sends no reset that
        // could overtake the close frame.
        char sink[16384];
        for (int i = 0; i < 16 && ::recv(FFd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
        }
    }
    ::shutdown(FFd, SHUT_RDWR);
    std::vector<QByteArray>().swap(FOut);
    FQueued = 0;
    if (OnClosed)
        OnClosed(this);
}
