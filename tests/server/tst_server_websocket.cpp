// The WebSocket endpoint /ws: a browser's session is a session like any other (login, rooms,
// messages both ways with TCP members, idle timeout), the upgrade is refused to foreign pages,
// and frames outside the rules close the socket with their status.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "net/uChatSession.h"
#include "net/uHttpPublisher.h"
#include "net/uWebSocketFraming.h"
#include "net/uWebSocketGate.h"
#include "uChatServer.h"

#include <QtTest>
#include <memory>

using namespace protocol;

namespace {

// Runs a chat server with its HTTP publisher and talks to it through raw clients, so that exact
// frames, headers and close codes can be sent and observed. The end-to-end tests start a fresh
// server, open a socket with an accepted Origin, send an envelope as text frames and wait for the
// packet or the close that follows. Tables supply the origins, the faulty frames and the proxy
// headers. Two tests go below the socket and call the framing and the gate directly.
QString Message(const QString& content) {
    return wire::TJsonWriter()
        .Add("roomid", 1)
        .Add("touser", "")
        .Add("content", content)
        .Add("font", "{}")
        .Add("isalone", false)
        .Add("imgdata", "")
        .Text();
}

// The publisher's port is known only at run time, so the origin is built from it. It has no
// trailing slash: an Origin header is scheme, host and port, and with a path added it is refused.
QByteArray OwnOrigin(const THttpPublisher& http) {
    return "http://127.0.0.1:" + QByteArray::number(http.Port());
}

// The bare protocol text in UTF-8, without the packet form that TChatServer::Encode gives it for
// TCP. This is what one WebSocket message carries in either direction.
QByteArray Envelope(int code, const QString& inner) {
    return BuildProtocolData(code, inner).toUtf8();
}

// For tests that have to cut the login into frames themselves or send it early, which the client's
// own Login does not let them do.
QByteArray LoginEnvelope() {
    return Envelope(
        LOGIN,
        wire::TJsonWriter().Add("userid", "kh01").Add("userpwd", TTestServer::Password).Text());
}

} // namespace

class TestWebSocket : public QObject {
    Q_OBJECT

private slots:
    void browsersAndTcpClientsChatInOneRoom() {
        TTestServer server;
        const auto http = server.StartPublisher();
        QVERIFY(http);
        const auto web = TRawClient::OverWebSocket(quint16(http->Port()), OwnOrigin(*http));
        // 101 is HTTP's Switching Protocols: from here on the connection carries frames.
        QCOMPARE(web->UpgradeStatus, 101);
        TRawClient tcp(server.Port());
        // Both users must be in room 1, the room that Message() writes into its packets.
        QVERIFY(web->JoinRoom(QStringLiteral("kh01"), 1));
        QVERIFY(tcp.JoinRoom(QStringLiteral("zj01"), 1));

        // Mixes Chinese, quotes, a slash, a backslash, markup and a line break, so JSON escaping
        // and text encoding must bring it back unchanged on both transports.
        const QString fromWeb = QStringLiteral("网页：铜价震荡 \"/\\ <b>\n第二行");
        web->Send(SEND_MES, Message(fromWeb));
        // The sender gets its own message back too. Message() names no sender, so the fromuser
        // checked here has been filled in by the server.
        for (TRawClient* member : {web.get(), &tcp}) {
            const auto got = member->Wait(SEND_MES);
            QVERIFY(got);
            QCOMPARE(wire::Str(*got, QLatin1String("content")), fromWeb);
            QCOMPARE(wire::Str(*got, QLatin1String("fromuser")), QStringLiteral("kh01"));
        }
        const QString fromTcp = QStringLiteral("专家：今日行情");
        tcp.Send(SEND_MES, Message(fromTcp));
        const auto got = web->Wait(SEND_MES);
        QVERIFY(got);
        QCOMPARE(wire::Str(*got, QLatin1String("content")), fromTcp);
        QCOMPARE(wire::Str(*got, QLatin1String("fromnickname")), QStringLiteral("王专家"));
        QVERIFY(web->Sync());
    }

