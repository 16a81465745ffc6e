// What the nodes of a cluster do when one of them dies or Redis goes: a node killed without a
// goodbye has its users go offline for the others within a bound (its records live two seconds
// here), and the others keep talking; a node that loses Redis serves its own users, logs it, and
// when Redis is back writes its state again and tells its users what changed meanwhile.

#include "ClusterFixture.h"
#include "handlers/uRoomHandler.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "shell/uPathInfo.h"
#include "uChatServer.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace protocol;

namespace {

QString Message(const QString& content) {
    return wire::TJsonWriter().Add("roomid", 1).Add("content", content).Add("font", "{}").Text();
}

// The next presence change of `userId` that `watcher` hears.
std::optional<bool> NextState(TRawClient& watcher, const QString& userId, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const auto state = watcher.Wait(USER_STATE, int(timeoutMs - timer.elapsed()));
        if (!state)
            break;
        if (wire::Str(*state, QLatin1String("userid")) == userId)
            return wire::Bool(*state, QLatin1String("isonline"));
    }
    return std::nullopt;
}

QString LogText() {
    QFile log(PathInfo().LogFile());
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

} // namespace

class TestClusterFailures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (const QString why = TClusterFixture::Unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void aKilledNodesUsersGoOfflineForTheOthers() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node();
        TTestServer& b = cluster.Node();
        const int port = cluster.NodeProcess();
        QVERIFY(port != 0);
        TRawClient expert(a.Port()), customer(b.Port()), doomed{quint16(port)};
        QVERIFY(expert.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(customer.JoinRoom(QStringLiteral("kh02"), 1));
        QVERIFY(doomed.JoinRoom(QStringLiteral("kh01"), 1));
        QTRY_COMPARE(int(a.Server().Rooms().Rooms().at(1).Users.Size()), 3);
        QTRY_VERIFY(a.Server().IsOnline(QStringLiteral("kh01")));
        expert.Clear();

        QElapsedTimer sinceKill;
        sinceKill.start();
        cluster.KillProcess();
        QCOMPARE(NextState(expert, QStringLiteral("kh01"), 30000), std::optional<bool>(false));
        QVERIFY2(sinceKill.elapsed() < 30000, "offline within 30 s");
        const auto exit = expert.Wait(EXIT_ROOM);
        QVERIFY(exit);
        QCOMPARE(wire::Str(*exit, QLatin1String("userid")), QStringLiteral("kh01"));
        QCOMPARE(wire::Int(*exit, QLatin1String("usercount")), 2);
        QTRY_VERIFY(!b.Server().IsOnline(QStringLiteral("kh01")));
        QTRY_COMPARE(cluster.Ask({"HLEN", "vx:members:1"}), QByteArray("2"));
        QTRY_COMPARE(cluster.Ask({"EXISTS", "vx:online:kh01"}), QByteArray("0"));

        // The others talk on, and the dead node's account may log in again elsewhere.
        expert.Send(SEND_MES, Message(QStringLiteral("还在")));
        QCOMPARE(wire::Str(*customer.Wait(SEND_MES), QLatin1String("content")),
                 QStringLiteral("还在"));
        TRawClient back(b.Port());
        QCOMPARE(back.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
    }

    // What reaches a node through Redis and is not what nodes publish or append is dropped: its
    // clients' streams stay whole, nobody is logged out, and the room keeps its members.
    void aMalformedPublicationIsDropped_data() {
        QTest::addColumn<QByteArray>("channel"); // "NODE": the node's own channel; streams: XADD
        QTest::addColumn<QByteArray>("message");
        const QByteArray entry = TChatServer::Encode(ENTER_ROOM, QStringLiteral("{}"));
        const QByteArray message = TChatServer::Encode(SEND_MES, Message(QStringLiteral("x")));
        const QByteArray rooms("vx:rooms"), inbox("vx:inbox:kh01");
        QTest::newRow("room, no header") << rooms << QByteArray("garbage");
        QTest::newRow("room, no body") << rooms << QByteArray("S\tn2\t1\t5\t1\n");
        QTest::newRow("room, short header") << rooms << "S\tn2\t1\t5\n" + message;
        QTest::newRow("room, not a packet") << rooms << QByteArray("S\tn2\t2\t5\t1\nnot a packet");
        QTest::newRow("room, packet cut short") << rooms << "S\tn2\t3\t5\t1\n" + message.chopped(1);
        QTest::newRow("room, garbage after a packet")
            << rooms << "S\tn2\t4\t5\t1\n" + message + "tail";
        QTest::newRow("room, entry without a member") << rooms << "S\tn2\t5\t0\t1\n" + entry;
        QTest::newRow("inbox, not a packet") << inbox << QByteArray("P\tn2\t1\ngarbage");
        QTest::newRow("inbox, logout without a packet") << inbox << QByteArray("K\tn2\t1\n");
        QTest::newRow("inbox, short header") << inbox << "P\tn2\n" + message;
        QTest::newRow("everyone, not a packet")
            << QByteArray("vx:everyone") << QByteArray("N\tn2\t1\t\ngarbage");
        QTest::newRow("everyone, short header") << QByteArray("vx:everyone") << "N\tn2\n" + message;
        QTest::newRow("presence, not JSON")
            << QByteArray("vx:presence:kh02") << QByteArray("O\tn2\n{");
        QTest::newRow("node, short question") << QByteArray("NODE") << QByteArray("Q\tn2\n");
        QTest::newRow("node, short answer") << QByteArray("NODE") << QByteArray("A\tn2\t1\n");
        QTest::newRow("node, short delivery") << QByteArray("NODE") << QByteArray("Y\tn2\t1\n");
    }
    void aMalformedPublicationIsDropped() {
        QFETCH(QByteArray, channel);
        QFETCH(QByteArray, message);
        TClusterFixture cluster;
        TTestServer& node = cluster.Node();
        TRawClient member(node.Port());
        QVERIFY(member.JoinRoom(QStringLiteral("kh01"), 1));
        QVERIFY(member.Sync());
        member.Clear();
        if (channel == "NODE")
            channel = "vx:node:" + node.Server().Cluster()->Node();
        if (channel == "vx:rooms" || channel.startsWith("vx:inbox:")) {
            QVERIFY(!cluster.Ask({"XADD", channel, "*", "m", message}).isEmpty());
            // An inbox is read when its user's channel says so.
            QCOMPARE(cluster.Ask({"PUBLISH", "vx:user:kh01", "I\tn2\n"}), QByteArray("1"));
        } else {
            QCOMPARE(cluster.Ask({"PUBLISH", channel, message}), QByteArray("1"));
        }
        QTest::qWait(200); // the node has read it before the heartbeat below
        QVERIFY(member.Sync());
        QVERIFY(member.IsConnected());
        QCOMPARE(member.All().size(), 0);
        QCOMPARE(int(node.Server().Rooms().Rooms().at(1).Users.Size()), 1);
    }

    // What the shared history refuses is relayed to nobody, and its sender is told.
    void aMessageTheDatabaseRefusesGoesNowhere() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node(NoFloodLimits);
        TTestServer& b = cluster.Node(NoFloodLimits);
        TRawClient expert(a.Port()), local(a.Port()), remote(b.Port());
        QVERIFY(expert.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(local.JoinRoom(QStringLiteral("gw01"), 1));
        QVERIFY(remote.JoinRoom(QStringLiteral("kh01"), 1));
        QTRY_COMPARE(int(b.Server().Rooms().Rooms().at(1).Users.Size()), 3);
        for (TRawClient* c : {&expert, &local, &remote})
            c->Clear();
        // A full disk, as far as the history table can tell.
        a.Dump(QStringLiteral("CREATE FUNCTION vx_test_refuse() RETURNS trigger AS "
                              "'BEGIN RAISE EXCEPTION ''disk full''; END' LANGUAGE plpgsql"));
        a.Dump(QStringLiteral("CREATE TRIGGER vx_test_refuse BEFORE INSERT ON vx_room_history "
                              "FOR EACH STATEMENT EXECUTE FUNCTION vx_test_refuse()"));
        expert.Send(SEND_MES, Message(QStringLiteral("未保存")));
        QTRY_COMPARE(expert.Received(SEND_NOTICE).size(), 1);
        QCOMPARE(wire::Str(expert.Received(SEND_NOTICE)[0], QLatin1String("content")),
                 QStringLiteral("服务器未能保存，请稍后再试"));

        a.Dump(QStringLiteral("DROP TRIGGER vx_test_refuse ON vx_room_history"));
        expert.Send(SEND_MES, Message(QStringLiteral("已保存")));
        for (TRawClient* c : {&local, &remote}) {
            QTRY_COMPARE(c->Count(SEND_MES), 1);
            QCOMPARE(wire::Str(c->Received(SEND_MES)[0], QLatin1String("content")),
                     QStringLiteral("已保存"));
        }
    }

    // A node that Redis refuses logs why, and stays on its own.
    void aNodeRefusedByRedisSaysWhy_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no password") << QString() << QStringLiteral("NOAUTH");
        QTest::newRow("wrong password") << QStringLiteral("guess") << QStringLiteral("WRONGPASS");
    }
    void aNodeRefusedByRedisSaysWhy() {
        QFETCH(QString, password);
        QFETCH(QString, reason);
        TClusterFixture cluster;
        TTestServer node([&](TServerSettings& s) {
            s.PostgresUrl = cluster.Database();
            s.DatabasePassword = TPostgresProcess::Shared().Password();
            s.ClusterRedis = cluster.Redis().Url();
            s.ClusterPassword = password;
        });
        QTRY_VERIFY(LogText().contains(QStringLiteral("cannot reach Redis")) &&
                    LogText().contains(reason));
        QVERIFY(!node.Server().Cluster()->IsReady());
    }

    void aNodeThatLosesRedisServesItsOwnAndResynchronises() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node();
        TTestServer& b = cluster.Node();
        TRawClient expert(b.Port()), localMember(b.Port());
        auto leaver = std::make_unique<TRawClient>(a.Port());
        QVERIFY(expert.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(localMember.JoinRoom(QStringLiteral("gw01"), 1));
        QVERIFY(leaver->JoinRoom(QStringLiteral("kh01"), 1));
        QTRY_COMPARE(int(b.Server().Rooms().Rooms().at(1).Users.Size()), 3);
        expert.Clear();

        cluster.Redis().Kill();
        QTRY_VERIFY(!a.Server().Cluster()->IsReady() && !b.Server().Cluster()->IsReady());
        QTRY_VERIFY(LogText().contains(QLatin1String("lost")));
        // Each node serves its own users meanwhile.
        expert.Send(SEND_MES, Message(QStringLiteral("本地")));
        QCOMPARE(wire::Str(*localMember.Wait(SEND_MES), QLatin1String("content")),
                 QStringLiteral("本地"));
        QVERIFY(expert.Wait(SEND_MES));
        // What changes on A while B cannot hear it.
        leaver.reset();
        TRawClient arrival(a.Port());
        QCOMPARE(arrival.Login(QStringLiteral("kh02"), TTestServer::Password), 0);
        QTest::qWait(200);

        QVERIFY(cluster.Redis().Start());
        QTRY_VERIFY_WITH_TIMEOUT(a.Server().Cluster()->IsReady() && b.Server().Cluster()->IsReady(),
                                 10000);
        // B learns both changes, and tells its users.
        QCOMPARE(NextState(expert, QStringLiteral("kh01")), std::optional<bool>(false));
        QTRY_VERIFY(b.Server().IsOnline(QStringLiteral("kh02")));
        const auto exit = expert.Wait(EXIT_ROOM);
        QVERIFY(exit);
        QCOMPARE(wire::Str(*exit, QLatin1String("userid")), QStringLiteral("kh01"));
        // The new Redis holds everyone's state again, and traffic crosses nodes once more.
        QTRY_COMPARE(cluster.Ask({"HLEN", "vx:members:1"}), QByteArray("2"));
        QTRY_VERIFY(cluster.Ask({"GET", "vx:online:kh02"}).contains(a.Server().Cluster()->Node()));
        arrival.Send(CONNECT, QStringLiteral("{}"));
        QVERIFY(arrival.Wait(ROOM_LIST));
        QVERIFY(arrival.Enter(1));
        expert.Send(SEND_MES, Message(QStringLiteral("回来了")));
        std::optional<QJsonObject> got;
        while ((got = arrival.Wait(SEND_MES)) &&
               wire::Str(*got, QLatin1String("content")) != QStringLiteral("回来了")) {
        }
        QVERIFY(got);
        // Those on A were never told that B's users went: A kept them while it could not know.
        for (const QJsonObject& state : arrival.Received(USER_STATE))
            QVERIFY2(wire::Bool(state, QLatin1String("isonline")),
                     qPrintable(wire::Str(state, QLatin1String("userid"))));
    }
};

QTEST_GUILESS_MAIN(TestClusterFailures)
#include "tst_cluster_failures.moc"
