// Room behaviour: entry rules, fan-out with the sender's echo, private messages, replay as
// history, and identities taken from the session.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "shell/uGbk.h"
#include "store/uServerDatabase.h"
#include "uChatServer.h"

#include <QFile>
#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

using namespace protocol;

namespace {

// Builds the inner text of a SEND_MES whose sender fields are all false: user admin, type 99,
// department 99. A test that reads the real values back therefore shows that the server replaced
// them. An empty toUser makes a public message; otherwise isalone is set along with touser.
QString Message(int roomId, const QString& content, const QString& toUser = QString()) {
    return wire::TJsonWriter()
        .Add("deptid", "99")
        .Add("roomid", roomId)
        .Add("fromusertype", 99)
        .Add("fromuseribteach", true)
        .Add("fromuser", "admin")
        .Add("fromnickname", "forged")
        .Add("touser", toUser)
        .Add("content", content)
        .Add("font", "{}")
        .Add("isalone", !toUser.isEmpty())
        .Add("imgdata", "")
        .Text();
}

// Both depths are captured by value, so the returned function stays usable after this call ends.
// It can be handed straight to TTestServer or called from inside a larger settings function, as
// the restart test does.
std::function<void(TServerSettings&)> ReplayDepths(int messages, int instructions) {
    return [=](TServerSettings& s) {
        s.ReplayCount = messages;
        s.ReplayInstructionCount = instructions;
    };
}

} // namespace

