// Packet framing and the stream limits: garbage, an unterminated flood and a member that stops
// reading each cost only their own connection.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uChatSession.h"
#include "net/uHttpPublisher.h"
#include "shell/uGbk.h"
#include "uChatServer.h"

#include <QFile>
#include <QtTest>

using namespace protocol;

// Runs a server and real client connections to show how the byte stream is cut into
// zero-terminated packets, which sizes are accepted and what becomes of a link that breaks the
// limits. Each test builds its own TTestServer and TRawClient objects, so no state passes from one
// test to the next, and takes its rows from the matching _data function. Where a link is to be cut
// while in a room, a well-behaved client sits beside it to show that the others go on. One-off
// counts are taken after Sync(), since an earlier count could miss a packet still under way.
class TestFraming : public QObject {
    Q_OBJECT

private slots:
    void badStreamsCloseOnlyTheirOwnConnection_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("closed");
        // The length is given because the text holds zero bytes: 5 for hello, 1 zero, 3 braces and
        // 1 zero make 10. Without it the array would end at the first zero and no packet would be
        // finished.
        QTest::newRow("not json") << QByteArray("hello\0{{{\0", 10) << false;
        // The outer object is well formed and only the JSON text inside its data string is broken,
        // so this row gets past the first parse and fails at the second.
        QTest::newRow("bad inner object")
            << (gbk::Encode(u"{\"protocol\":10006,\"data\":\"{oops\",\"version\":34}") +
                QByteArray(1, '\0'))
            << false;
        QTest::newRow("binary") << QByteArray("\x01\xff\xfe\x80\0", 5) << false;
        // No zero byte ever ends this packet, so the server has to give up on size alone, 1024
        // bytes past the limit.
        QTest::newRow("over 4 MiB without a zero byte")
            << QByteArray(TChatSession::MaxPacketBytes + 1024, '{') << true;
    }

    void badStreamsCloseOnlyTheirOwnConnection() {
        QFETCH(QByteArray, stream);
        QFETCH(bool, closed);
        TTestServer server;
        // Both clients are logged in and in the room before the bad bytes go out, so the limit for
        // logged-in links applies and not the smaller one tested further down.
        TRawClient good(server.Port()), bad(server.Port());
        QVERIFY(good.Join(QStringLiteral("kh01")));
        QVERIFY(good.Enter(1));
        QVERIFY(bad.Join(QStringLiteral("kh02")));
        QVERIFY(bad.Enter(1));
        bad.SendBytes(stream);
        if (closed)
            QVERIFY(bad.WaitDisconnected());
        else
            QVERIFY(bad.Sync()); // still served after the garbage

        // The sender of a room message gets it back itself, so one client is enough to prove that
        // the room still relays.
        good.Send(SEND_MES,
                  wire::TJsonWriter().Add("roomid", 1).Add("content", "still here").Text());
        const auto echo = good.Wait(SEND_MES);
        QVERIFY(echo);
        QCOMPARE(wire::Str(*echo, QLatin1String("content")), QStringLiteral("still here"));
        if (!closed) {
            // Looked at only for the rows that keep their link. Any entry with the server's tag
            // will do; the wording is not checked.
            QFile log(server.Dir() + QStringLiteral("/Log.txt"));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(log.readAll().contains("[vornex-chatd]:"));
        }
    }

    // A link that has not logged in needs a few hundred bytes per packet.
    void largePacketsBeforeLogin_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("closed");
        // With pad = bytes - 100 and about 50 bytes around it, this row sends roughly 150 bytes
        // less than the limit. In the next row the pad alone is as long as the limit, so any
        // envelope takes the packet past it.
        QTest::newRow("within 16 KiB") << int(TChatSession::MaxLoginPacketBytes) - 100 << false;
        QTest::newRow("past 16 KiB") << int(TChatSession::MaxLoginPacketBytes) + 100 << true;
    }

    void largePacketsBeforeLogin() {
        QFETCH(int, bytes);
        QFETCH(bool, closed);
        TTestServer server;
        TRawClient client(server.Port());
        const QString pad(bytes - 100, QLatin1Char('x')); // and about 50 bytes of envelope
        client.Send(HEARTBEAT, wire::TJsonWriter().Add("pad", pad).Text());
        if (closed) {
            QVERIFY(client.WaitDisconnected());
            return;
        }
        // The heartbeat itself brings no answer before login, so a login that works on the same
        // connection is the proof that the packet was tolerated.
        QCOMPARE(client.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        QVERIFY(client.Sync());
    }

    void oversizedMessagesAreRefusedWithAnAnswer_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("alone");
        QTest::addColumn<int>("chars");
        QTest::addColumn<bool>("relayed");
        // The content is plain ASCII, so characters and bytes agree: 71680 must be refused and
        // 61440 must pass. The replay test below narrows the gap, as it expects 63 Ki characters
        // to be stored.
        const int over = 70 * 1024, under = 60 * 1024;
        QTest::newRow("room message") << int(SEND_MES) << false << over << false;
        QTest::newRow("private room message") << int(SEND_MES) << true << over << false;
        QTest::newRow("private message") << int(IM_MESSAGE) << false << over << false;
        QTest::newRow("instruction") << int(SEND_CMD) << false << over << false;
        QTest::newRow("room message within the limit") << int(SEND_MES) << false << under << true;
        QTest::newRow("private message within the limit")
            << int(IM_MESSAGE) << false << under << true;
    }

    void oversizedMessagesAreRefusedWithAnAnswer() {
        QFETCH(int, code);
        QFETCH(bool, alone);
        QFETCH(int, chars);
        QFETCH(bool, relayed);
        TTestServer server;
        TRawClient expert(server.Port()), customer(server.Port());
        QVERIFY(expert.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(customer.JoinRoom(QStringLiteral("kh02"), 1));
        expert.Send(code, wire::TJsonWriter()
                              .Add("roomid", 1)
                              .Add("touser", code == IM_MESSAGE || alone ? "kh02" : "")
                              .Add("isalone", alone)
                              .Add("content", QString(chars, QLatin1Char('a')))
                              .Text());
        // The order matters: once the expert is in sync the server has dealt with the message, and
        // the customer's Sync() then brings in whatever was relayed. The other way round, a count
        // of 0 could simply be too early.
        QVERIFY(expert.Sync());
        QVERIFY(customer.Sync());
        QCOMPARE(customer.Count(code), relayed ? 1 : 0);
        // No waiting time is needed, as a notice would have come in before the expert's Sync()
        // returned.
        const auto notice = expert.Wait(SEND_NOTICE, 0);
        QCOMPARE(bool(notice), !relayed);
        if (notice)
            QCOMPARE(wire::Int(*notice, QLatin1String("noticetype")), 99);
        // Only room messages enter the room history, so a private message that was relayed still
        // leaves 0 rows here.
        QCOMPARE(server.Dump(QStringLiteral("SELECT COUNT(*) FROM vx_room_history")),
                 QString::number(relayed && code != IM_MESSAGE ? 1 : 0));
    }

    // A replay of large messages must not get a member on a slow link dropped for a full queue.
    void aSlowMemberSurvivesTheReplay_data() {
        QTest::addColumn<int>("chars");
        QTest::addColumn<bool>("stored");
        // Twenty of these would be about 8 million characters, but none is stored. Twenty of the
        // next row's make about 1.3 million, all stored, and that is what the replay has to cut
        // down.
        QTest::newRow("messages over the limit") << 400 * 1024 << false;
        QTest::newRow("messages just within it") << 63 * 1024 << true;
    }

    void aSlowMemberSurvivesTheReplay() {
        QFETCH(int, chars);
        QFETCH(bool, stored);
        TTestServer server(NoFloodLimits); // 20 items replayed on entry
        TRawClient expert(server.Port()), slow(server.Port());
        QVERIFY(expert.Join(QStringLiteral("zj01")));
        QVERIFY(expert.Enter(1));
        // The running number in front tells the messages apart later: the newest begins with 19m.
        for (int i = 0; i < 20; ++i)
            expert.Send(SEND_MES, wire::TJsonWriter()
                                      .Add("roomid", 1)
                                      .Add("content", QString::number(i) + QString(chars, 'm'))
                                      .Text());
        QVERIFY(expert.Sync());
        QCOMPARE(server.Dump(QStringLiteral("SELECT COUNT(*) FROM vx_room_history")),
                 QString::number(stored ? 20 : 0));
        QVERIFY(slow.Join(QStringLiteral("kh02")));
        // Reading stops before the room is entered, so that the replay piles up on the server's
        // side. A bare Send enters the room, because its answer cannot be read until reading is
        // switched on again.
        slow.SetReading(false);
        slow.Send(ENTER_ROOM, wire::TJsonWriter().Add("roomid", 1).Text());
        // Gives the server time to drop the member, if it were going to, before the check that it
        // is still online.
        QTest::qWait(1500);
        QVERIFY(server.Server().Online(QStringLiteral("kh02")));
        slow.SetReading(true);
        QVERIFY(slow.Wait(ROOM_USER_LIST, 10000));
        QVERIFY(slow.Sync());
        const QList<QJsonObject> replay = slow.Received(SEND_MES);
        if (stored) {
            // The newest that fit, in order.
            QVERIFY(replay.size() >= 4 && replay.size() < 20);
            // The newest message comes last, so what did not fit was left out at the old end.
            QVERIFY(wire::Str(replay.last(), QLatin1String("content")).startsWith("19m"));
        } else {
            // Messages refused for their size never reached the history, so there is nothing to
            // replay.
            QVERIFY(replay.isEmpty());
        }
    }

    void aMemberThatStopsReadingIsDroppedAndTheOthersGoOn_data() {
        QTest::addColumn<bool>("webSocket");
        QTest::newRow("tcp") << false;
        QTest::newRow("websocket") << true;
    }

    void aMemberThatStopsReadingIsDroppedAndTheOthersGoOn() {
        QFETCH(bool, webSocket);
        TTestServer server(NoFloodLimits);
        const auto http = server.StartPublisher();
        QVERIFY(http);
        TRawClient sender(server.Port()), reader(server.Port());
        // The slow member is a socket nobody reads once it is in the room.
        const auto slow =
            webSocket
                ? TRawClient::OverWebSocket(quint16(http->Port()),
                                            "http://127.0.0.1:" + QByteArray::number(http->Port()))
                : std::make_unique<TRawClient>(server.Port());
        QVERIFY(sender.Join(QStringLiteral("zj01")));
        QVERIFY(sender.Enter(1));
        QVERIFY(reader.Join(QStringLiteral("kh01")));
        QVERIFY(reader.Enter(1));
        QVERIFY(slow->Join(QStringLiteral("kh02")));
        QVERIFY(slow->Enter(1));
        // These three steps come after Enter(), which still needs its answers read. By default Qt
        // empties the kernel's buffer into its own without bound, which would hide the stall; one
        // byte of read buffer, a small kernel buffer and no readyRead handler let the data back up
        // to the server.
        slow->Socket().setReadBufferSize(1);
        slow->Socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        QObject::disconnect(&slow->Socket(), &QTcpSocket::readyRead, nullptr, nullptr);

        const QString content(20000, QLatin1Char('m'));
        const int messages = 600; // about 12 MB per member, far past every buffer on the way
        // Counting from 1 makes i the number of messages sent so far, which is the count the
        // reader must reach at every twentieth message. The sender is thus at most 20 messages, or
        // 400,000 characters, ahead of it.
        for (int i = 1; i <= messages; ++i) {
            sender.Send(SEND_MES,
                        wire::TJsonWriter().Add("roomid", 1).Add("content", content).Text());
            // The healthy member keeps up; only the slow one falls behind.
            if (i % 20 == 0)
                QTRY_COMPARE_WITH_TIMEOUT(reader.Count(SEND_MES), i, 10000);
        }
        // Polled, because the drop need not have happened by the time the last message is sent.
        QTRY_VERIFY_WITH_TIMEOUT(!server.Server().Online(QStringLiteral("kh02")), 10000);
        QVERIFY(server.Server().Online(QStringLiteral("kh01")));
        QVERIFY(reader.Sync());
    }
};

QTEST_GUILESS_MAIN(TestFraming)
#include "tst_server_framing.moc"
