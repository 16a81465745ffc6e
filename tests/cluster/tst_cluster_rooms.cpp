// A room whose members are on different nodes: one order of messages for everyone, the members
// of every node in the user list and the counts, entry while messages are on their way, kicks,
// notices, private messages and music positions across nodes, rooms created on one node
// and entered on another, and a browser's WebSocket session as a member like any other.

#include "ClusterFixture.h"
#include "handlers/uRoomHandler.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uHttpPublisher.h"
#include "uChatServer.h"

#include <QJsonArray>
#include <QtTest>
#include <map>

using namespace protocol;

namespace {

QString Message(const QString& content, const QString& toUser = QString()) {
    return wire::TJsonWriter()
        .Add("roomid", 1)
        .Add("touser", toUser)
        .Add("content", content)
        .Add("font", "{}")
        .Add("isalone", !toUser.isEmpty())
        .Text();
}

QStringList Contents(const TRawClient& c) {
    QStringList out;
    for (const QJsonObject& m : c.Received(SEND_MES))
        out << wire::Str(m, QLatin1String("content"));
    return out;
}

QStringList Listed(const QJsonObject& userList) {
    QStringList ids;
    for (const QJsonValue& v :
         wire::Array(wire::ParseObject(wire::Str(userList, QLatin1String("data"))),
                     QLatin1String("userlist")))
        ids << wire::Str(v.toObject(), QLatin1String("userid"));
    ids.sort();
    return ids;
}

int RoomCount(TRawClient& c, int roomId) {
    c.Send(CONNECT, QStringLiteral("{}"));
    const auto list = c.Wait(ROOM_LIST);
    for (const QJsonValue& v : list ? wire::Array(*list, QLatin1String("roomlist")) : QJsonArray())
        if (wire::Int(v.toObject(), QLatin1String("roomid")) == roomId)
            return wire::Int(v.toObject(), QLatin1String("usercount"));
    return -1;
}

} // namespace

