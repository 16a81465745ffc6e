// Flood limits per sender: the limiter's buckets on a clock of the test's own, and a flooding
// customer in a room of slow readers, who all stay while the flooder is told and then cut.

#include "TestServer.h"
#include "handlers/uRoomHandler.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uFloodLimiter.h"
#include "uChatServer.h"

#include <QFile>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace protocol;

namespace {

// Checks the limits at three depths: the limiter alone with a hand-moved clock, the settings read
// from the ini, and a running server with real sockets. The first gives exact verdicts without any
// sleeping. The later tests send bursts through real clients and compare what the receiver got,
// what the sender was told and what reached the history table. The last one adds members that read
// slowly, so the server must hold back data for them while one sender floods the room.
const QString Busy = QStringLiteral("您发送消息过于频繁，请稍后再发。");

QString RoomMessage(const QString& content) {
    return wire::TJsonWriter().Add("roomid", 1).Add("content", content).Text();
}

// A member on a slow link: after entering it takes at most `chunk` bytes every 10 ms through a
// small receive buffer, and keeps what it read.
class TSlowReader {
public:
    // Joins at full speed and only then slows down. Entered stays false if joining failed, so the
    // caller must check it.
    TSlowReader(quint16 port, const QString& userId, int chunk)
        : Client(port) {
        if (!Client.JoinRoom(userId, 1))
            return;
        QTcpSocket& socket = Client.Socket();
        // Without this the client's own handler would go on emptying the socket and the member
        // would not be slow. From here on new data lands in Got, not among the client's received
        // messages.
        QObject::disconnect(&socket, &QTcpSocket::readyRead, nullptr, nullptr);
        // Both buffers are kept small, Qt's and the system's, so unread data soon backs up to the
        // server instead of hiding on this side.
        socket.setReadBufferSize(chunk);
        socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 8192);
        // With a chunk of 4096 this takes at most 409,600 bytes a second.
        QObject::connect(&FTimer, &QTimer::timeout,
                         [this, &socket, chunk] { Got += socket.read(chunk); });
        FTimer.start(10);
        Entered = true;
    }

    TRawClient Client;
    QByteArray Got;
    bool Entered = false;

private:
    // Declared last and so destroyed first: the timer's callback uses Client and Got, which must
    // outlive it.
    QTimer FTimer;
};

} // namespace

class TestFlood : public QObject {
    Q_OBJECT

private slots:
    // Each step is KIND@MS[:BYTES] (r: room, p: private; 10 bytes unless given); the verdicts
    // are P pass, T told, R refused, D disconnect.
    void theLimiterMetersEachSender_data() {
        QTest::addColumn<int>("userType");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("verdicts");
        QTest::newRow("customer: a burst of 3, then told once") << 1 << "r@0 r@0 r@0 r@0 r@0"
                                                                << "PPPTR";
        // Two messages a second means one every 500 ms: the burst of 3 is spent at 0, one fits at
        // 500, the next is told, and one fits again at 1000.
        QTest::newRow("refill: one message every 500 ms") << 1 << "r@0 r@0 r@0 r@500 r@500 r@1000"
                                                          << "PPPPTP";
        // Two messages of 1024 bytes empty the 2 KB bucket. The third is turned away and costs
        // nothing, so the 1 KB refilled by 1000 ms is enough for the fourth.
        QTest::newRow("bytes: a 2 KB burst, then 1 KB/s")
            << 1 << "r@0:1024 r@0:1024 r@0:1024 r@1000:1024"
            << "PPTP";
        // The bucket goes into debt: 2048 - 5000 leaves -2952 bytes. After one second it stands at
        // -1928, so even 10 bytes are refused; by 5000 ms the debt is paid and a message passes.
        QTest::newRow("a message over the burst passes a full bucket only")
            << 1 << "r@0:5000 r@0 r@1000 r@5000"
            << "PTRP";
        // The trailing space is trimmed because splitting would otherwise yield an empty step,
        // which has no kind or time to read.
        QTest::newRow("staff: a burst of 20")
            << 2 << QString("r@0 ").repeated(21).trimmed() << QString(20, 'P') + 'T';
        QTest::newRow("customer service is staff") << 3 << "r@0 r@0 r@0 r@0"
                                                   << "PPPP";
        QTest::newRow("advisers are staff") << 4 << "r@0 r@0 r@0 r@0"
                                            << "PPPP";
        QTest::newRow("the administrator is staff") << 99 << "r@0 r@0 r@0 r@0"
                                                    << "PPPP";
        QTest::newRow("an unknown type is a customer") << 0 << "r@0 r@0 r@0 r@0"
                                                       << "PPPT";
        // The second private message is refused, not told: the budgets are separate, but the
        // sender was already told at 0 for the room.
        QTest::newRow("private messages have their own budget")
            << 1 << "r@0 r@0 r@0 r@0 p@0 p@0 p@1000"
            << "PPPTPRP";
        QTest::newRow("a rate of 0 is no limit")
            << 2 << QString("p@0 ").repeated(30).trimmed() << QString(30, 'P');
        QTest::newRow("told again after 3 quiet seconds")
            << 1 << "r@0 r@0 r@0 r@0 r@3600 r@3600 r@3600 r@3600"
            << "PPPTPPPT";
        // The two seconds run from the first refusal at 0, and messages that pass in between do
        // not restart them. At 1999 the excess is still only refused; at 2000 one message has just
        // been refilled and passes, and the next brings the disconnect.
        QTest::newRow("refused on and off for 2 s: disconnect")
            << 1 << "r@0 r@0 r@0 r@0 r@1000 r@1000 r@1000 r@1999 r@1999 r@2000 r@2000"
            << "PPPTPPRPRPD";
    }

