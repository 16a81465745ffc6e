/*
 * Accepts a client on a loopback port, cuts its bytes at each zero into packets and queues them
 * for the test. Read fills the queue from the event loop, which Next and the wait methods run
 * while they wait. WaitForClient must succeed before Send, which needs the socket.
 */
#include "ScriptServer.h"

#include "link/uProtocolData.h"
#include "shell/uGbk.h"

#include <QTcpSocket>
#include <QTest>

TScriptServer::TScriptServer() {
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        FSocket = FServer.nextPendingConnection();
        connect(FSocket, &QTcpSocket::readyRead, this, &TScriptServer::Read);
    });
}

bool TScriptServer::WaitForClient(int Ms) {
    return QTest::qWaitFor([this] { return FSocket != nullptr; }, Ms);
}

// False before the first connection, so a client that never came does not count as gone.
bool TScriptServer::ClientGone() const {
    return FSocket && FSocket->state() == QAbstractSocket::UnconnectedState;
}

bool TScriptServer::WaitForClientGone(int Ms) {
    return QTest::qWaitFor([this] { return ClientGone(); }, Ms);
}

void TScriptServer::Send(int Code, const QString& Inner) {
    QByteArray bytes = gbk::Encode(BuildProtocolData(Code, Inner));
    bytes.append('\0');
    FSocket->write(bytes);
}

void TScriptServer::CloseClient() {
    if (FSocket)
        FSocket->disconnectFromHost();
}

void TScriptServer::Read() {
    FBuffer += FSocket->readAll();
    // One read may bring several packets or half of one. Bytes after the last zero stay in FBuffer
    // until more arrive.
    for (qsizetype zero = FBuffer.indexOf('\0'); zero >= 0; zero = FBuffer.indexOf('\0')) {
        TPacket packet;
        packet.Envelope = gbk::Decode(QByteArrayView(FBuffer.constData(), zero));
        FBuffer.remove(0, zero + 1);
        int version = 0;
        ResolveProtocolData(packet.Envelope, packet.Code, packet.Inner, version);
        if (AnswerHeartbeats && packet.Code == 10000)
            Send(10000, QStringLiteral("{}"));
        FPackets.append(packet);
    }
}

bool TScriptServer::Next(TPacket& Packet, int Ms, bool SkipHeartbeats) {
    // Heartbeats are dropped inside the polled condition, so one arriving alone does not end the
    // wait.
    const auto ready = [&] {
        while (SkipHeartbeats && !FPackets.isEmpty() && FPackets.front().Code == 10000)
            FPackets.removeFirst();
        return !FPackets.isEmpty();
    };
    if (!QTest::qWaitFor(ready, Ms))
        return false;
    Packet = FPackets.takeFirst();
    return true;
}
