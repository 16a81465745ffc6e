/*
 * Drives TKestClient over a real local TCP connection. TPeer plays the server and collects the
 * bytes it receives, while TProbe owns the client and writes its callbacks as strings into one
 * list, so the tests can compare events in order. Outgoing text goes through SendData and is
 * checked as bytes at the peer; incoming bytes go through TPeer::Send and are checked as events.
 * Both directions need a running event loop, hence the QTRY macros, which keep it turning while
 * they wait.
 */
#include "TempBinDir.h"
#include "link/uProtocolData.h"
#include "link/uSocketClient.h"
#include "link/uTrace.h"
#include "link/uWireJson.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <stdexcept>

namespace {

QByteArray Bytes(const char* text, qsizetype size) {
    return QByteArray(text, size);
}

// The form a text has on the wire: GBK bytes and one zero byte.
QByteArray Packet(const QString& text) {
    return gbk::Encode(text) + '\0';
}

// The chat server's side of the connection.
class TPeer : public QObject {
public:
    TPeer() {
        // No port is given, so the system picks a free one, which Port() then reports.
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // A later connection replaces the pointer, while Received keeps growing across
            // connections.
            Conn = FServer.nextPendingConnection();
            connect(Conn, &QIODevice::readyRead, this, [this] { Received += Conn->readAll(); });
        });
    }

    quint16 Port() const { return FServer.serverPort(); }
    // Needs an accepted connection, because Conn is null until then; ConnectBoth waits for it. The
    // flush hands the bytes to the system without waiting for the event loop.
    void Send(const QByteArray& bytes) {
        Conn->write(bytes);
        Conn->flush();
    }

    QTcpSocket* Conn = nullptr;
    QByteArray Received;

private:
    QTcpServer FServer;
};

// A transport with every event written to `Events`.
class TProbe {
public:
    explicit TProbe(quint16 port)
        : Client(std::make_unique<TKestClient>()) {
        Client->SetHost(QStringLiteral("127.0.0.1"));
        Client->SetPort(port);
        // The tests expect this event for a failed attempt only: after ConnectBoth the list is
        // still empty, and several of them compare it as a whole.
        Client->OnConnectEvent = [this](QObject*, bool connected) {
            Events << QStringLiteral("connect:%1").arg(connected);
        };
        Client->OnDisConnectEvent = [this](QObject*) { Events << QStringLiteral("closed"); };
        Client->OnReceiveDataErrorEvent = [this](QObject*) { Events << QStringLiteral("error"); };
        Client->OnReceiveDataSuccessEvent = [this](QObject*, const QString& data) {
            // Recorded before the handler runs, so a handler that throws leaves "recv:" ahead of
            // "error", and a nested loop keeps the order visible.
            Events << QStringLiteral("recv:") + data;
            if (OnPacket)
                OnPacket(data);
        };
    }

    // Destroying an open transport raises its closed event, which writes to Events.
    ~TProbe() { Client.reset(); }

    // Keeps only the deliveries and cuts the five characters of "recv:" off. An empty packet comes
    // out as an empty string.
    QStringList Packets() const {
        QStringList packets;
        for (const QString& e : Events)
            if (e.startsWith(QLatin1String("recv:")))
                packets << e.mid(5);
        return packets;
    }

    // Declared before Events and so destroyed after it by default; the callbacks would then write
    // to a dead list, which is why the destructor resets it by hand.
    std::unique_ptr<TKestClient> Client;
    QStringList Events;
    // Optional handler, run inside the delivery of the packet. It may throw or run an event loop.
    std::function<void(const QString&)> OnPacket;
};

} // namespace

class TestTransport : public QObject {
    Q_OBJECT

private slots:
    // The order matters: the log folder has to exist before anything logs, and the probe needs the
    // port of a peer that already listens.
    void init() {
        FBin = std::make_unique<TTempBinDir>();
        QVERIFY(FBin->IsValid());
        FPeer = std::make_unique<TPeer>();
        FProbe = std::make_unique<TProbe>(FPeer->Port());
    }

