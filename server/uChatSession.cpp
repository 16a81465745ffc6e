#include "uChatSession.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// An interrupted call counts as well: nothing is broken and the work is taken up again later.
bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

} // namespace

TChatSession::TChatSession(int descriptor, QObject* parent)
    : QObject(parent)
    , FFd(descriptor)
    , FRead(new QSocketNotifier(descriptor, QSocketNotifier::Read, this))
    , FWrite(new QSocketNotifier(descriptor, QSocketNotifier::Write, this)) {
    FHeard.start();
    FAge.start();
    FWrite->setEnabled(false);
    connect(FRead, &QSocketNotifier::activated, this, &TChatSession::Readable);
    connect(FWrite, &QSocketNotifier::activated, this, &TChatSession::Writable);
}

TChatSession::~TChatSession() {
    if (FFd >= 0)
        ::close(FFd);
}

void TChatSession::Send(const QByteArray& packet) {
    if (FClosing)
        return;
    qsizetype done = 0;
    if (QueuedBytes() == 0) {
        const ssize_t n = ::send(FFd, packet.constData(), static_cast<size_t>(packet.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && !WouldBlock()) {
            Drop();
            return;
        }
        done = n > 0 ? n : 0;
        if (done == packet.size())
            return;
    }
    if (QueuedBytes() + packet.size() - done > MaxQueuedBytes) {
        Drop(); // a member that stops reading never makes the server grow
        return;
    }
    FOut.append(packet.constData() + done, packet.size() - done);
    FWrite->setEnabled(true);
}

void TChatSession::Writable() {
    while (QueuedBytes() > 0) {
        const ssize_t n = ::send(FFd, FOut.constData() + FOutSent,
                                 static_cast<size_t>(QueuedBytes()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (!WouldBlock())
                Drop();
            return;
        }
        FOutSent += n;
    }
    FOut = QByteArray(); // an idle connection keeps no queue
    FOutSent = 0;
    FWrite->setEnabled(false);
    if (FDraining)
        QMetaObject::invokeMethod(this, &TChatSession::Finish, Qt::QueuedConnection);
}

void TChatSession::CloseGracefully() {
    if (FClosing)
        return;
    FClosing = true;
    FDraining = true;
    FRead->setEnabled(false);
    if (QueuedBytes() == 0)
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
    if (FClosing)
        return;
    QStringList packets;
    bool ok = true;
    bool gone = false;
    char chunk[16384];
    // One pass reads a bounded amount, so a peer that keeps its socket full cannot starve the
    // others; the notifier fires again for the rest.
    for (qsizetype budget = ReadBudgetBytes; ok && budget > 0; budget -= qsizetype(sizeof chunk)) {
        const ssize_t n = ::recv(FFd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n <= 0) {
            gone = n == 0 || !WouldBlock();
            break;
        }
        FReceived += n;
        ok = FCutter.Feed(QByteArrayView(chunk, n), packets) == 0;
    }
    if (!packets.isEmpty())
        FHeard.restart();
    for (const QString& packet : packets) {
        if (FClosing)
            return;
        if (OnPacket)
            OnPacket(this, packet);
    }
    if (!ok || gone)
        Drop(); // the peer is gone, or sent more than the packet limit without a terminator
}

void TChatSession::Finish() {
    if (FFinished)
        return;
    FFinished = true;
    FClosing = true;
    FRead->setEnabled(false);
    FWrite->setEnabled(false);
    ::shutdown(FFd, SHUT_RDWR);
    if (OnClosed)
        OnClosed(this);
}
