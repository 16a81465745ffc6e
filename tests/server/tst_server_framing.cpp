// Packet framing and the stream limits: garbage, an unterminated flood and a member that stops
// reading each cost only their own connection.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "shell/uGbk.h"
#include "uChatServer.h"
#include "uChatSession.h"

#include <QFile>
#include <QtTest>

using namespace protocol;

class TestFraming : public QObject {
    Q_OBJECT

private slots:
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
            << QByteArray(TChatSession::MaxPacketBytes + 1024, '{') << true;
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
