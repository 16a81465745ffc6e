#pragma once

// The chat service's WebSocket endpoint, /ws on the HTTP publisher's address: an upgrade is
// taken only from a page of an allowed origin ([Http] WebSocketOrigins; by default the
// publisher's own address), and each accepted WebSocket becomes a chat session on the server's
// event loop, framed by TWebSocketFraming. Its client address (for the per-address limits) is
// the peer's, or the last X-Forwarded-For entry when the peer is one of [Http] TrustedProxies.

#include "net/uPeerAddress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class TChatServer;
class THttpPublisher;

class TWebSocketGate {
public:
    // `host` is the address the publisher listens on.
    TWebSocketGate(TChatServer& server, const THttpPublisher& http, const QString& host);

    // Sets the publisher's WebSocket callbacks (before its Start); the publisher keeps the gate.
    static void Attach(TChatServer& server, THttpPublisher& http, const QString& host);

    bool AllowsOrigin(const QByteArray& origin) const;
    TPeerAddress ClientAddress(const TPeerAddress& peer, const QByteArray& forwardedFor) const;

private:
    // On the server's thread: the session of an upgraded connection.
    void Open(int fd, const QByteArray& extra, const QByteArray& forwardedFor);

    TChatServer& FServer;
    const THttpPublisher& FHttp;
    QStringList FOrigins;  // as configured, lower case, without a trailing slash
    QStringList FOwnHosts; // the publisher's addresses, when no origins are configured
    std::vector<TPeerAddress> FProxies;
};
