/*
 * Decides which web pages may open a WebSocket and turns each accepted upgrade into a chat
 * session. Attach installs two callbacks on the publisher: one judges the page's origin, the other
 * takes the upgraded descriptor and queues Open on the server object's thread. Open prepares the
 * socket, hands it to the server with WebSocket framing, then sets the client address and feeds in
 * the bytes that came with the upgrade. The lists filled by the constructor are only read
 * afterwards.
 */
#include "net/uWebSocketGate.h"

#include "net/uChatSession.h"
#include "net/uHttpPublisher.h"
#include "net/uWebSocketFraming.h"
#include "uChatServer.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString Normalized(QString origin) {
    origin = origin.trimmed().toLower();
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

} // namespace

TWebSocketGate::TWebSocketGate(TChatServer& server, const THttpPublisher& http, const QString& host)
    : FServer(server)
    , FHttp(http) {
    const TServerSettings& settings = server.Settings();
    for (const QString& origin : settings.WebSocketOrigins)
        FOrigins << Normalized(origin);
    const QHostAddress bound(host);
    if (bound == QHostAddress::AnyIPv4 || bound == QHostAddress::AnyIPv6 ||
        bound == QHostAddress::Any) {
        // The zone after '%' in a link-local IPv6 address (such as %eth0) is cut, because the host
        // of an origin is compared without one.
        for (const QHostAddress& a : QNetworkInterface::allAddresses())
            FOwnHosts << a.toString().section(QLatin1Char('%'), 0, 0).toLower();
    } else {
        FOwnHosts << host.toLower();
    }
    // A page opened under the name localhost sends that name as its origin, not the loopback
    // address.
    if (bound.isLoopback() || FOwnHosts.contains(QLatin1String("127.0.0.1")))
        FOwnHosts << QStringLiteral("localhost");
    for (const QString& proxy : settings.TrustedProxies)
        if (const auto address = TPeerAddress::Parse(proxy))
            FProxies.push_back(*address);
}

void TWebSocketGate::Attach(TChatServer& server, THttpPublisher& http, const QString& host) {
    auto gate = std::make_shared<TWebSocketGate>(server, http, host);
    http.OnWebSocketRequest = [gate](const THttpUpgrade& upgrade) {
        return gate->AllowsOrigin(upgrade.Origin);
    };
    http.OnWebSocket = [gate](THttpUpgrade upgrade, int fd, QByteArray extra) {
        // The descriptor is closed unless the server's loop takes it (it may be ending).
        auto owned = std::shared_ptr<int>(new int(fd), [](int* p) {
            if (*p >= 0)
                ::close(*p);
            delete p;
        });
        // With the server as context, Qt drops the queued call if the server is destroyed first;
        // the last reference to `owned` then closes the descriptor. Once the call runs, the
        // exchange leaves -1 behind, so the deleter does not close what Open took.
        QMetaObject::invokeMethod(
            &gate->FServer,
            [gate, owned, extra = std::move(extra), forwarded = std::move(upgrade.ForwardedFor)] {
                gate->Open(std::exchange(*owned, -1), extra, forwarded);
            },
            Qt::QueuedConnection);
    };
}

bool TWebSocketGate::AllowsOrigin(const QByteArray& origin) const {
    const QString text = Normalized(QString::fromUtf8(origin));
    if (text.isEmpty())
        return false;
    // A configured list replaces the own-address rule below; it does not add to it.
    if (!FOrigins.isEmpty())
        return FOrigins.contains(text);
    const QUrl url(text);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        !url.path().isEmpty())
        return false;
    // An http origin without a port counts as 80, so it matches only a publisher on port 80.
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return port == FHttp.Port() && FOwnHosts.contains(url.host().toLower());
}

TPeerAddress TWebSocketGate::ClientAddress(const TPeerAddress& peer,
                                           const QByteArray& forwardedFor) const {
    if (forwardedFor.isEmpty() ||
        std::find(FProxies.begin(), FProxies.end(), peer) == FProxies.end())
        return peer;
    // The last entry is the one the trusted proxy added; those before it are the client's word.
    const QString last = QString::fromLatin1(forwardedFor).section(QLatin1Char(','), -1);
    return TPeerAddress::Parse(last).value_or(peer);
}

void TWebSocketGate::Open(int fd, const QByteArray& extra, const QByteArray& forwardedFor) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    TChatSession* session =
        FServer.Adopt(fd, std::make_unique<TWebSocketFraming>(TChatSession::MaxLoginPacketBytes));
    // The address has to be set before Receive, since the extra bytes may already hold packets
    // that are handled under it.
    session->Peer = ClientAddress(session->Peer, forwardedFor);
    session->Receive(extra);
}