    void cleanup() {
        // The client goes first, while its peer still exists. The bin folder stays until the next
        // init, so a log entry written during the shutdown still has a place.
        FProbe.reset();
        FPeer.reset();
    }

    void packetsLeaveInGbkWithOneZeroByteInOrder() {
        ConnectBoth();
        const QStringList texts{
            BuildProtocolData(10006, wire::TJsonWriter()
                                         .Add("content", QStringLiteral("中文\r\n\"引号\"/斜线\\"))
                                         .Text()),
            QStringLiteral("second"), QStringLiteral("第三")};
        QByteArray expected;
        for (const QString& t : texts) {
            FProbe->Client->SendData(t);
            expected += Packet(t);
        }
        QTRY_COMPARE(FPeer->Received, expected);
        // These four bytes are 中文 in GBK, followed by a raw line break. The check keeps the
        // expected bytes themselves from being encoded some other way.
        QVERIFY(expected.contains("\xd6\xd0\xce\xc4\r\n"));
        QCOMPARE(FProbe->Client->PendingSendCount(), 0);
    }

    void packetsQueuedWhileConnectingLeaveAfterConnect() {
        // Connect returns before the connection stands, so the packets below are certain to be
        // queued first.
        FProbe->Client->Connect();
        QVERIFY(!FProbe->Client->Connected());
        FProbe->Client->SendData(QStringLiteral("a"));
        FProbe->Client->SendData(QStringLiteral("b"));
        QCOMPARE(FProbe->Client->PendingSendCount(), 2);
        QTRY_COMPARE(FPeer->Received, Bytes("a\0b\0", 4));
        QVERIFY(FProbe->Client->Connected());
        QCOMPARE(FProbe->Client->PendingSendCount(), 0);
    }