class TestClusterRooms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (const QString why = TClusterFixture::Unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void everyMemberGetsEveryMessageInOneOrder() {
        TClusterFixture cluster;
        // The senders below go at full speed.
        std::vector<TTestServer*> nodes{&cluster.Node(NoFloodLimits), &cluster.Node(NoFloodLimits),
                                        &cluster.Node(NoFloodLimits)};
        const QStringList ids{"zj01", "kh01", "kh02", "gw01", "kf01", "zj02"};
        std::map<QString, std::unique_ptr<TRawClient>> members;
        for (int i = 0; i < ids.size(); ++i) {
            auto& m = members[ids[i]];
            m = std::make_unique<TRawClient>(nodes[size_t(i) % 3]->Port());
            QVERIFY(m->JoinRoom(ids[i], 1));
            // Each entry is known everywhere before the next.
            for (TTestServer* n : nodes)
                QTRY_COMPARE(int(n->Server().Rooms().Rooms().at(1).Users.Size()), i + 1);
        }
        // The last one's list names everyone, and the counts agree on every node.
        TRawClient& last = *members["zj02"];
        const auto list = last.Received(ROOM_USER_LIST);
        QVERIFY(!list.isEmpty());
        QStringList everyone = ids;
        everyone.sort();
        QCOMPARE(Listed(list.last()), everyone);
        QCOMPARE(cluster.Ask({"HLEN", "vx:members:1"}), QByteArray("6"));
        TRawClient probe(nodes[2]->Port());
        QVERIFY(probe.Join(QStringLiteral("admin")));
        QCOMPARE(RoomCount(probe, 1), 6);

        for (auto& [id, m] : members)
            m->Clear();
        // One sender per node, all at once.
        constexpr int PerSender = 40;
        const QStringList senders{"zj01", "kh01", "kh02"};
        for (int i = 0; i < PerSender; ++i)
            for (const QString& s : senders)
                members[s]->Send(SEND_MES, Message(QStringLiteral("%1-%2").arg(s).arg(i)));
        for (auto& [id, m] : members)
            QTRY_COMPARE_WITH_TIMEOUT(m->Count(SEND_MES), PerSender * 3, 10000);
        const QStringList order = Contents(*members["zj01"]);
        QCOMPARE(QSet<QString>(order.begin(), order.end()).size(), PerSender * 3);
        for (auto& [id, m] : members) {
            QVERIFY(m->Sync());
            QCOMPARE(Contents(*m), order);
        }
        // Each sender's messages in the order it sent them.
        for (const QString& s : senders) {
            QStringList own;
            for (const QString& c : order)
                if (c.startsWith(s))
                    own << c;
            for (int i = 0; i < PerSender; ++i)
                QCOMPARE(own[i], QStringLiteral("%1-%2").arg(s).arg(i));
        }
    }

    void aBrowserOnOneNodeChatsWithAMemberOnAnother() {
        TClusterFixture cluster;
        TTestServer& first = cluster.Node();
        TTestServer& second = cluster.Node();
        const auto http = second.StartPublisher();
        QVERIFY(http);
        const auto web = TRawClient::OverWebSocket(
            quint16(http->Port()), "http://127.0.0.1:" + QByteArray::number(http->Port()));
        TRawClient tcp(first.Port());
        QVERIFY(tcp.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(web->JoinRoom(QStringLiteral("kh01"), 1));
        QTRY_COMPARE(int(first.Server().Rooms().Rooms().at(1).Users.Size()), 2);
        web->Send(SEND_MES, Message(QStringLiteral("网页的问题")));
        const auto asked = tcp.Wait(SEND_MES);
        QVERIFY(asked);
        QCOMPARE(wire::Str(*asked, QLatin1String("content")), QStringLiteral("网页的问题"));
        tcp.Send(SEND_MES, Message(QStringLiteral("专家的回答")));
        QVERIFY(web->Wait(SEND_MES)); // its own echo
        const auto answered = web->Wait(SEND_MES);
        QVERIFY(answered);
        QCOMPARE(wire::Str(*answered, QLatin1String("content")), QStringLiteral("专家的回答"));
        // Private traffic comes through the other node's user channel.
        tcp.Send(IM_MESSAGE, wire::TJsonWriter()
                                 .Add("touser", "kh01")
                                 .Add("content", "私聊")
                                 .Add("font", "{}")
                                 .Add("imgdata", "")
                                 .Text());
        const auto direct = web->Wait(IM_MESSAGE);
        QVERIFY(direct);
        QCOMPARE(wire::Str(*direct, QLatin1String("content")), QStringLiteral("私聊"));
    }

    // A member entering on one node while messages are on their way from another gets each
    // of them once: in its replay or live, never both.
    void enteringWhileMessagesAreOnTheirWay() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node();
        TTestServer& b = cluster.Node();
        TRawClient sender(a.Port()), entrant(b.Port());
        QVERIFY(sender.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(entrant.Join(QStringLiteral("kh01")));
        for (int round = 0; round < 15; ++round) {
            entrant.Clear();
            const QString text = QStringLiteral("round %1").arg(round);
            sender.Send(SEND_MES, Message(text));
            if (round % 3 == 1)
                QTest::qWait(2); // now and then the message is ahead of the entry
            QVERIFY(entrant.Enter(1));
            QVERIFY(sender.Sync());
            QTest::qWait(50);
            QVERIFY(entrant.Sync());
            QCOMPARE(Contents(entrant).count(text), 1);
            entrant.Send(EXIT_ROOM, wire::TJsonWriter().Add("roomid", 1).Text());
            QVERIFY(entrant.Wait(EXIT_ROOM));
        }
    }

    void staffActionsAndPrivateTrafficReachOtherNodes() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node();
        TTestServer& b = cluster.Node();
        TRawClient outside(b.Port());
        QVERIFY(outside.Join(QStringLiteral("kf01")));
        TRawClient host(a.Port()), customer(b.Port()), watcher(b.Port());
        QVERIFY(host.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(customer.JoinRoom(QStringLiteral("kh01"), 1));
        QVERIFY(watcher.JoinRoom(QStringLiteral("gw01"), 1));
        QTRY_COMPARE(int(a.Server().Rooms().Rooms().at(1).Users.Size()), 3);
        // The room list outside the room on B follows an entry on A.
        const auto counted = outside.Wait(ENTER_ROOM);
        QVERIFY(counted);
        QCOMPARE(wire::Str(*counted, QLatin1String("userid")), QStringLiteral("zj01"));

        // A private message in the room and a music position, to a member on the other node.
        customer.Send(SEND_MES, Message(QStringLiteral("悄悄话"), QStringLiteral("zj01")));
        const auto whisper = host.Wait(SEND_MES);
        QVERIFY(whisper && wire::Bool(*whisper, QLatin1String("isalone")));
        host.Send(MUSIC_POSITION, wire::TJsonWriter()
                                      .Add("roomid", 1)
                                      .Add("touser", "kh01")
                                      .Add("musicfilename", "a.mp3")
                                      .Add("postion", 42)
                                      .Text());
        const auto position = customer.Wait(MUSIC_POSITION);
        QVERIFY(position);
        QCOMPARE(wire::Int(*position, QLatin1String("postion")), 42);
        QVERIFY(watcher.Sync());
        QCOMPARE(watcher.Count(MUSIC_POSITION), 0);

        // A new notice is shown to those inside and to whoever enters later on the other node.
        host.Send(SEND_NOTICE, wire::TJsonWriter()
                                   .Add("roomid", 1)
                                   .Add("noticetype", 2)
                                   .Add("content", QStringLiteral("新公告"))
                                   .Text());
        QCOMPARE(wire::Str(*watcher.Wait(SEND_NOTICE), QLatin1String("content")),
                 QStringLiteral("新公告"));

        // A kick on A takes the member on B out, and keeps it out.
        host.Send(KICK_USER, wire::TJsonWriter().Add("roomid", 1).Add("userid", "kh01|").Text());
        QVERIFY(customer.Wait(KICK_USER));
        const auto exit = watcher.Wait(EXIT_ROOM);
        QVERIFY(exit);
        QCOMPARE(wire::Str(*exit, QLatin1String("userid")), QStringLiteral("kh01"));
        QCOMPARE(wire::Int(*exit, QLatin1String("usercount")), 2);
        QVERIFY(!customer.Enter(1));
        QTRY_COMPARE(cluster.Ask({"HLEN", "vx:members:1"}), QByteArray("2"));

        TRawClient later(b.Port());
        QVERIFY(later.Join(QStringLiteral("kh02")));
        later.Send(ENTER_ROOM, wire::TJsonWriter().Add("roomid", 1).Text());
        std::optional<QJsonObject> own;
        while ((own = later.Wait(ENTER_ROOM)) &&
               wire::Str(*own, QLatin1String("userid")) != QLatin1String("kh02")) {
        }
        QVERIFY(own);
        QCOMPARE(wire::Str(*own, QLatin1String("notice")), QStringLiteral("新公告"));
        QCOMPARE(wire::Int(*own, QLatin1String("usercount")), 3);
        QVERIFY(wire::Bool(*own, QLatin1String("isonline"))); // the creator is in, on A

        // A new blacklist made on A takes its members on B out, each as if kicked.
        watcher.Clear();
        host.Send(CHANGE_BACK_LIST,
                  wire::TJsonWriter().Add("roomid", 1).Add("backlist", "|kh01|kh02|").Text());
        QVERIFY(later.Wait(KICK_USER));
        std::optional<QJsonObject> left;
        while ((left = watcher.Wait(EXIT_ROOM)) &&
               wire::Str(*left, QLatin1String("userid")) != QLatin1String("kh02")) {
        }
        QVERIFY(left);
        QTRY_COMPARE(cluster.Ask({"HLEN", "vx:members:1"}), QByteArray("2"));
    }

    void aRoomCreatedOnOneNodeIsEnteredOnAnother() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node();
        TTestServer& b = cluster.Node();
        TRawClient service(a.Port()), customer(b.Port());
        QVERIFY(service.Join(QStringLiteral("kf01")));
        QVERIFY(customer.Join(QStringLiteral("kh01")));
        service.Send(CREATE_ROOM, wire::TJsonWriter()
                                      .Add("deptid", "01")
                                      .Add("roomname", QStringLiteral("新直播间"))
                                      .Add("userid", "zj02")
                                      .Text());
        const auto created = customer.Wait(CREATE_ROOM);
        QVERIFY(created && wire::Bool(*created, QLatin1String("ok")));
        const int roomId = wire::Int(*created, QLatin1String("roomid"));
        QVERIFY(customer.Enter(roomId));
        QTRY_COMPARE(RoomCount(service, roomId), 1);
        service.Send(DELETE_ROOM, wire::TJsonWriter().Add("roomid", roomId).Text());
        const auto deleted = customer.Wait(DELETE_ROOM);
        QVERIFY(deleted && wire::Bool(*deleted, QLatin1String("ok")));
        QTRY_COMPARE(
            cluster.Ask({"EXISTS", QByteArray("vx:members:") + QByteArray::number(roomId)}),
            QByteArray("0"));
        QCOMPARE(RoomCount(customer, roomId), -1);
    }
};

QTEST_GUILESS_MAIN(TestClusterRooms)
#include "tst_cluster_rooms.moc"
