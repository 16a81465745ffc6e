#include "uChatSession.h"

#include <QTcpSocket>

TChatSession::TChatSession(QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , FSocket(socket) {
    FSocket->setParent(this);
    FHeard.start();
    FAge.start();
    connect(FSocket, &QTcpSocket::readyRead, this, &TChatSession::ReadAvailable);
    // Queued: a write error inside a broadcast must not end the session in the middle of it.
    connect(FSocket, &QTcpSocket::disconnected, this, &TChatSession::Finish, Qt::QueuedConnection);
    connect(FSocket, &QTcpSocket::errorOccurred, this, &TChatSession::Drop, Qt::QueuedConnection);
}

TChatSession::~TChatSession() = default;

void TChatSession::Send(const QByteArray& packet) {
    if (FClosing)
        return;
    // What the kernel takes does not count against the cap: hand it over before judging.
    if (FSocket->bytesToWrite() + packet.size() > MaxQueuedBytes)
        FSocket->flush();
    if (FSocket->bytesToWrite() + packet.size() > MaxQueuedBytes) {
        FClosing = true;
        QMetaObject::invokeMethod(this, &TChatSession::Finish, Qt::QueuedConnection);
        return;
    }
    FSocket->write(packet);
}

void TChatSession::CloseGracefully() {
    if (FClosing)
        return;
    FClosing = true;
    FSocket->disconnectFromHost();
    if (FSocket->state() == QAbstractSocket::UnconnectedState)
        QMetaObject::invokeMethod(this, &TChatSession::Finish, Qt::QueuedConnection);
}

void TChatSession::Drop() {
    FClosing = true;
    QMetaObject::invokeMethod(this, &TChatSession::Finish, Qt::QueuedConnection);
}

void TChatSession::ReadAvailable() {
    if (FClosing)
        return;
    QStringList packets;
    const bool ok = FFramer.Feed(FSocket->readAll(), packets);
    if (!packets.isEmpty())
        FHeard.restart();
    for (const QString& packet : packets) {
        if (FClosing)
            return;
        if (OnPacket)
            OnPacket(this, packet);
    }
    if (!ok)
        Drop(); // more than the packet limit without a terminator
}

void TChatSession::Finish() {
    if (FFinished)
        return;
    FFinished = true;
    FClosing = true;
    FSocket->abort();
    if (OnClosed)
        OnClosed(this);
}