    void fragmentsAndControlFramesMakeOneMessage() {
        TTestServer server;
        const auto http = server.StartPublisher();
        const auto web = TRawClient::OverWebSocket(quint16(http->Port()), OwnOrigin(*http));
        QCOMPARE(web->UpgradeStatus, 101);
        // A ping between the fragments is answered and does not break the message.
        const QByteArray login = LoginEnvelope();
        // Cuts the login into bytes 0 to 9, 10 to 16 and the rest. The first frame has the text
        // opcode 0x1 without the final flag, the following ones the continuation opcode 0x0, and
        // only the last is final. The ping, 0x9, is a control frame and may stand between them.
        web->SendBytes(WebSocketFrame(0x1, login.left(10), false) + WebSocketFrame(0x9, "p") +
                       WebSocketFrame(0x0, login.mid(10, 7), false) +
                       WebSocketFrame(0x0, login.mid(17)));
        const auto answer = web->Wait(LOGIN);
        QVERIFY(answer);
        QCOMPARE(wire::Int(*answer, QLatin1String("errorid")), 0);
        // Exactly one pong, with the ping's own payload.
        QCOMPARE(web->Pongs, QByteArrayList{"p"});
    }

    void framesSentWithTheUpgradeAreRead() {
        TTestServer server;
        const auto http = server.StartPublisher();
        // The login frame is handed over with the connect and nothing is sent afterwards, so an
        // answer shows that bytes which came along with the upgrade request were kept for the
        // session.
        const auto web = TRawClient::OverWebSocket(quint16(http->Port()), OwnOrigin(*http), {}, {},
                                                   WebSocketFrame(0x1, LoginEnvelope()));
        QCOMPARE(web->UpgradeStatus, 101);
        const auto answer = web->Wait(LOGIN);
        QVERIFY(answer);
        QCOMPARE(wire::Int(*answer, QLatin1String("errorid")), 0);
    }

    void severalPacketsInOneSendAreSeveralMessages() {
        // Relayed traffic (another node's, a replay) may hand over packets joined.
        TWebSocketFraming framing(1024);
        const QString notice = wire::TJsonWriter().Add("content", "公告").Text();
        // Joins two encoded packets into one buffer, as a single send would hand them to the
        // framing.
        const QByteArray bytes = framing.Wrap(TChatServer::Encode(HEARTBEAT, "{}") +
                                              TChatServer::Encode(SEND_NOTICE, notice));
        QByteArrayList texts;
        int opcode = 0;
        bool fin = false;
        QByteArrayView payload;
        // NextWebSocketFrame returns the length of the frame it read, or 0 when no whole frame is
        // left, which ends the loop. With frames of 40 and 60 bytes, at goes 0, 40, 100, and the
        // last call sees an empty view.
        for (qsizetype at = 0, n;
             (n = NextWebSocketFrame(QByteArrayView(bytes).sliced(at), opcode, fin, payload));
             at += n) {
            // Each packet must be a complete text message of its own, because a browser hands its
            // page one message at a time.
            QVERIFY(opcode == 0x1 && fin);
            texts << payload.toByteArray();
        }
        // Checks number, order and content: the packet form is gone and just the envelope text is
        // left.
        QCOMPARE(texts, QByteArrayList({Envelope(HEARTBEAT, "{}"), Envelope(SEND_NOTICE, notice)}));
    }

    void foreignPagesAreRefused_data() {
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QByteArray>("origin"); // "OWN" stands for the publisher's address
        QTest::addColumn<int>("status");
        QTest::newRow("own address") << QStringList() << QByteArray("OWN") << 101;
        // PORT is filled in by the test, because the table is built before there is a publisher.
        QTest::newRow("localhost") << QStringList() << QByteArray("http://localhost:PORT") << 101;
        QTest::newRow("another site") << QStringList() << QByteArray("http://evil.example") << 403;
        QTest::newRow("another port") << QStringList() << QByteArray("http://127.0.0.1:1") << 403;
        QTest::newRow("a path") << QStringList() << QByteArray("OWN/x") << 403;
        // Browsers send the literal word null as the Origin of a sandboxed page, so it must not be
        // taken for a missing or a local origin.
        QTest::newRow("a sandboxed page") << QStringList() << QByteArray("null") << 403;
        QTest::newRow("no origin") << QStringList() << QByteArray() << 403;
        // One entry ends in a slash and the row below writes its host in capitals; both must still
        // match.
        const QStringList listed{QStringLiteral("https://chat.example/"),
                                 QStringLiteral("http://web.example:8080")};
        QTest::newRow("listed") << listed << QByteArray("https://CHAT.example") << 101;
        QTest::newRow("listed with port") << listed << QByteArray("http://web.example:8080") << 101;
        QTest::newRow("listed, other scheme") << listed << QByteArray("http://chat.example") << 403;
        // A configured list replaces the default: the publisher's own address, accepted with an
        // empty list, is refused unless it is listed.
        QTest::newRow("own, not listed") << listed << QByteArray("OWN") << 403;
    }

