// What the room list says of each room, as the client reads it: lesson times, whether the
// creating expert is in the room, and viewer counts kept true for users outside the room. Runs in
// a zone east of UTC, where wall-clock seconds and epoch seconds differ.

#include "TestServer.h"
#include "handlers/uRoomCountFeed.h"
#include "link/DataUnit.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "store/uDemoSeed.h"

#include <QJsonArray>
#include <QtTest>
#include <ctime>

using namespace protocol;

namespace {

// Room `roomId` in the room list a user gets after Connect.
QJsonObject ListedRoom(TRawClient& client, const QString& userId, int roomId) {
    if (client.Login(userId, TTestServer::Password) != 0)
        return {};
    client.Send(CONNECT, QStringLiteral("{}"));
    if (const auto list = client.Wait(ROOM_LIST))
        for (const QJsonValue& v : wire::Array(*list, QLatin1String("roomlist")))
            if (wire::Int(v.toObject(), QLatin1String("roomid")) == roomId)
                return v.toObject();
    return {};
}

QString EnterRoom(int roomId) {
    return wire::TJsonWriter().Add("roomid", roomId).Text();
}

// A customer of another department, with the demo password.
void AddOutsider(TTestServer& server) {
    server.Dump(QStringLiteral("INSERT INTO T_Dept (DeptID, DeptName) VALUES ('02', 'other')"));
    server.Dump(QStringLiteral("INSERT INTO t_operator (OperID, OperName, OperSex, Type, DeptID, "
                               "UseFlag, Password) SELECT 'kh09', 'other', 1, 1, '02', 1, "
                               "Password FROM t_operator WHERE OperID = 'kh01'"));
}

} // namespace

