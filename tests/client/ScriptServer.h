#pragma once

// A chat server played by the test: one client connection on 127.0.0.1, packets in and out in
// the wire form (GBK envelope text plus a zero byte).

#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

class TScriptServer : public QObject {
    Q_OBJECT
public:
    struct TPacket {
        int Code = 0;
        QString Inner;
        QString Envelope;
    };

    TScriptServer();
    quint16 Port() const { return FServer.serverPort(); }

    bool WaitForClient(int Ms = 5000);
    bool ClientGone() const;
    bool WaitForClientGone(int Ms = 5000);
    void Send(int Code, const QString& Inner);
    // Closes the client's connection from the server's side.
    void CloseClient();
    // Heartbeats are answered at once, as the real server does.
    bool AnswerHeartbeats = false;
    // The next packet not yet taken, in arrival order. Heartbeats are skipped unless asked for.
    bool Next(TPacket& Packet, int Ms = 5000, bool SkipHeartbeats = true);
    int Unread() const { return int(FPackets.size()); }

private:
    void Read();

    QTcpServer FServer;
    QTcpSocket* FSocket = nullptr;
    QByteArray FBuffer;
    QList<TPacket> FPackets;
};