    void foreignPagesAreRefused() {
        QFETCH(QStringList, allowed);
        QFETCH(QByteArray, origin);
        QFETCH(int, status);
        TTestServer server([&](TServerSettings& s) { s.WebSocketOrigins = allowed; });
        const auto http = server.StartPublisher();
        origin.replace("OWN", OwnOrigin(*http)).replace("PORT", QByteArray::number(http->Port()));
        const auto web = TRawClient::OverWebSocket(quint16(http->Port()), origin);
        QCOMPARE(web->UpgradeStatus, status);
        // A refused upgrade must not leave a session behind in the chat server.
        QCOMPARE(server.Server().ConnectionCount(), status == 101 ? 1 : 0);
    }

    void framesOutsideTheRulesClose_data() {
        // Says whether to log in first, because a session has a smaller packet limit before its
        // login than after it.
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<int>("code");
        // One byte over the limit, the smallest message that has to be refused.
        const QByteArray login = QByteArray(TChatSession::MaxLoginPacketBytes + 1, 'x');
        QTest::newRow("a login beyond its limit") << false << WebSocketFrame(0x1, login) << 1009;
        // The same bytes cut in two at 9000: the limit holds for the joined message, so splitting
        // it gains nothing.
        QTest::newRow("fragments beyond the login limit")
            << false
            << WebSocketFrame(0x1, login.left(9000), false) + WebSocketFrame(0x0, login.mid(9000))
            << 1009;
        QTest::newRow("a packet beyond the limit")
            << true << WebSocketFrame(0x1, QByteArray(TChatSession::MaxPacketBytes + 1, 'x'))
            << 1009;
        // The envelope itself is valid; it is refused with 1003, unsupported data, because it
        // comes in a binary frame.
        QTest::newRow("binary") << true << WebSocketFrame(0x2, Envelope(HEARTBEAT, "{}")) << 1003;
        // The byte c3 opens a two-byte UTF-8 sequence, but 28 is a plain bracket and cannot
        // continue it, hence 1007.
        QTest::newRow("not UTF-8")
            << true << WebSocketFrame(0x1, "{\"protocol\":\xc3\x28}") << 1007;
        // The last argument turns masking off. The standard obliges a client to mask its frames,
        // so this is a protocol error, 1002.
        QTest::newRow("unmasked") << true << WebSocketFrame(0x1, "{}", true, false) << 1002;
        QTest::newRow("a fragmented ping") << true << WebSocketFrame(0x9, "p", false) << 1005;
        // A continuation frame with no message begun has nothing to continue.
        QTest::newRow("a continuation first") << true << WebSocketFrame(0x0, "{}") << 1002;
        // The payload is the status in network byte order: 0x03e8 is 1000, and the server's close
        // must bring the same code.
        QTest::newRow("the client's close") << true << WebSocketFrame(0x8, "\x03\xe8") << 1000;
    }