    // SendData only queues; the worker keeps one packet per pass on the wire.
    void sendDataReturnsAtOnceWhileTheWorkerPaces() {
        ConnectBoth();
        constexpr int count = 5;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i)
            FProbe->Client->SendData(QString::number(i));
        // Five packets have four gaps between them. Queuing them all must take less time than
        // those four gaps, and their arrival at the peer at least as long.
        QVERIFY(clock.elapsed() < (count - 1) * TKestClient::SendIntervalMs);
        QTRY_COMPARE(FPeer->Received.count('\0'), count);
        QVERIFY(clock.elapsed() >= (count - 1) * TKestClient::SendIntervalMs);
    }

    void inbound_data() {
        QTest::addColumn<QByteArrayList>("segments");
        QTest::addColumn<QStringList>("packets");
        QTest::newRow("two packets in one segment")
            << QByteArrayList{Bytes("A\0B\0", 4)} << QStringList{"A", "B"};
        QTest::newRow("one packet split over many")
            << QByteArrayList{"{\"pro", "tocol\":10", "006}", Bytes("\0", 1)}
            << QStringList{R"({"protocol":10006})"};
        QTest::newRow("gbk") << QByteArrayList{Packet(QStringLiteral("房间消息"))}
                             << QStringList{QStringLiteral("房间消息")};
        // 0x20 is no second byte of a pair, and in the other segment the zero byte ends the packet
        // right after a lead byte; both lead bytes become replacement characters.
        QTest::newRow("invalid gbk bytes")
            << QByteArrayList{Bytes("x\x81\x20y\0", 5), Bytes("\xa1\0", 2)}
            << QStringList{QStringLiteral("x\uFFFD y"), QStringLiteral("\uFFFD")};
        QTest::newRow("empty packet") << QByteArrayList{Bytes("\0A\0", 3)} << QStringList{"", "A"};
    }

    void inbound() {
        QFETCH(QByteArrayList, segments);
        QFETCH(QStringList, packets);
        ConnectBoth();
        for (const QByteArray& segment : segments) {
            FPeer->Send(segment);
            QTest::qWait(5); // lets the segments arrive apart; the result must not depend on it
        }
        QTRY_COMPARE(FProbe->Packets(), packets);
    }

    // The transport delivers every packet; the packet layer logs and drops what is not JSON.
    void emptyPacketIsLoggedAndUnknownCodeReads() {
        QList<int> codes;
        FProbe->OnPacket = [&codes](const QString& data) {
            int code = 0, version = 0;
            QString inner;
            // Records -1 for a packet that does not resolve, so the list shows failures in their
            // place among the codes.
            codes << (ResolveProtocolData(data, code, inner, version) ? code : -1);
        };
        ConnectBoth();
        FPeer->Send(Bytes("\0", 1) + Packet(BuildProtocolData(9999, QStringLiteral("{}"))));
        QTRY_COMPARE(codes, (QList<int>{-1, 9999}));
        // The one entry belongs to the empty packet; a code nobody knows is no parse error and
        // logs nothing.
        QCOMPARE(FBin->LogText().count(QLatin1String("[ResolveProtocolData]:")), 1);
    }

    void refusedConnection() {
        FProbe->Client->SetPort(ClosedPort());
        FProbe->Client->Connect();
        // A refused attempt gives one event and no "closed", since nothing was open.
        QTRY_COMPARE(FProbe->Events, QStringList{"connect:0"});
        QVERIFY(!FProbe->Client->Connected());
    }

    void addressMustBeNumericIpv4_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("name") << QStringLiteral("localhost") << 8821;
        QTest::newRow("ipv6") << QStringLiteral("::1") << 8821;
        QTest::newRow("empty") << QString() << 8821;
        QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << 0;
        QTest::newRow("port too large") << QStringLiteral("127.0.0.1") << 65536;
    }

    void addressMustBeNumericIpv4() {
        QFETCH(QString, host);
        QFETCH(int, port);
        FProbe->Client->SetHost(host);
        FProbe->Client->SetPort(port);
        // Connect reports a bad address only as a debug message, which has to be switched on to be
        // seen. The test fails if the announced message does not come.
        EnableDebugTraces();
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^\\[TKestClient.Connect\\]")));
        FProbe->Client->Connect();
        // Clears the logging rules so that debug output does not stay on for the tests that
        // follow.
        QLoggingCategory::setFilterRules(QString());
        FProbe->Client->DisConnect(); // there is no socket to close
        // Gives a queued event the chance to arrive before the list is checked for being empty.
        QCoreApplication::processEvents();
        QVERIFY(FProbe->Events.isEmpty());
        QVERIFY(!FProbe->Client->Connected());
    }

    void disConnectRaisesClosedOnce() {
        ConnectBoth();
        FProbe->Client->DisConnect();
        // Compared without running the event loop, so the event has to be raised within DisConnect
        // itself.
        QCOMPARE(FProbe->Events, QStringList{"closed"});
        QVERIFY(!FProbe->Client->Connected());
        FProbe->Client->DisConnect();
        QTRY_COMPARE(FPeer->Conn->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(FProbe->Events, QStringList{"closed"});
    }

    void disConnectWhileConnectingDropsTheQueueSilently() {
        FProbe->Client->Connect();
        FProbe->Client->SendData(QStringLiteral("lost"));
        FProbe->Client->DisConnect();
        QCOMPARE(FProbe->Client->PendingSendCount(), 0);
        // The connection never stood, so giving it up raises neither "closed" nor "connect:0".
        QVERIFY(FProbe->Events.isEmpty());
        ConnectBoth();
        FProbe->Client->SendData(QStringLiteral("kept"));
        // "lost" must not be carried over to the new connection, so the peer sees "kept" alone.
        QTRY_COMPARE(FPeer->Received, Packet(QStringLiteral("kept")));
    }

    // A connection attempt that is given up must not keep its socket until the transport ends.
    void disConnectWhileConnectingReleasesTheSocket() {
        FProbe->Client->SetPort(ClosedPort());
        FProbe->Client->Connect();
        QCOMPARE(FProbe->Client->findChildren<QTcpSocket*>().size(), 1);
        FProbe->Client->DisConnect();
        // Waits with the event loop running, so the socket may be deleted later instead of within
        // DisConnect.
        QTRY_VERIFY(FProbe->Client->findChildren<QTcpSocket*>().isEmpty());
        QVERIFY(FProbe->Events.isEmpty());
    }

    // A peer's orderly close is a closed connection, not a socket error.
    void peerCloseRaisesClosedAndKeepsTheQueue() {
        ConnectBoth();
        FPeer->Send(Packet(QStringLiteral("last")));
        FPeer->Conn->disconnectFromHost();
        QTRY_VERIFY(FProbe->Events.contains(QStringLiteral("closed")));
        // Data sent just before the close must still be delivered. It is waited for separately
        // because its order against "closed" is left open.
        QTRY_COMPARE(FProbe->Packets(), QStringList{"last"});
        QCOMPARE(FProbe->Events.count(QStringLiteral("closed")), 1);
        QVERIFY(!FProbe->Events.contains(QStringLiteral("connect:0")));
        QVERIFY(!FProbe->Client->Connected());
        FProbe->Client->SendData(QStringLiteral("later"));
        // After a close by the peer the queue accepts and keeps packets, whereas DisConnect
        // empties it.
        QCOMPARE(FProbe->Client->PendingSendCount(), 1);
    }

    void closeClearsTheUnfinishedPacket() {
        ConnectBoth();
        // There is no zero byte, so these bytes wait in the client as an unfinished packet.
        FPeer->Send("unfinished");
        QTest::qWait(5);
        FPeer->Conn->disconnectFromHost();
        QTRY_COMPARE(FProbe->Events, QStringList{"closed"});
        // ConnectBoth waits for a non-null Conn; with the old pointer left in place it would not
        // wait for the new connection.
        FPeer->Conn = nullptr;
        ConnectBoth(); // reuses the socket object
        FPeer->Send(Packet(QStringLiteral("{}")));
        // Bytes left over from the first connection would turn this packet into "unfinished{}".
        QTRY_COMPARE(FProbe->Packets(), QStringList{"{}"});
    }

    void clearAllDataDropsWaitingPacketsBothWays() {
        FProbe->Client->Connect();
        FProbe->Client->SendData(QStringLiteral("old"));
        // Only the waiting packets go. The connection attempt carries on and takes "login" with
        // it.
        FProbe->Client->ClearAllData();
        FProbe->Client->SendData(QStringLiteral("login"));
        QTRY_COMPARE(FPeer->Received, Packet(QStringLiteral("login")));

        // "b" has arrived with "a" and waits for delivery when the handler of "a" clears.
        FProbe->OnPacket = [this](const QString& data) {
            if (data == QLatin1String("a"))
                FProbe->Client->ClearAllData();
        };
        FPeer->Send(Bytes("a\0b\0", 4));
        QTRY_COMPARE(FProbe->Packets(), QStringList{"a"});
        // "c" shows that delivery still works after the clear, and the exact list that "b" did not
        // merely come late.
        FPeer->Send(Packet(QStringLiteral("c")));
        QTRY_COMPARE(FProbe->Packets(), (QStringList{"a", "c"}));
    }

    // Whether or not the worker has taken "old" by the time of the clear, it must not be written.
    void clearAllDataDropsAPacketTakenByTheWorker() {
        ConnectBoth();
        FProbe->Client->SendData(QStringLiteral("old"));
        // Long enough for the worker to take the packet, while this blocked thread cannot write
        // it.
        QThread::msleep(50); // without running the event loop that would write it
        FProbe->Client->ClearAllData();
        FProbe->Client->SendData(QStringLiteral("login"));
        QTRY_COMPARE(FPeer->Received, Packet(QStringLiteral("login")));
        QTRY_COMPARE(FProbe->Client->PendingSendCount(), 0);
    }

    void packetPastTheCapIsDroppedWithOneLogEntry() {
        ConnectBoth();
        const qsizetype cap = TKestClient::MaxPacketBytes;
        // Exactly the cap must pass and one byte more must be dropped, after which "ok" is read
        // normally. That leaves two packets.
        FPeer->Send(QByteArray(cap, 'y') + '\0');
        FPeer->Send(QByteArray(cap + 1, 'x') + '\0' + Packet(QStringLiteral("ok")));
        // Allows 20 seconds instead of the default 5, because two packets of about the cap have to
        // travel.
        QTRY_COMPARE_WITH_TIMEOUT(FProbe->Packets().size(), 2, 20000);
        QCOMPARE(FProbe->Packets().at(0).size(), cap);
        QCOMPARE(FProbe->Packets().at(1), QStringLiteral("ok"));
        QCOMPARE(FBin->LogText().count(QLatin1String("[TKestClient]:")), 1);
        QVERIFY(FProbe->Client->Connected());
    }

    void handlerErrorEndsThePassAndTheRestFollow() {
        FProbe->OnPacket = [](const QString& data) {
            if (data == QLatin1String("a"))
                throw std::runtime_error("handler failed");
        };
        ConnectBoth();
        FPeer->Send(Bytes("a\0b\0c\0", 6));
        // The exception costs only the rest of that pass: "a" is not delivered again, and "b" and
        // "c" keep their order.
        QTRY_COMPARE(FProbe->Events, (QStringList{"recv:a", "error", "recv:b", "recv:c"}));
    }

    // A handler that runs a nested event loop (a modal dialog) gets later packets delivered
    // inside it, in order, without a deadlock on the receive queue.
    void nestedEventLoopInAHandler() {
        FProbe->OnPacket = [this](const QString& data) {
            if (data != QLatin1String("first"))
                return;
            FPeer->Send(Packet(QStringLiteral("second")));
            QEventLoop loop;
            QTimer poll;
            connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
                if (FProbe->Events.contains(QStringLiteral("recv:second")))
                    loop.quit();
            });
            // Looks every millisecond whether the second packet has come. The single shot ends the
            // loop after 5 seconds, so a packet that is not delivered makes the comparison fail
            // instead of hanging the test.
            poll.start(1);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
            FProbe->Events << QStringLiteral("end:first");
        };
        ConnectBoth();
        FPeer->Send(Packet(QStringLiteral("first")));
        // "recv:second" before "end:first" proves that it was delivered while the first handler
        // was still running.
        QTRY_COMPARE(FProbe->Events, (QStringList{"recv:first", "recv:second", "end:first"}));
    }

    void destroyingAnOpenTransportClosesItOnce() {
        ConnectBoth();
        for (int i = 0; i < 20; ++i)
            FProbe->Client->SendData(QStringLiteral("queued"));
        // The worker paces the packets, so most of the 20 are still queued here; destruction must
        // cope with them and raise "closed" before it returns. The later reset in the probe's
        // destructor finds an empty pointer and does nothing.
        FProbe->Client.reset();
        QCOMPARE(FProbe->Events, QStringList{"closed"});
        QTRY_COMPARE(FPeer->Conn->state(), QAbstractSocket::UnconnectedState);
    }

private:
    // Lets the system assign a free port and closes the listener on return, so a connection to
    // that port should be refused.
    static quint16 ClosedPort() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }

    // Waits for both sides: the client can be connected before the peer's event loop has accepted
    // the connection, and Send would then meet a null Conn.
    void ConnectBoth() {
        FProbe->Client->Connect();
        QTRY_VERIFY(FProbe->Client->Connected());
        QTRY_VERIFY(FPeer->Conn);
    }

    std::unique_ptr<TTempBinDir> FBin;
    std::unique_ptr<TPeer> FPeer;
    std::unique_ptr<TProbe> FProbe;
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_link_transport.moc"
