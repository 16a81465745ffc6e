// Packet framing and the stream limits: garbage, an unterminated flood and a member that stops
// reading each cost only their own connection.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "shell/uGbk.h"
#include "uChatServer.h"
#include "uChatSession.h"
#include "uPacketFramer.h"

#include <QFile>
#include <QtTest>

using namespace protocol;

class TestFraming : public QObject {
    Q_OBJECT

private slots:
    void framer_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<int>("pending");
        QTest::newRow("one") << QList<QByteArray>{QByteArray("{}\0", 3)} << QStringList{"{}"} << 0;
        QTest::newRow("split across reads") << QList<QByteArray>{"{\"a\"", QByteArray(":1}\0{", 5)}
                                            << QStringList{"{\"a\":1}"} << 1;
        QTest::newRow("several in one read") << QList<QByteArray>{QByteArray("1\0"
                                                                             "2\0"
                                                                             "3\0",
                                                                             6)}
                                             << QStringList{"1", "2", "3"} << 0;
        QTest::newRow("empty packet")
            << QList<QByteArray>{QByteArray("\0\0", 2)} << QStringList{"", ""} << 0;
        QTest::newRow("gbk") << QList<QByteArray>{gbk::Encode(u"中文") + QByteArray(1, '\0')}
                             << QStringList{QStringLiteral("中文")} << 0;
        QTest::newRow("no terminator yet") << QList<QByteArray>{"abc"} << QStringList{} << 3;
    }

    void framer() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, packets);
        QFETCH(int, pending);
        TPacketFramer framer;
        QStringList got;
        for (const QByteArray& c : chunks)
            QVERIFY(framer.Feed(c, got));
        QCOMPARE(got, packets);
        QCOMPARE(framer.Pending(), qsizetype(pending));
    }

    void framerRefusesAnEndlessPacket() {
        TPacketFramer framer;
        QStringList got;
        QVERIFY(framer.Feed(QByteArray(TPacketFramer::MaxPacketBytes, 'x'), got));
        QVERIFY(!framer.Feed("y", got));
        QVERIFY(got.isEmpty());
    }

    void badStreamsCloseOnlyTheirOwnConnection_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("closed");
        QTest::newRow("not json") << QByteArray("hello\0{{{\0", 10) << false;
        QTest::newRow("bad inner object")
            << (gbk::Encode(u"{\"protocol\":10006,\"data\":\"{oops\",\"version\":34}") +
                QByteArray(1, '\0'))
            << false;
        QTest::newRow("binary") << QByteArray("\x01\xff\xfe\x80\0", 5) << false;
        QTest::newRow("over 4 MiB without a zero byte")
            << QByteArray(TPacketFramer::MaxPacketBytes + 1024, '{') << true;
    }

    void badStreamsCloseOnlyTheirOwnConnection() {
        QFETCH(QByteArray, stream);
        QFETCH(bool, closed);
        TTestServer server;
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

        good.Send(SEND_MES,
                  wire::TJsonWriter().Add("roomid", 1).Add("content", "still here").Text());
        const auto echo = good.Wait(SEND_MES);
        QVERIFY(echo);
        QCOMPARE(wire::Str(*echo, QLatin1String("content")), QStringLiteral("still here"));
        if (!closed) {
            QFile log(server.Dir() + QStringLiteral("/Log.txt"));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(log.readAll().contains("[vornex-chatd]:"));
        }
    }

    void aMemberThatStopsReadingIsDroppedAndTheOthersGoOn() {
        TTestServer server;
        TRawClient sender(server.Port()), reader(server.Port());
        // The slow member is a socket nobody reads once it is in the room.
        TRawClient slow(server.Port());
        QVERIFY(sender.Join(QStringLiteral("zj01")));
        QVERIFY(sender.Enter(1));
        QVERIFY(reader.Join(QStringLiteral("kh01")));
        QVERIFY(reader.Enter(1));
        QVERIFY(slow.Join(QStringLiteral("kh02")));
        QVERIFY(slow.Enter(1));
        slow.Socket().setReadBufferSize(1);
        slow.Socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        QObject::disconnect(&slow.Socket(), &QTcpSocket::readyRead, nullptr, nullptr);

        const QString content(20000, QLatin1Char('m'));
        const int messages = 600; // about 12 MB per member, far past every buffer on the way
        for (int i = 1; i <= messages; ++i) {
            sender.Send(SEND_MES,
                        wire::TJsonWriter().Add("roomid", 1).Add("content", content).Text());
            // The healthy member keeps up; only the slow one falls behind.
            if (i % 20 == 0)
                QTRY_COMPARE_WITH_TIMEOUT(reader.Count(SEND_MES), i, 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!server.Server().Online(QStringLiteral("kh02")), 10000);
        QVERIFY(server.Server().Online(QStringLiteral("kh01")));
        QVERIFY(reader.Sync());
    }
};

QTEST_GUILESS_MAIN(TestFraming)
#include "tst_server_framing.moc"