// Each test starts its own server, so rooms, history and blacklists do not carry over between
// tests or data rows. In the user ids, kh is a customer, zj an expert, gw an adviser and kf
// customer service. Where a test claims that a packet did not arrive, Sync runs on that client
// before Count, since a count of 0 taken too early would prove nothing.
class TestRooms : public QObject {
    Q_OBJECT

private slots:
    void entryRules_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        // Room 2 belongs to zj02 and has the demo password.
        QTest::newRow("open room") << "kh01" << 1 << "" << true;
        QTest::newRow("protected, no password") << "kh01" << 2 << "" << false;
        QTest::newRow("protected, wrong password") << "kh01" << 2 << "nope" << false;
        QTest::newRow("protected, right password") << "kh01" << 2 << TTestServer::Password << true;
        QTest::newRow("vip customer is not asked") << "kh02" << 2 << "" << true;
        QTest::newRow("own expert is not asked") << "zj02" << 2 << "" << true;
        // Together with the row above: being an expert does not open the room, being its own
        // expert does. zj02 enters room 2 without a password, zj01 is refused.
        QTest::newRow("other expert is asked") << "zj01" << 2 << "" << false;
        QTest::newRow("customer service is not asked") << "kf01" << 2 << "" << true;
        QTest::newRow("adviser is asked") << "gw01" << 2 << "" << false;
        QTest::newRow("no such room") << "kh01" << 77 << "" << false;
    }

    void entryRules() {
        QFETCH(QString, user);
        QFETCH(int, room);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        TTestServer server;
        TRawClient client(server.Port());
        QVERIFY(client.Join(user));
        QCOMPARE(client.Enter(room, password), ok);
    }

    void blacklistedUsersStayOut() {
        TTestServer server;
        // Ids in the list are enclosed in bars. The list says KH01 while the user logs in as kh01,
        // so the refusal also depends on a comparison that ignores case. The row is changed after
        // the server has started and must still take effect.
        server.Dump(QStringLiteral("UPDATE vx_room SET BackList = '|KH01|' WHERE RoomID = 1"));
        TRawClient client(server.Port());
        QVERIFY(client.Join(QStringLiteral("kh01")));
        QVERIFY(!client.Enter(1));
    }

    // Listed members leave as if kicked (case aside); the rest stay and see them go.
    void aNewBlacklistRemovesTheListedMembers() {
        TTestServer server;
        TRawClient service(server.Port()), host(server.Port()), a(server.Port()), b(server.Port()),
            stays(server.Port());
        QVERIFY(service.Join(QStringLiteral("kf01")));
        QVERIFY(host.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(a.JoinRoom(QStringLiteral("kh01"), 1));
        QVERIFY(b.JoinRoom(QStringLiteral("gw01"), 1));
        QVERIFY(stays.JoinRoom(QStringLiteral("kh02"), 1));
        QVERIFY(stays.Sync());
        // The joins above have queued packets here as well. They are dropped so that the waits and
        // counts below see just what the new blacklist causes.
        stays.Clear();
        service.Send(CHANGE_BACK_LIST,
                     wire::TJsonWriter().Add("roomid", 1).Add("backlist", "|KH01|gw01|").Text());
        for (TRawClient* barred : {&a, &b}) {
            const auto kicked = barred->Wait(KICK_USER);
            QVERIFY(kicked);
            // A kick names its users as a list with a bar after each id, here "kh01|" or "gw01|",
            // whereas the EXIT_ROOM read below carries the bare id.
            QCOMPARE(wire::Str(*kicked, QLatin1String("userid")), barred->UserId + "|");
            QCOMPARE(wire::Int(*kicked, QLatin1String("roomid")), 1);
        }
        QVERIFY(stays.Wait(CHANGE_BACK_LIST));
        QStringList left;
        // Two departures are expected. If one fails to arrive, the list stays short and the
        // comparison below fails.
        for (int i = 0; i < 2; ++i)
            if (const auto gone = stays.Wait(EXIT_ROOM))
                left << wire::Str(*gone, QLatin1String("userid"));
        // The ids come back as kh01 and gw01, although the list spelled the first KH01. The order
        // is checked too, but blacklist order and entry order are the same here, so the test does
        // not tell which one the server follows.
        QCOMPARE(left, (QStringList{"kh01", "gw01"}));
        QCOMPARE(stays.Count(KICK_USER), 0);
        host.Send(SEND_MES, Message(1, QStringLiteral("after")));
        // The remaining member has to receive the message first. That shows the server has relayed
        // it, so the zero count for the removed member below means it was left out, not that the
        // message was still on its way.
        QVERIFY(stays.Wait(SEND_MES));
        QVERIFY(a.Sync());
        QCOMPARE(a.Count(SEND_MES), 0);
        // The new list outlasts the removal: a removed member cannot simply come back in.
        QVERIFY(!a.Enter(1));
    }

    void entryAnnouncesTheNewcomerAndListsTheMembers() {
        TTestServer server;
        TRawClient expert(server.Port()), customer(server.Port());
        QVERIFY(expert.Join(QStringLiteral("zj01")));
        QVERIFY(expert.Enter(1));
        QVERIFY(customer.Join(QStringLiteral("kh01")));
        QVERIFY(customer.Enter(1));
        const auto seen = expert.Wait(ENTER_ROOM);
        QVERIFY(seen);
        QCOMPARE(wire::Str(*seen, QLatin1String("userid")), QStringLiteral("kh01"));
        QCOMPARE(wire::Int(*seen, QLatin1String("usercount")), 2);
        // The flag does not speak of the newcomer: it says whether the room's creator is inside.
        // zj01 created room 1 and entered first, so it is true here.
        QVERIFY(wire::Bool(*seen, QLatin1String("isonline")));
        const auto users = customer.Wait(ROOM_USER_LIST);
        QVERIFY(users);
        // The member list travels as JSON text inside the string field "data", so it has to be
        // parsed a second time before "userlist" can be read. Its two entries include the
        // newcomer.
        const QJsonArray list = wire::Array(
            wire::ParseObject(wire::Str(*users, QLatin1String("data"))), QLatin1String("userlist"));
        QCOMPARE(list.size(), 2);
        customer.Send(EXIT_ROOM, wire::TJsonWriter().Add("roomid", 1).Text());
        const auto left = expert.Wait(EXIT_ROOM);
        QVERIFY(left);
        QCOMPARE(wire::Int(*left, QLatin1String("usercount")), 1);
    }

    void aMessageReachesEveryMemberAndEchoesWithTheSessionsIdentity() {
        TTestServer server;
        TRawClient a(server.Port()), b(server.Port()), c(server.Port()), outside(server.Port());
        QVERIFY(a.Join(QStringLiteral("kh01")));
        QVERIFY(b.Join(QStringLiteral("zj01")));
        QVERIFY(c.Join(QStringLiteral("kf01")));
        QVERIFY(outside.Join(QStringLiteral("kh02")));
        for (TRawClient* m : {&a, &b, &c})
            QVERIFY(m->Enter(1));
        // The content mixes Chinese text with a quote, a slash, a backslash and angle brackets. It
        // has to come back unchanged, so both the text encoding and the JSON escaping are
        // exercised on the way in and out.
        a.Send(SEND_MES, Message(1, QStringLiteral("你好 \"/\\ <b>")));
        for (TRawClient* m : {&a, &b, &c}) {
            const auto got = m->Wait(SEND_MES);
            QVERIFY(got);
            QCOMPARE(wire::Str(*got, QLatin1String("content")), QStringLiteral("你好 \"/\\ <b>"));
            // Message claimed admin, forged, type 99, teaching and department 99. Every receiver,
            // the sender included, must see kh01, the stored nickname, type 1, not teaching and
            // department 01.
            QCOMPARE(wire::Str(*got, QLatin1String("fromuser")), QStringLiteral("kh01"));
            QCOMPARE(wire::Str(*got, QLatin1String("fromnickname")), QStringLiteral("客户张三"));
            QCOMPARE(wire::Int(*got, QLatin1String("fromusertype")), 1);
            QVERIFY(!wire::Bool(*got, QLatin1String("fromuseribteach")));
            QCOMPARE(wire::Str(*got, QLatin1String("deptid")), QStringLiteral("01"));
            QVERIFY(!wire::Bool(*got, QLatin1String("Ishistory")));
            QVERIFY(!wire::Str(*got, QLatin1String("createdate")).isEmpty());
        }
        QVERIFY(outside.Sync());
        QCOMPARE(outside.Count(SEND_MES), 0);
        // Not a member: nothing is relayed.
        outside.Send(SEND_MES, Message(1, QStringLiteral("from outside")));
        // The order of the two calls matters. The sender is synced first so that the server has
        // dealt with the message, then the member, so that anything relayed would have arrived
        // before the count.
        QVERIFY(outside.Sync());
        QVERIFY(a.Sync());
        QCOMPARE(a.Count(SEND_MES), 0);
    }

    void privateMessagesReachOnlyTheirTwoParties() {
        TTestServer server;
        TRawClient a(server.Port()), b(server.Port()), c(server.Port());
        QVERIFY(a.Join(QStringLiteral("kh01")));
        QVERIFY(b.Join(QStringLiteral("zj01")));
        QVERIFY(c.Join(QStringLiteral("kh02")));
        for (TRawClient* m : {&a, &b, &c})
            QVERIFY(m->Enter(1));
        // The recipient is written in capitals, yet both parties must read zj01 back. The server
        // therefore finds the user regardless of case and puts its own spelling in the packet. It
        // also adds tousertype, which Message does not send.
        a.Send(SEND_MES, Message(1, QStringLiteral("just us"), QStringLiteral("ZJ01")));
        for (TRawClient* m : {&a, &b}) {
            const auto got = m->Wait(SEND_MES);
            QVERIFY(got);
            QVERIFY(wire::Bool(*got, QLatin1String("isalone")));
            QCOMPARE(wire::Str(*got, QLatin1String("touser")), QStringLiteral("zj01"));
            QCOMPARE(wire::Int(*got, QLatin1String("tousertype")), 2);
        }
        QVERIFY(c.Sync());
        QCOMPARE(c.Count(SEND_MES), 0);

        // Never replayed to anyone, unlike the public one that follows.
        a.Send(SEND_MES, Message(1, QStringLiteral("public")));
        QVERIFY(a.Wait(SEND_MES));
        TRawClient late(server.Port());
        QVERIFY(late.Join(QStringLiteral("gw01")));
        QVERIFY(late.Enter(1));
        QVERIFY(late.Sync());
        const QList<QJsonObject> replay = late.Received(SEND_MES);
        // Two messages were sent in the room before this user came, one private and one public.
        // Just the public one may be replayed.
        QCOMPARE(replay.size(), 1);
        QCOMPARE(wire::Str(replay[0], QLatin1String("content")), QStringLiteral("public"));
    }

    // Messages and instructions each to their own depth: a run of messages never crowds out the
    // instructions before it. Oldest first, all marked as history.
    void enteringReplaysTheLastItemsAsHistory() {
        TTestServer server(ReplayDepths(3, 2));
        TRawClient expert(server.Port());
        QVERIFY(expert.JoinRoom(QStringLiteral("zj01"), 1));
        for (int i = 1; i <= 3; ++i) {
            expert.Send(SEND_CMD, wire::TJsonWriter()
                                      .Add("roomid", 1)
                                      .Add("content", QStringLiteral("c%1").arg(i))
                                      .Add("hidestr", "IF|1")
                                      .Add("userid", "forged")
                                      .Text());
            // The expert waits for the echo of each item before sending the next, so the order in
            // which the server accepted them is certain.
            QVERIFY(expert.Wait(SEND_CMD));
        }
        for (int i = 1; i <= 5; ++i) {
            expert.Send(SEND_MES, Message(1, QStringLiteral("m%1").arg(i)));
            QVERIFY(expert.Wait(SEND_MES));
        }
        TRawClient customer(server.Port());
        QVERIFY(customer.JoinRoom(QStringLiteral("kh01"), 1));
        QVERIFY(customer.Sync());
        QStringList replay;
        for (const TPacket& p : customer.All()) {
            if (p.Code != SEND_MES && p.Code != SEND_CMD)
                continue;
            replay << wire::Str(p.Inner, QLatin1String("content"));
            QVERIFY(wire::Bool(p.Inner, QLatin1String("Ishistory")));
            if (p.Code == SEND_CMD) {
                // The instruction was sent with a userid of "forged". The replay names the
                // session's user instead, while hidestr passes through unchanged.
                QCOMPARE(wire::Str(p.Inner, QLatin1String("fromuser")), QStringLiteral("zj01"));
                QCOMPARE(wire::Str(p.Inner, QLatin1String("hidestr")), QStringLiteral("IF|1"));
            }
        }
        // With depths of 3 messages and 2 instructions, c1 to c3 shrink to c2 and c3, and m1 to m5
        // to m3, m4 and m5. One shared depth of 5 would have returned the five messages and no
        // instruction.
        QCOMPARE(replay, (QStringList{"c2", "c3", "m3", "m4", "m5"}));
    }

    // History is written after the pass that accepted it, by the writer's thread: until it is
    // known to be written it is read from memory, numbered after what is stored, and the write
    // keeps it in order.
    void queuedHistoryIsReadBeforeItsCommit() {
        TTestServer server(ReplayDepths(10, 5));
        TRoomStore& store = server.Server().RoomStore();
        const QString count = QStringLiteral("SELECT COUNT(*) FROM vx_room_history");
        THistoryItem item;
        item.RoomID = 1;
        item.Code = SEND_MES;
        item.FromUser = QStringLiteral("zj01");
        // Reads the newest n messages and checks their numbering on the way. An item whose Seq is
        // not above the one before it is replaced by "out of order", so a single list comparison
        // covers content and order. Counting starts at 0, so the first Seq must be positive.
        auto contents = [&](int n) {
            QStringList out;
            qint64 seq = 0;
            for (const THistoryItem& i : store.History(1, SEND_MES, n)) {
                out << (i.Seq > seq ? i.Content : QStringLiteral("out of order"));
                seq = i.Seq;
            }
            return out;
        };
        item.Content = QStringLiteral("stored");
        // The same item is passed twice, which must give two rows with separate ids. The ids
        // returned must match those in the table, in the same order.
        const QList<qint64> ids = store.AddHistory({item, item}, {100, 100});
        QCOMPARE(QStringLiteral("%1\n%2").arg(ids.value(0)).arg(ids.value(1)),
                 server.Dump(QStringLiteral("SELECT ID FROM vx_room_history ORDER BY ID")));
        for (const char* text : {"a", "b", "c"}) {
            item.Content = QString::fromLatin1(text);
            store.Queue(item, 100);
        }
        // Nothing has been committed since the three items were queued. A request for 3 is met by
        // the queued items alone, while a request for 10 has to join them to the two stored rows
        // without a gap or a repeat.
        QCOMPARE(contents(3), QStringList({"a", "b", "c"}));
        QCOMPARE(contents(10), QStringList({"stored", "stored", "a", "b", "c"}));
        item.Code = SEND_CMD; // another kind is not mixed in
        store.Queue(item, 100);
        QCOMPARE(store.History(1, SEND_MES, 10).size(), 5);
        store.Commit();
        // Two rows stored directly, three queued messages and one queued instruction make 6. The
        // messages must read the same as before the commit, neither lost nor doubled.
        QCOMPARE(server.Dump(count), QStringLiteral("6"));
        QCOMPARE(contents(10), QStringList({"stored", "stored", "a", "b", "c"}));
        item.Code = SEND_MES;
        // An item queued after a commit must be numbered after the rows just written, or it would
        // show up as "out of order".
        item.Content = QStringLiteral("d");
        store.Queue(item, 100);
        QCOMPARE(contents(10), QStringList({"stored", "stored", "a", "b", "c", "d"}));
    }

    // A batch the database refuses is logged with the number of items it held, and kept: the
    // store does not count it as written.
    void aRefusedBatchIsLogged() {
        TTestServer server;
        TRoomStore& store = server.Server().RoomStore();
        THistoryItem item;
        item.RoomID = 1;
        item.Code = SEND_MES;
        store.Queue(item, 100);
        store.Queue(item, 100);
        // Both items are still unwritten when their table disappears, so the write that Settle
        // brings about has to fail. Settle reports this by returning false, and the log must give
        // the batch's size, 2.
        QSqlQuery(server.Db().Db()).exec(QStringLiteral("DROP TABLE vx_room_history"));
        QVERIFY(!store.Settle());
        QFile log(server.Dir() + QStringLiteral("/Log.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("2 history items of rooms refused"));
    }

    // A member entering in the same pass as a burst, one entering later and one entering after a
    // clean restart each get every message of the burst, in order.
    void aBurstIsReplayedWholeAcrossItsWrite() {
        // Declared ahead of the servers, so the directory is removed after they are destroyed and
        // the second server still finds the first one's database file.
        QTemporaryDir dir;
        QString postgres;
        // The lambda holds postgres by reference. The address taken from the first server further
        // down is thus what the restarted one receives, and both work on the same database. A
        // capture by value would miss that assignment.
        const auto settings = [&](TServerSettings& s) {
            ReplayDepths(40, 5)(s);
            s.DatabaseFile = dir.filePath(QStringLiteral("chat.db"));
            s.PostgresUrl = postgres;
        };
        // The expert receives the burst twice, as live echoes and as replay. Just the copies
        // marked Ishistory are kept, so the echoes cannot stand in for a missing replay.
        const auto replayed = [](const TRawClient& c) {
            QStringList out;
            for (const QJsonObject& m : c.Received(SEND_MES))
                if (m.value(QLatin1String("Ishistory")).toBool())
                    out << wire::Str(m, QLatin1String("content"));
            return out;
        };
        // Joins as a fresh customer and returns what was replayed to it. A failed join gives an
        // empty list, which then fails the comparison with the burst.
        const auto entered = [&](TTestServer& server) {
            TRawClient customer(server.Port());
            return customer.JoinRoom(QStringLiteral("kh01"), 1) && customer.Sync()
                       ? replayed(customer)
                       : QStringList();
        };
        QStringList burst;
        QByteArray bytes;
        // The 30 messages, and the one added later, stay under the replay depth of 40. A missing
        // message is therefore a lost one and not one cut off by the depth.
        for (int i = 0; i < 30; ++i) {
            burst << QStringLiteral("burst %1").arg(i);
            bytes += TChatServer::Encode(SEND_MES, Message(1, burst.last()));
        }
        // Entering again in the same read: replayed before the burst is written.
        bytes += TChatServer::Encode(ENTER_ROOM, wire::TJsonWriter().Add("roomid", 1).Text());
        {
            TTestServer server(settings);
            postgres = server.Settings().PostgresUrl;
            TRawClient expert(server.Port());
            QVERIFY(expert.JoinRoom(QStringLiteral("zj01"), 1));
            expert.SendBytes(bytes);
            QVERIFY(expert.Wait(ROOM_USER_LIST));
            QVERIFY(expert.Sync());
            QCOMPARE(replayed(expert), burst);
            QCOMPARE(entered(server), burst);
            // Accepted just before the server ends: written on its way out.
            THistoryItem last;
            last.RoomID = 1;
            last.Code = SEND_MES;
            last.Content = QStringLiteral("last");
            // The item goes straight into the store, past any client, and the server is destroyed
            // at the end of this block. It can reach the restarted server only if shutdown writes
            // what is still queued, which makes 31 messages in the final comparison.
            server.Server().RoomStore().Queue(last, 100);
            burst << last.Content;
        }
        TTestServer restarted(settings);
        QCOMPARE(entered(restarted), burst);
    }

    // The stored history is trimmed per kind: a flood of messages leaves the instruction before
    // it to be replayed.
    void anInstructionOutlastsAFloodOfMessages() {
        TTestServer server(ReplayDepths(1, 1));
        TRawClient expert(server.Port());
        QVERIFY(expert.JoinRoom(QStringLiteral("zj01"), 1));
        expert.Send(SEND_CMD, wire::TJsonWriter().Add("roomid", 1).Add("content", "hold").Text());
        QByteArray flood;
        for (int i = 0; i < 450; ++i)
            flood += TChatServer::Encode(SEND_MES, Message(1, QString::number(i)));
        expert.SendBytes(flood);
        QVERIFY(expert.Sync());
        // One instruction and 450 messages were sent. A row count below 450 shows that trimming
        // has taken place; without this check the test would also pass if nothing had been
        // trimmed.
        QVERIFY(server.Dump(QStringLiteral("SELECT COUNT(*) FROM vx_room_history")).toInt() < 450);
        TRawClient customer(server.Port());
        QVERIFY(customer.JoinRoom(QStringLiteral("kh01"), 1));
        const auto order = customer.Wait(SEND_CMD);
        QVERIFY(order);
        QCOMPARE(wire::Str(*order, QLatin1String("content")), QStringLiteral("hold"));
    }

    // A replayed message's pictures that finished uploading are announced right after it, as
    // they were live; a picture still uploading, or one of no replayed message, is not.
    void theReplayAnnouncesTheUploadedPicturesOfItsMessages() {
        TTestServer server(ReplayDepths(2, 20));
        TRawClient expert(server.Port());
        QVERIFY(expert.JoinRoom(QStringLiteral("zj01"), 1));
        const QString old = QString(32, 'a') + ".jpg", shown = QString(32, 'b') + ".jpg",
                      pending = QString(32, 'c') + ".png", stray = QString(32, 'd') + ".gif";
        // Sends a message with its pictures listed the way the client does it: imgdata is a string
        // holding JSON of its own, with one object per file name. Without pictures it holds an
        // empty imagelist. The wait for the echo keeps messages and upload notices in the order
        // written below.
        auto send = [&](const QString& content, const QStringList& pictures) {
            QString list;
            for (const QString& p : pictures)
                list += (list.isEmpty() ? "" : ",") + wire::TJsonWriter().Add("filename", p).Text();
            expert.Send(SEND_MES, wire::TJsonWriter()
                                      .Add("roomid", 1)
                                      .Add("content", content)
                                      .Add("imgdata", "{\"imagelist\":[" + list + "]}")
                                      .Text());
            QVERIFY(expert.Wait(SEND_MES));
        };
        auto uploaded = [&](const QString& name) {
            expert.Send(IMAGE_UPLOAD_END,
                        wire::TJsonWriter().Add("roomid", 1).Add("md5filename", name).Text());
            QVERIFY(expert.Wait(IMAGE_UPLOAD_END));
        };
        send(QStringLiteral("m1"), {old});
        uploaded(old);
        send(QStringLiteral("m2"), {shown, pending});
        uploaded(shown);
        uploaded(stray);
        uploaded(QStringLiteral("../../etc/passwd"));
        send(QStringLiteral("m3"), {});
        TRawClient customer(server.Port());
        QVERIFY(customer.JoinRoom(QStringLiteral("kh01"), 1));
        QVERIFY(customer.Sync());
        QStringList replay;
        for (const TPacket& p : customer.All()) {
            if (p.Code == SEND_MES)
                replay << wire::Str(p.Inner, QLatin1String("content"));
            if (p.Code == IMAGE_UPLOAD_END) {
                QCOMPARE(wire::Int(p.Inner, QLatin1String("roomid")), 1);
                replay << wire::Str(p.Inner, QLatin1String("md5filename"));
            }
        }
        // The depth of 2 keeps m2 and m3, so m1 drops out and its uploaded picture with it. Of
        // m2's two pictures only the uploaded one is announced, directly after m2 and before m3.
        // The stray picture belongs to no message and is left out.
        QCOMPARE(replay, (QStringList{"m2", shown, "m3"}));
    }

    // One sender's requests, all in one write: whatever is batched, the receiver gets its packets
    // in the order the server handled them.
    void packetsKeepTheirOrderPerConnection_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("room, private, im") << QStringList{"room", "alone", "im"};
        QTest::newRow("im between room messages") << QStringList{"im", "room", "im", "room"};
        QTest::newRow("a kick in between")
            << QStringList{"room", "alone", "kick", "room", "alone", "im"};
        QStringList many;
        // The steps rotate through im, room and alone, 20 of each, so each packet is followed by
        // one of another kind.
        for (int i = 0; i < 60; ++i)
            many << (i % 3 == 0 ? "im" : i % 3 == 1 ? "room" : "alone");
        QTest::newRow("sixty mixed") << many;
    }

    void packetsKeepTheirOrderPerConnection() {
        QFETCH(QStringList, steps);
        TTestServer server;
        TRawClient host(server.Port()), member(server.Port());
        QVERIFY(host.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(member.JoinRoom(QStringLiteral("kh02"), 1));
        QVERIFY(host.Sync());
        QVERIFY(member.Sync());
        // Packets left over from joining are dropped, so that the comparison at the end starts
        // with the burst.
        member.Clear();
        QByteArray burst;
        QStringList expected;
        bool inside = true;
        for (int i = 0; i < steps.size(); ++i) {
            // The step's index is part of the text, so two steps of the same kind cannot be
            // mistaken for each other: "room 0" and "room 3".
            const QString text = QStringLiteral("%1 %2").arg(steps[i]).arg(i);
            int code = SEND_MES;
            QString inner;
            if (steps[i] == QLatin1String("kick")) {
                code = KICK_USER;
                inner = wire::TJsonWriter().Add("roomid", 1).Add("userid", "kh02|").Text();
                expected << QStringLiteral("%1 kh02|").arg(KICK_USER)
                         << QStringLiteral("%1 kh02").arg(EXIT_ROOM);
                // From here on, room and private messages are no longer expected, while instant
                // messages still are, as they do not depend on the room. In the row with the kick,
                // steps 3 and 4 must not arrive and "im 5" must.
                inside = false;
            } else if (steps[i] == QLatin1String("im")) {
                code = IM_MESSAGE;
                inner = wire::TJsonWriter().Add("touser", "kh02").Add("content", text).Text();
                expected << QStringLiteral("%1 ").arg(IM_MESSAGE) + text;
            } else {
                const bool alone = steps[i] == QLatin1String("alone");
                inner = Message(1, text, alone ? QStringLiteral("kh02") : QString());
                if (inside)
                    expected << QStringLiteral("%1 ").arg(SEND_MES) + text;
            }
            // The zero byte ends each packet. It is what lets the server take the packets apart
            // again, since they arrive together in one write.
            burst += gbk::Encode(BuildProtocolData(code, inner)) + QByteArray(1, '\0');
        }
        host.SendBytes(burst);
        QVERIFY(host.Sync());
        // Waits for at least as many packets as expected. The Sync that follows collects any
        // surplus, so the exact comparison also fails on a packet too many, such as a room message
        // after the kick.
        QTRY_VERIFY(member.All().size() >= expected.size());
        QVERIFY(member.Sync());
        QStringList got;
        for (const TPacket& p : member.All()) {
            if (p.Code == KICK_USER || p.Code == EXIT_ROOM)
                got << QStringLiteral("%1 ").arg(p.Code) +
                           wire::Str(p.Inner, QLatin1String("userid"));
            else if (p.Code == SEND_MES || p.Code == IM_MESSAGE)
                got << QStringLiteral("%1 ").arg(p.Code) +
                           wire::Str(p.Inner, QLatin1String("content"));
        }
        QCOMPARE(got, expected);
    }

    void theUserListFollowsEntriesAndDepartures_data() {
        QTest::addColumn<QStringList>("steps"); // +id enters, -id leaves, ~id disconnects
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("enters only")
            << QStringList{"+kh01", "+zj02", "+gw01"} << QStringList{"kh01", "zj02", "gw01"};
        QTest::newRow("the first leaves")
            << QStringList{"+kh01", "+zj02", "+gw01", "-kh01"} << QStringList{"zj02", "gw01"};
        QTest::newRow("the middle one disconnects")
            << QStringList{"+gw01", "+kh01", "+zj02", "~kh01"} << QStringList{"gw01", "zj02"};
        // A user who returns is listed by the latest entry, not in the old place: kh01 was second
        // and ends up last.
        QTest::newRow("the last leaves and comes back")
            << QStringList{"+zj02", "+kh01", "-kh01", "+gw01", "+kh01"}
            << QStringList{"zj02", "gw01", "kh01"};
        QTest::newRow("everyone leaves")
            << QStringList{"+kh01", "+gw01", "-gw01", "~kh01"} << QStringList{};
    }

    void theUserListFollowsEntriesAndDepartures() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, listed);
        TTestServer server;
        // One client per user id. A null pointer means that the user is not connected: either the
        // id is new or its client was reset. Destroying the client is what closes the connection,
        // without any EXIT_ROOM being sent.
        std::map<QString, std::unique_ptr<TRawClient>> users;
        for (const QString& step : steps) {
            const QString id = step.mid(1);
            auto& user = users[id];
            if (!user) {
                user = std::make_unique<TRawClient>(server.Port());
                QVERIFY(user->Join(id));
            }
            if (step.startsWith(QLatin1Char('+')))
                QVERIFY(user->Enter(1));
            else if (step.startsWith(QLatin1Char('-')))
                user->Send(EXIT_ROOM, wire::TJsonWriter().Add("roomid", 1).Text());
            else
                user.reset();
            if (user)
                QVERIFY(user->Sync());
        }
        TRawClient probe(server.Port());
        QVERIFY(probe.Join(QStringLiteral("kf01")));
        // A disconnected client has nothing left to sync with, so the test waits until the
        // server's sessions match the clients still alive plus the probe. In the row where the
        // middle one disconnects that is 2 + 1 = 3. Entering sooner, the probe could still find
        // the departed user listed. Users who merely left the room remain online and are counted.
        QTRY_COMPARE(int(server.Server().OnlineSessions().size()),
                     int(std::count_if(users.begin(), users.end(),
                                       [](const auto& u) { return u.second != nullptr; })) +
                         1);
        QVERIFY(probe.Enter(1));
        const auto answer = probe.Wait(ROOM_USER_LIST);
        QVERIFY(answer);
        QStringList got;
        for (const QJsonValue& v :
             wire::Array(wire::ParseObject(wire::Str(*answer, QLatin1String("data"))),
                         QLatin1String("userlist")))
            got << wire::Str(v.toObject(), QLatin1String("userid"));
        // The probe enters last and so closes the list. When everyone else has gone, it is the
        // only entry.
        QCOMPARE(got, listed + QStringList{"kf01"});
    }

    void leavingByDisconnectTellsTheRoom() {
        TTestServer server;
        TRawClient expert(server.Port());
        QVERIFY(expert.Join(QStringLiteral("zj01")));
        QVERIFY(expert.Enter(1));
        {
            // The client lives only inside this block. Its destruction drops the connection while
            // it is still a member, so the EXIT_ROOM the expert waits for has to come from the
            // server itself.
            TRawClient customer(server.Port());
            QVERIFY(customer.Join(QStringLiteral("kh01")));
            QVERIFY(customer.Enter(1));
        }
        const auto left = expert.Wait(EXIT_ROOM);
        QVERIFY(left);
        QCOMPARE(wire::Str(*left, QLatin1String("userid")), QStringLiteral("kh01"));
    }
};

QTEST_GUILESS_MAIN(TestRooms)
#include "tst_server_rooms.moc"