    void framesOutsideTheRulesClose() {
        QFETCH(bool, loggedIn);
        QFETCH(QByteArray, frames);
        QFETCH(int, code);
        TTestServer server;
        const auto http = server.StartPublisher();
        const auto web = TRawClient::OverWebSocket(quint16(http->Port()), OwnOrigin(*http));
        QCOMPARE(web->UpgradeStatus, 101);
        if (loggedIn)
            QCOMPARE(web->Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        web->SendBytes(frames);
        QVERIFY(web->WaitDisconnected(10000));
        QCOMPARE(web->CloseCode, code);
        // The server may drop its session a moment after the client has seen the close, so the
        // count is polled rather than read once.
        QTRY_COMPARE(server.Server().ConnectionCount(), 0);
        // The server goes on serving.
        const auto next = TRawClient::OverWebSocket(quint16(http->Port()), OwnOrigin(*http));
        QCOMPARE(next->Login(QStringLiteral("kh01"), TTestServer::Password), 0);
    }

    void aSilentBrowserIsDroppedLikeAnyClient() {
        // One second of silence is allowed; the wait of five seconds below leaves room for the
        // timeout to be noticed.
        TTestServer server([](TServerSettings& s) { s.IdleTimeoutSec = 1; });
        const auto http = server.StartPublisher();
        const auto web = TRawClient::OverWebSocket(quint16(http->Port()), OwnOrigin(*http));
        QVERIFY(web->Join(QStringLiteral("kh01")));
        QVERIFY(server.Server().Online(QStringLiteral("kh01")));
        QVERIFY(web->WaitDisconnected(5000));
        // Read once without polling: the user must already be offline when the client sees the
        // socket close.
        QVERIFY(!server.Server().Online(QStringLiteral("kh01")));
    }

    void aForcedLogoutSaysGoodbye() {
        TTestServer server;
        const auto http = server.StartPublisher();
        const auto web = TRawClient::OverWebSocket(quint16(http->Port()), OwnOrigin(*http));
        QVERIFY(web->Join(QStringLiteral("kh01")));
        TRawClient admin(server.Port());
        QVERIFY(admin.Join(QStringLiteral("admin")));
        admin.Send(DISCONNECT_USER,
                   wire::TJsonWriter().Add("userid", "kh01").Add("reason", "测试").Text());
        // The packet must arrive ahead of the close, so that the page can still show why it was
        // logged out.
        const auto told = web->Wait(DISCONNECT_USER);
        QVERIFY(told);
        QVERIFY(web->WaitDisconnected());
        // 1000 is a normal closure, although it was the server that ended the session.
        QCOMPARE(web->CloseCode, 1000);
    }

    void theClientAddressIsTheProxysWordOnlyForATrustedProxy_data() {
        QTest::addColumn<QStringList>("proxies");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArray>("forwardedFor");
        QTest::addColumn<QString>("client");
        const QStringList proxies{QStringLiteral("10.0.0.1"), QStringLiteral("::1")};
        QTest::newRow("no proxy set")
            << QStringList() << "10.0.0.1" << QByteArray("1.2.3.4") << "10.0.0.1";
        QTest::newRow("trusted") << proxies << "10.0.0.1" << QByteArray("1.2.3.4") << "1.2.3.4";
        QTest::newRow("trusted, v6")
            << proxies << "::1" << QByteArray("2001:db8::7") << "2001:db8::7";
        // A proxy appends the address it saw to whatever the client had sent, so entries further
        // left could be made up. The last one is the trusted proxy's own word.
        QTest::newRow("the proxy's entry is the last")
            << proxies << "10.0.0.1" << QByteArray("9.9.9.9, 1.2.3.4") << "1.2.3.4";
        // The header is ignored when the peer is not in the list, since anyone may send it.
        QTest::newRow("untrusted peer")
            << proxies << "10.0.0.2" << QByteArray("1.2.3.4") << "10.0.0.2";
        // The last entry is not an address, so the result falls back to the peer and not to the
        // entry before it.
        QTest::newRow("garbage") << proxies << "10.0.0.1" << QByteArray("1.2.3.4, x") << "10.0.0.1";
        QTest::newRow("none sent") << proxies << "10.0.0.1" << QByteArray() << "10.0.0.1";
    }

    void theClientAddressIsTheProxysWordOnlyForATrustedProxy() {
        QFETCH(QStringList, proxies);
        QFETCH(QString, peer);
        QFETCH(QByteArray, forwardedFor);
        QFETCH(QString, client);
        TTestServer server([&](TServerSettings& s) { s.TrustedProxies = proxies; });
        const auto http = server.StartPublisher();
        // The gate is asked directly, without a socket, which allows peers that a local connection
        // could not have.
        const TWebSocketGate gate(server.Server(), *http, QStringLiteral("127.0.0.1"));
        // Parse is dereferenced unchecked, so a peer in the table must be a valid address.
        QCOMPARE(gate.ClientAddress(*TPeerAddress::Parse(peer), forwardedFor).Text(), client);
    }

    void sessionsOfATrustedProxyCountItsClient() {
        TTestServer server(
            [](TServerSettings& s) { s.TrustedProxies = {QStringLiteral("127.0.0.1")}; });
        const auto http = server.StartPublisher();
        // The extra header goes into the upgrade request as it stands, so it needs its own line
        // end.
        const auto web = TRawClient::OverWebSocket(quint16(http->Port()), OwnOrigin(*http), {},
                                                   "X-Forwarded-For: 192.0.2.7\r\n");
        QCOMPARE(web->UpgradeStatus, 101);
        // Waits until the session exists before front() is used on the list. The expected value is
        // a size_t because QCOMPARE wants both sides of one type.
        QTRY_COMPARE(server.Server().Sessions().size(), size_t(1));
        QCOMPARE(server.Server().Sessions().front()->Peer.Text(), QStringLiteral("192.0.2.7"));
    }
};

QTEST_GUILESS_MAIN(TestWebSocket)
#include "tst_server_websocket.moc"