class TestRoomList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        QVERIFY(QDateTime::currentDateTime().offsetFromUtc() != 0);
    }

    // The client counts lessons in seconds of its wall clock: one running now must show as
    // running there, one hours away must not, whatever the zone's offset.
    void lessonTimesAreWallClockSeconds_data() {
        QTest::addColumn<int>("beginMinutes"); // from now
        QTest::addColumn<int>("endMinutes");
        QTest::addColumn<bool>("running");
        QTest::newRow("running now") << -60 << 60 << true;
        QTest::newRow("starts in seven hours") << 7 * 60 << 9 * 60 << false;
        QTest::newRow("ended ten minutes ago") << -120 << -10 << false;
    }

    void lessonTimesAreWallClockSeconds() {
        QFETCH(int, beginMinutes);
        QFETCH(int, endMinutes);
        QFETCH(bool, running);
        TTestServer server;
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime begin = now.addSecs(beginMinutes * 60), end = now.addSecs(endMinutes * 60);
        const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        server.Dump(
            QStringLiteral("UPDATE T_ChatRoom SET SDate = '%1', EDate = '%2' WHERE RoomID = 1")
                .arg(begin.toString(format), end.toString(format)));
        TRawClient client(server.Port());
        const QJsonObject room = ListedRoom(client, QStringLiteral("kh01"), 1);
        QVERIFY(!room.isEmpty());
        TRoomItem item;
        item.ZelBeginTime = quint32(wire::Int64(room, QLatin1String("zelbegintime")));
        item.ZelEndTime = quint32(wire::Int64(room, QLatin1String("zelendtime")));
        const QDateTime wall(begin.date(), begin.time(), Qt::UTC);
        QCOMPARE(qint64(item.ZelBeginTime), wall.toSecsSinceEpoch());
        QCOMPARE(item.IsHaveCourseAt(now), running);
    }

    // The client brackets a room's name itself: the demo's names carry none, and a demo seeded
    // with the earlier bracketed names gets the new ones.
    void demoRoomNamesCarryNoBrackets() {
        TTestServer server;
        server.Dump(QStringLiteral("UPDATE T_ChatRoom SET RoomName = '【实盘指导】王专家的互动区' "
                                   "WHERE UserID = 'zj01'"));
        QString error;
        QVERIFY2(SeedDemo(server.Db(), TTestServer::Password, 1000, &error), qPrintable(error));
        TRawClient client(server.Port());
        QCOMPARE(
            wire::Str(ListedRoom(client, QStringLiteral("kh01"), 1), QLatin1String("roomname")),
            QStringLiteral("王专家的实盘指导"));
        QCOMPARE(server.Dump(QStringLiteral("SELECT COUNT(*) FROM T_ChatRoom WHERE RoomName LIKE "
                                            "'%【%'")),
                 QStringLiteral("0"));
    }

    // Music following and the "在线" column read `isonline` as "the creator is in this room".
    void creatorPresenceIsPresenceInTheRoom_data() {
        QTest::addColumn<QString>("creator"); // what zj01, creator of room 1, does first
        QTest::addColumn<bool>("present");
        QTest::newRow("not logged in") << "away" << false;
        QTest::newRow("logged in elsewhere") << "online" << false;
        QTest::newRow("in the room") << "inside" << true;
        QTest::newRow("entered and left") << "left" << false;
        QTest::newRow("in the other room") << "other" << false;
    }

    void creatorPresenceIsPresenceInTheRoom() {
        QFETCH(QString, creator);
        QFETCH(bool, present);
        TTestServer server;
        TRawClient expert(server.Port());
        if (creator != QLatin1String("away")) {
            QVERIFY(expert.Join(QStringLiteral("zj01")));
            if (creator == QLatin1String("other"))
                QVERIFY(expert.Enter(2, TTestServer::Password));
            if (creator == QLatin1String("inside") || creator == QLatin1String("left"))
                QVERIFY(expert.Enter(1));
            if (creator == QLatin1String("left"))
                expert.Send(EXIT_ROOM, wire::TJsonWriter().Add("roomid", 1).Text());
            QVERIFY(expert.Sync());
        }
        TRawClient customer(server.Port());
        const QJsonObject listed = ListedRoom(customer, QStringLiteral("kh01"), 1);
        QVERIFY(!listed.isEmpty());
        QCOMPARE(wire::Bool(listed, QLatin1String("isonline")), present);
        customer.Send(ENTER_ROOM, wire::TJsonWriter().Add("roomid", 1).Text());
        std::optional<QJsonObject> entered;
        while ((entered = customer.Wait(ENTER_ROOM)) &&
               wire::Str(*entered, QLatin1String("userid")) != QLatin1String("kh01")) {
        }
        QVERIFY(entered);
        QCOMPARE(wire::Bool(*entered, QLatin1String("isonline")), present);
    }

    // Users of the department and the administrator see the room's count change though they
    // are not in it; members hear of it once; other departments not at all.
    void viewersOutsideTheRoomSeeItsCount() {
        TTestServer server;
        AddOutsider(server);
        TRawClient host(server.Port()), viewer(server.Port()), admin(server.Port()),
            outsider(server.Port()), customer(server.Port());
        QVERIFY(host.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(viewer.Join(QStringLiteral("kh02")));
        QVERIFY(admin.Join(QStringLiteral("admin")));
        QVERIFY(outsider.Join(QStringLiteral("kh09")));
        QVERIFY(customer.JoinRoom(QStringLiteral("kh01"), 1));
        for (TRawClient* c : {&host, &viewer, &admin, &outsider})
            QVERIFY(c->Sync());
        const auto entered = viewer.Wait(ENTER_ROOM);
        QVERIFY(entered);
        QCOMPARE(wire::Str(*entered, QLatin1String("userid")), QStringLiteral("kh01"));
        QCOMPARE(wire::Int(*entered, QLatin1String("usercount")), 2);
        host.Clear();
        viewer.Clear();
        admin.Clear();
        customer.Send(EXIT_ROOM, EnterRoom(1));
        for (TRawClient* c : {&viewer, &admin, &host}) {
            const auto left = c->Wait(EXIT_ROOM);
            QVERIFY(left);
            QCOMPARE(wire::Str(*left, QLatin1String("userid")), QStringLiteral("kh01"));
            QCOMPARE(wire::Int(*left, QLatin1String("usercount")), 1);
        }
        QTest::qWait(TRoomCountFeed::IntervalMs + 300);
        for (TRawClient* c : {&host, &viewer, &admin, &outsider}) {
            QVERIFY(c->Sync());
            QCOMPARE(c->Count(EXIT_ROOM), 0);
        }
        QCOMPARE(outsider.Count(ENTER_ROOM), 0);
    }

    // A burst of entries reaches the users outside as the first one and then the last, with the
    // creator's own entry between: the count and the creator's presence come out true.
    void aBurstOfEntriesReachesTheViewersCoalesced() {
        TTestServer server;
        TRawClient viewer(server.Port());
        QVERIFY(viewer.Join(QStringLiteral("kh02")));
        const QStringList ids{"kh01", "zj01", "gw01", "kf01"};
        std::vector<std::unique_ptr<TRawClient>> entrants;
        for (const QString& id : ids) {
            entrants.push_back(std::make_unique<TRawClient>(server.Port()));
            QVERIFY(entrants.back()->Join(id));
        }
        for (const auto& e : entrants)
            e->Send(ENTER_ROOM, EnterRoom(1));
        QStringList seen;
        int count = 0;
        while (count < ids.size()) {
            const auto entered = viewer.Wait(ENTER_ROOM);
            QVERIFY(entered);
            seen << wire::Str(*entered, QLatin1String("userid"));
            count = wire::Int(*entered, QLatin1String("usercount"));
        }
        QTest::qWait(TRoomCountFeed::IntervalMs + 300);
        QVERIFY(viewer.Sync());
        QCOMPARE(viewer.Count(ENTER_ROOM), 0);
        QVERIFY2(seen.size() < ids.size(), qPrintable(seen.join(',')));
        QCOMPARE(seen.first(), ids.first());
        QCOMPARE(seen.last(), ids.last());
        QVERIFY(seen.contains(QStringLiteral("zj01")));
    }
};

QTEST_GUILESS_MAIN(TestRoomList)
#include "tst_server_roomlist.moc"