    void theLimiterMetersEachSender() {
        QFETCH(int, userType);
        QFETCH(QString, steps);
        QFETCH(QString, verdicts);
        TFloodLimits limits;
        // The fields are messages per second, burst of messages, KB per second and burst in KB.
        // The expected verdicts are worked out from these numbers, so changing one means redoing
        // the rows.
        limits.RoomCustomer = {2, 3, 1, 2};
        limits.RoomStaff = {10, 20, 100, 200};
        limits.PrivateCustomer = {1, 1, 1, 1};
        limits.PrivateStaff = {};
        limits.DisconnectSec = 2;
        qint64 nowNs = 1000;
        // The limiter reads the time through this callback, so setting nowNs moves its clock.
        TFloodLimiter limiter(limits, [&] { return nowNs; });
        TFloodState state;
        QString got;
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            // "r@1000:1024" splits into 1000 ms and 1024 bytes; without the second part the size
            // is 10.
            const QStringList parts = step.mid(2).split(QLatin1Char(':'));
            nowNs = 1000 + parts[0].toLongLong() * 1000000;
            const auto kind = step[0] == QLatin1Char('r') ? TFloodLimiter::TKind::Room
                                                          : TFloodLimiter::TKind::Private;
            const qint64 bytes = parts.size() > 1 ? parts[1].toLongLong() : 10;
            // The verdict's number picks the letter, so the enum must keep the order pass, told,
            // refused, disconnect.
            got += QStringLiteral("PTRD")[int(limiter.Check(state, userType, kind, bytes))];
        }
        QCOMPARE(got, verdicts);
    }

    void whatDrawsOnWhichBudget() {
        using K = TFloodLimiter::TKind;
        for (int code :
             {SEND_MES, SEND_CMD, SEND_NOTICE, IMAGE_UPLOAD_END, PLAY_MUSIC, MUSIC_POSITION,
              SET_ASSISTANT, KICK_USER, CHANGE_BACK_LIST, CHANGE_ASSISTANT})
            QCOMPARE(TFloodLimiter::KindOf(code), std::optional<K>(K::Room));
        for (int code : {IM_MESSAGE, IM_IMAGE_UPLOAD_END})
            QCOMPARE(TFloodLimiter::KindOf(code), std::optional<K>(K::Private));
        // These codes have no kind at all, so they draw on neither budget.
        for (int code : {HEARTBEAT, ENTER_ROOM, IM_FRIEND_LIST})
            QVERIFY(!TFloodLimiter::KindOf(code));
    }

    void theIniSetsTheLimits() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("chatd.ini"));
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Zeros are valid values and must be kept. A line with three fields or with a non-number
        // is malformed, and the defaults then apply.
        ini.write("[Flood]\r\nRoomCustomer=1,2,3,4\r\nRoomStaff=0,0,0,0\r\n"
                  "PrivateCustomer=1,2,3\r\nPrivateStaff=1,x,3,4\r\nDisconnectAfter=0\r\n");
        ini.close();
        const TFloodLimits f = TServerSettings::Load(file).Flood;
        const TFloodLimits d;
        QCOMPARE(f.RoomCustomer.BurstKB, 4);
        QCOMPARE(f.RoomCustomer.Messages, 1);
        QCOMPARE(f.RoomStaff.Messages, 0);
        QCOMPARE(f.PrivateCustomer.Burst, d.PrivateCustomer.Burst); // malformed: the default
        QCOMPARE(f.PrivateStaff.Messages, d.PrivateStaff.Messages);
        QCOMPARE(f.DisconnectSec, 0);
    }

    // A sender's burst: customers are held to theirs and told, experts and staff at a normal
    // high rate are not.
    void burstsByClass_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("relayed");
        const TFloodLimits d;
        // The expected count is taken from the default limits, so the row follows them if they
        // change.
        QTest::newRow("a customer's 20 room messages")
            << "kh01"
            << "kh02" << int(SEND_MES) << 20 << d.RoomCustomer.Burst;
        QTest::newRow("an expert's 20 instructions") << "zj01"
                                                     << "kh02" << int(SEND_CMD) << 20 << 20;
        QTest::newRow("an expert's 20 room messages") << "zj01"
                                                      << "kh02" << int(SEND_MES) << 20 << 20;
        QTest::newRow("a customer's 30 private messages")
            << "kh01"
            << "kf01" << int(IM_MESSAGE) << 30 << d.PrivateCustomer.Burst;
        QTest::newRow("customer service's 30 private messages")
            << "kf01"
            << "kh01" << int(IM_MESSAGE) << 30 << 30;
    }

    void burstsByClass() {
        QFETCH(QString, sender);
        QFETCH(QString, receiver);
        QFETCH(int, code);
        QFETCH(int, sent);
        QFETCH(int, relayed);
        TTestServer server;
        TRawClient from(server.Port()), to(server.Port());
        QVERIFY(from.JoinRoom(sender, 1));
        QVERIFY(to.JoinRoom(receiver, 1));
        for (int i = 0; i < sent; ++i)
            from.Send(code, wire::TJsonWriter()
                                .Add("roomid", 1)
                                .Add("touser", receiver)
                                .Add("content", QStringLiteral("第%1条").arg(i))
                                .Add("hidestr", "")
                                .Text());
        // The sender is synced first, so that the server has dealt with the whole burst before the
        // receiver's count is settled.
        QVERIFY(from.Sync());
        QVERIFY(to.Sync());
        // The exact count needs the burst to go out faster than a further message is refilled; a
        // long pause in the sending loop would let extra ones through.
        QCOMPARE(to.Count(code), relayed);
        const QList<QJsonObject> notices = from.Received(SEND_NOTICE);
        // However many messages were held back, the sender is told once; a sender within the limit
        // hears nothing.
        QCOMPARE(notices.size(), relayed < sent ? 1 : 0);
        if (!notices.isEmpty()) {
            QCOMPARE(wire::Int(notices[0], QLatin1String("noticetype")), 99);
            QCOMPARE(wire::Str(notices[0], QLatin1String("content")), Busy);
        }
        // Private messages do not go into the room history, so that code is left out here.
        if (code != IM_MESSAGE) // only what was relayed is history
            QCOMPARE(server.Dump(QStringLiteral("SELECT COUNT(*) FROM vx_room_history")),
                     QString::number(relayed));
    }

    // 63 KB messages at 180 a second from one customer, in a room of members that read slowly:
    // the members stay, the flooder is told once and cut when it keeps on, and a normal member's
    // messages reach everyone.
    void aFlooderIsCutNotItsListeners() {
        // With two seconds the cut falls well within the 10 second wait below.
        TTestServer server([](TServerSettings& s) { s.Flood.DisconnectSec = 2; });
        constexpr int Readers = 8;
        // Creates kr01 to kr08 by copying kh01's stored password, so the usual test login works
        // for them too.
        for (int i = 1; i <= Readers; ++i)
            server.Dump(QStringLiteral("INSERT INTO t_operator (OperID, OperName, OperSex, Type, "
                                       "DeptID, UseFlag, Password) SELECT 'kr%1', 'reader', 1, 1, "
                                       "'01', 1, Password FROM t_operator WHERE OperID = 'kh01'")
                            .arg(i, 2, 10, QLatin1Char('0')));
        std::vector<std::unique_ptr<TSlowReader>> readers;
        for (int i = 1; i <= Readers; ++i) {
            // 4 KB every 10 ms: ten times what the room's limits let through.
            readers.push_back(std::make_unique<TSlowReader>(
                server.Port(), QStringLiteral("kr%1").arg(i, 2, 10, QLatin1Char('0')), 4096));
            QVERIFY(readers.back()->Entered);
        }
        TRawClient flooder(server.Port()), normal(server.Port());
        QVERIFY(flooder.JoinRoom(QStringLiteral("kh01"), 1));
        QVERIFY(normal.JoinRoom(QStringLiteral("kh02"), 1));

        const QString big(63 * 1024, QLatin1Char('f'));
        int flooded = 0, spoken = 0;
        QTimer flood, talk;
        QObject::connect(&flood, &QTimer::timeout, [&] {
            // Nine messages every 50 ms make 180 a second, about 11 MB. The connection is checked
            // before each send, so flooded does not count tries made after the cut.
            for (int i = 0; i < 9 && flooder.IsConnected(); ++i, ++flooded)
                flooder.Send(SEND_MES, RoomMessage(big));
        });
        QObject::connect(&talk, &QTimer::timeout, [&] {
            // The semicolon ends the number, so a search for "normal-1;" does not match
            // "normal-10;".
            normal.Send(SEND_MES, RoomMessage(QStringLiteral("normal-%1;").arg(++spoken)));
        });
        flood.start(50);
        talk.start(500);
        QVERIFY(flooder.WaitDisconnected(10000));
        flood.stop();
        // The normal member talks on for another second, which shows that the room still works
        // after the cut.
        QTest::qWait(1000);
        talk.stop();
        qInfo("%d messages flooded, %d spoken", flooded, spoken);

        const QList<QJsonObject> notices = flooder.Received(SEND_NOTICE);
        // Still one notice after two seconds of excess, since there were never three quiet seconds
        // in between.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(wire::Str(notices[0], QLatin1String("content")), Busy);
        // The flooder gets the disconnect message before its connection closes.
        QVERIFY(flooder.Received(DISCONNECT_USER).size() == 1);
        QVERIFY(!server.Server().Online(QStringLiteral("kh01")));
        QFile log(server.Dir() + QStringLiteral("/Log.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("kh01 from 127.0.0.1 disconnected: over the flood limit"));

        const QByteArray last = QStringLiteral("normal-%1;").arg(spoken).toUtf8();
        for (const auto& reader : readers) {
            // Slow readers may still have a backlog, so this waits for the last normal message.
            // Messages arrive in order, so the earlier ones can then be checked without waiting.
            QTRY_VERIFY_WITH_TIMEOUT(reader->Got.contains(last), 10000);
            QVERIFY(reader->Client.IsConnected());
            QVERIFY(server.Server().Online(reader->Client.UserId));
            for (int i = 1; i <= spoken; ++i)
                QVERIFY(reader->Got.contains(QStringLiteral("normal-%1;").arg(i).toUtf8()));
        }
        QVERIFY(normal.IsConnected());
        // The excess is neither relayed nor kept.
        const int kept = server
                             .Dump(QStringLiteral("SELECT COUNT(*) FROM vx_room_history WHERE "
                                                  "FromUser = 'kh01'"))
                             .toInt();
        // At least a few of the flooder's messages got through as its burst, but under a tenth of
        // what it sent.
        QVERIFY(kept >= 3 && kept < flooded / 10);
        // The eight readers and the normal member remain; the flooder has left the room's list.
        QCOMPARE(server.Server().Rooms().Rooms().at(1).Members.size(), size_t(Readers + 1));
    }
};

QTEST_GUILESS_MAIN(TestFlood)
#include "tst_server_flood.moc"
