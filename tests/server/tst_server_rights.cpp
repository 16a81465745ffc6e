// Every right is checked by the server: a request from a user without it changes nothing, is
// relayed to nobody and gets the failure answer where the client knows one.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "uChatServer.h"

#include <QtTest>

using namespace protocol;

namespace {

// Builds the JSON text of a request. Integers and booleans keep their JSON type; anything else is
// written as a string, so {"roomid", 1} becomes a number and {"roomid", "1"} would not. A value of
// another numeric type would also end up as a string.
QString J(std::initializer_list<std::pair<const char*, QVariant>> members) {
    wire::TJsonWriter w;
    for (const auto& [key, value] : members) {
        if (value.typeId() == QMetaType::Int)
            w.Add(key, value.toInt());
        else if (value.typeId() == QMetaType::Bool)
            w.Add(key, value.toBool());
        else
            w.Add(key, value.toString());
    }
    return w.Text();
}

// The server's lasting state as one text, to be compared before and after a request: rooms, shared
// files, each operator's SmsNum, the number of queued phone messages and who is online. The ORDER
// BY clauses and the sorted list make equal states give equal text. Who sits in which room is not
// part of it, so refused() watches for that through messages.
QString State(TTestServer& server) {
    QStringList online = server.Server().OnlineSessions().keys();
    online.sort();
    return server.Dump(QStringLiteral("SELECT * FROM vx_room ORDER BY RoomID")) + "\n" +
           server.Dump(QStringLiteral("SELECT RoomID, RoomName FROM T_ChatRoom ORDER BY RoomID")) +
           "\n" + server.Dump(QStringLiteral("SELECT * FROM vx_file_share ORDER BY ID")) + "\n" +
           server.Dump(QStringLiteral("SELECT OperID, SmsNum FROM t_operator ORDER BY OperID")) +
           "\n" + server.Dump(QStringLiteral("SELECT COUNT(*) FROM vx_sms_outbox")) + "\n" +
           online.join(QLatin1Char(','));
}

} // namespace

// Two tables of the same rights: refused() sends what a user may not do, and
// holdersOfTheRightAreServed() sends much the same from users who may, so a server that refused
// everything would fail too. Each test, and each row, has a TTestServer of its own.
class TestServerRights : public QObject {
    Q_OBJECT

private slots:
    // As the row names show, kh01 and kh02 are customers, zj01 an expert, gw01 an adviser and kf01
    // customer service. Where `answered` is false, nothing is asserted about what the actor itself
    // gets back.
    void refused_data() {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("answered"); // the actor gets an answer with ok false

        // A complete and valid request, so that in the rows using it only the sender can be the
        // reason for refusal. The two kf01 rows below come from a user who may create rooms and go
        // wrong in one member each: department 02, or the customer kh01 as host.
        const QString room = J({{"roomname", "x"},
                                {"userid", "zj01"},
                                {"deptid", "01"},
                                {"roompwd", ""},
                                {"roommark", "m"},
                                {"roomnotice", "n"}});
        QTest::newRow("create room: customer") << "kh01" << CREATE_ROOM << room << true;
        QTest::newRow("create room: expert") << "zj01" << CREATE_ROOM << room << true;
        QTest::newRow("create room: service, other department")
            << "kf01" << CREATE_ROOM << J({{"roomname", "x"}, {"userid", "zj01"}, {"deptid", "02"}})
            << true;
        QTest::newRow("create room: host who is no expert")
            << "kf01" << CREATE_ROOM << J({{"roomname", "x"}, {"userid", "kh01"}, {"deptid", "01"}})
            << true;
        // Being the room's host gives no right to edit or delete it.
        QTest::newRow("edit room: its expert")
            << "zj01" << EDIT_ROOM << J({{"roomid", 1}, {"roomname", "mine"}, {"roompwd", "p"}})
            << true;
        QTest::newRow("delete room: its expert")
            << "zj01" << DELETE_ROOM << J({{"roomid", 1}}) << true;
        QTest::newRow("instruction: customer")
            << "kh01" << SEND_CMD << J({{"roomid", 1}, {"content", "buy"}}) << false;
        // The same user sends an instruction successfully in holdersOfTheRightAreServed() once the
        // host has made it an assistant, so the appointment is what counts, not the role.
        QTest::newRow("instruction: adviser, not assistant")
            << "gw01" << SEND_CMD << J({{"roomid", 1}, {"content", "buy"}}) << false;
        QTest::newRow("room notice: customer")
            << "kh01" << SEND_NOTICE << J({{"roomid", 1}, {"noticetype", 2}, {"content", "n"}})
            << false;
        // Shown as system announcements and notifications: from the administrator only.
        QTest::newRow("announcement into a room: its expert")
            << "zj01" << SEND_NOTICE << J({{"roomid", 1}, {"noticetype", 3}, {"content", "n"}})
            << false;
        QTest::newRow("notification into a room: customer service")
            << "kf01" << SEND_NOTICE << J({{"roomid", 1}, {"noticetype", 99}, {"content", "n"}})
            << false;
        // A type the server doesn't know must be refused even from the host, who may send type 2.
        QTest::newRow("room notice of no known type: its expert")
            << "zj01" << SEND_NOTICE << J({{"roomid", 1}, {"noticetype", 7}, {"content", "n"}})
            << false;
        // A roomid of -1 addresses everyone instead of one room.
        QTest::newRow("announcement: expert")
            << "zj01" << SEND_NOTICE << J({{"roomid", -1}, {"noticetype", 3}, {"content", "n"}})
            << false;
        // Even the administrator is refused here: the same type 3 with roomid -1 is accepted from
        // customer service, kf01, in the other test. The right depends on sender, type and target
        // together.
        QTest::newRow("announcement: administrator")
            << "admin" << SEND_NOTICE << J({{"roomid", -1}, {"noticetype", 3}, {"content", "n"}})
            << false;
        QTest::newRow("notification: adviser")
            << "gw01" << SEND_NOTICE << J({{"roomid", -1}, {"noticetype", 99}, {"content", "n"}})
            << false;
        QTest::newRow("kick: customer")
            << "kh01" << KICK_USER << J({{"roomid", 1}, {"userid", "kh02|"}}) << false;
        // The host may put out the customer kh02, as the other test shows, but not staff.
        QTest::newRow("kick: customer service by the host")
            << "zj01" << KICK_USER << J({{"roomid", 1}, {"userid", "kf01|"}}) << false;
        QTest::newRow("appoint: customer")
            << "kh01" << SET_ASSISTANT << J({{"roomid", 1}, {"userid", "gw01|"}}) << false;
        // Here the sender has the right and the person appointed is wrong: zj01 may appoint gw01
        // but not a customer.
        QTest::newRow("appoint: a customer")
            << "zj01" << SET_ASSISTANT << J({{"roomid", 1}, {"userid", "kh02|"}}) << false;
        QTest::newRow("blacklist: customer")
            << "kh01" << CHANGE_BACK_LIST << J({{"roomid", 1}, {"backlist", "|kh02|"}}) << false;
        QTest::newRow("assistants: customer")
            << "kh01" << CHANGE_ASSISTANT << J({{"roomid", 1}, {"assistant", "|gw01|"}}) << false;
        QTest::newRow("music: customer")
            << "kh01" << PLAY_MUSIC << J({{"roomid", 1}, {"musicfilename", "a.mp3"}}) << false;
        QTest::newRow("force offline: expert")
            << "zj01" << DISCONNECT_USER << J({{"userid", "kh02"}, {"reason", "x"}}) << false;
        // File 1 is the row refused() inserts for kh02, so kh01 is not its owner.
        QTest::newRow("edit another's file")
            << "kh01" << EDIT_FILE_SHARE
            << J({{"fileid", 1}, {"filename", "mine.txt"}, {"pwd", ""}, {"mark", ""}}) << true;
        QTest::newRow("delete another's file")
            << "kh01" << DEL_FILE_SHARE << J({{"fileid", 1}, {"savename", "x"}}) << true;
        QTest::newRow("private message to a stranger")
            << "kh01" << IM_MESSAGE << J({{"touser", "kh02"}, {"content", "hi"}}) << false;
        // The counterpart is kh02, a VIP customer, whose message to the same expert is delivered
        // in the other test.
        QTest::newRow("private message to an expert without VIP")
            << "kh01" << IM_MESSAGE << J({{"touser", "zj01"}, {"content", "hi"}}) << false;
        // Both customers are in room 1 when this is sent, so it is not absence that stops the
        // message.
        QTest::newRow("private room message to a customer")
            << "kh01" << SEND_MES
            << J({{"roomid", 1}, {"touser", "kh02"}, {"isalone", true}, {"content", "hi"}})
            << false;
        QTest::newRow("phone message without the module")
            << "kh01" << PHONE_MESSAGE << J({{"touserlist", "13911112222"}, {"content", "hi"}})
            << true;
        // The stored name comes from the client and leads out of the folder. If it were accepted,
        // a new row in vx_file_share would show up in State().
        QTest::newRow("register a file under a path")
            << "kh01" << ADD_FILE_SHARE
            << J({{"filename", "a.txt"}, {"filesize", 1}, {"savename", "../../etc/passwd"}})
            << true;
    }

    void refused() {
        QFETCH(QString, actor);
        QFETCH(int, code);
        QFETCH(QString, request);
        QFETCH(bool, answered);
        TTestServer server;
        // Dump serves here to run an INSERT. It gives the two rows about another's file something
        // that could really be changed or deleted.
        server.Dump(QStringLiteral("INSERT INTO vx_file_share (UserID, FileName, FileSize, "
                                   "SaveName, IsOk) VALUES ('kh02', 'k.txt', 1, "
                                   "'0123456789abcdef0123456789abcdef.txt', 1)"));
        // Observers: the host, customer service and a customer, all in room 1.
        TRawClient host(server.Port()), service(server.Port()), customer(server.Port());
        QVERIFY(host.Join(QStringLiteral("zj01")));
        QVERIFY(service.Join(QStringLiteral("kf01")));
        QVERIFY(customer.Join(QStringLiteral("kh02")));
        // An actor who is already an observer, as zj01 and kf01 are, uses that connection, so the
        // same user isn't logged in twice. Others get a client of their own, kept alive by `own`.
        std::unique_ptr<TRawClient> own;
        TRawClient* actorClient = nullptr;
        for (TRawClient* c : {&host, &service, &customer})
            if (c->UserId == actor)
                actorClient = c;
        if (!actorClient) {
            own = std::make_unique<TRawClient>(server.Port());
            QVERIFY(own->Join(actor));
            actorClient = own.get();
        }
        // An actor who is also an observer enters twice, and the second time has to succeed as
        // well. In the administrator's row a failed entry is let pass.
        for (TRawClient* c : {&host, &service, &customer, actorClient})
            QVERIFY(c->Enter(1) || actor == QLatin1String("admin"));
        // Taken after the logins and entries, and the clients' records are cleared after that, so
        // that only the effects of the request under test are left to see.
        const QString before = State(server);
        for (TRawClient* c : {&host, &service, &customer, actorClient})
            c->Clear();

        actorClient->Send(code, request);
        // The order of sending, Sync and then counting matters: a count of zero proves nothing
        // while the server may still be working on the request.
        QVERIFY(actorClient->Sync());
        if (answered) {
            const auto answer = actorClient->Wait(code, 0);
            QVERIFY(answer);
            QVERIFY(!wire::Bool(*answer, QLatin1String("ok")));
        }
        // The actor's own answer has the same code as the request, so the actor is left out of
        // that count. EXIT_ROOM and DISCONNECT_USER are checked for all three observers, to catch
        // a kick or a forced logout that took effect under a different code.
        for (TRawClient* c : {&host, &service, &customer}) {
            QVERIFY(c->Sync());
            if (c != actorClient)
                QCOMPARE(c->Count(code), 0);
            QCOMPARE(c->Count(EXIT_ROOM), 0);
            QCOMPARE(c->Count(DISCONNECT_USER), 0);
        }
        QCOMPARE(State(server), before);
    }

    // A private room message that nobody may receive is not dropped unseen.
    void aRefusedPrivateRoomMessageIsTold() {
        TTestServer server;
        TRawClient sender(server.Port()), other(server.Port());
        QVERIFY(sender.Join(QStringLiteral("kh01")));
        QVERIFY(other.Join(QStringLiteral("kh02")));
        QVERIFY(sender.Enter(1) && other.Enter(1));
        // One addressee is in the room but is a customer whom a customer may not address, the
        // other doesn't exist; the sender is told in both cases. Clearing at the top of each round
        // keeps the first notice from passing for the second.
        for (const char* to : {"kh02", "nobody"}) {
            sender.Clear();
            sender.Send(SEND_MES,
                        J({{"roomid", 1}, {"touser", to}, {"isalone", true}, {"content", "hi"}}));
            const auto told = sender.Wait(SEND_NOTICE);
            QVERIFY2(told, to);
            QVERIFY(wire::Str(*told, QLatin1String("content")).contains(QStringLiteral("未送出")));
            // The sender must not see its own message come back either, as that would look like a
            // delivery.
            QCOMPARE(sender.Count(SEND_MES), 0);
        }
        QVERIFY(other.Sync());
        QCOMPARE(other.Count(SEND_MES), 0);
    }

    // The steps build on one another, so their order matters: the adviser is appointed before
    // giving an instruction, kh02 does its writing before being kicked from the room, and the
    // forced logout comes last because it ends that client's connection.
    void holdersOfTheRightAreServed() {
        TTestServer server;
        TRawClient host(server.Port()), service(server.Port()), customer(server.Port()),
            adviser(server.Port());
        QVERIFY(host.Join(QStringLiteral("zj01")));
        QVERIFY(service.Join(QStringLiteral("kf01")));
        QVERIFY(customer.Join(QStringLiteral("kh02")));
        QVERIFY(adviser.Join(QStringLiteral("gw01")));
        // The adviser and customer service stay outside for now, so that what reaches the adviser
        // next was not sent to room members only.
        for (TRawClient* c : {&host, &customer})
            QVERIFY(c->Enter(1));

        // "workuser" is supplied by the client with a false name; the server must replace it with
        // the user who is logged in, kf01.
        service.Send(CREATE_ROOM, J({{"roomname", "新房间"},
                                     {"userid", "zj02"},
                                     {"deptid", "01"},
                                     {"roompwd", ""},
                                     {"roommark", "m"},
                                     {"roomnotice", "n"},
                                     {"workuser", "forged"}}));
        const auto created = adviser.Wait(CREATE_ROOM);
        QVERIFY(created && wire::Bool(*created, QLatin1String("ok")));
        QCOMPARE(wire::Str(*created, QLatin1String("workuser")), QStringLiteral("kf01"));

        host.Send(SEND_CMD, J({{"roomid", 1}, {"content", "buy"}}));
        QVERIFY(customer.Wait(SEND_CMD));

        service.Send(SEND_NOTICE, J({{"roomid", -1}, {"noticetype", 3}, {"content", "公告"}}));
        const auto notice = adviser.Wait(SEND_NOTICE);
        QVERIFY(notice);
        QCOMPARE(wire::Str(*notice, QLatin1String("content")), QStringLiteral("公告"));

        // The room's own notices from its staff; system ones into a room from the administrator.
        TRawClient admin(server.Port());
        QVERIFY(admin.Join(QStringLiteral("admin")));
        // The announcement to everyone may have reached this customer too. It has to be cleared
        // away, or the first Wait in the loop could take it for the room's notice.
        QVERIFY(customer.Sync());
        customer.Clear();
        // Each sender goes with a type it may use in a room. The administrator sends into room 1
        // without having entered it.
        for (const auto& [from, type] : {std::pair{&host, 2}, {&service, 4}, {&admin, 99}}) {
            from->Send(SEND_NOTICE, J({{"roomid", 1}, {"noticetype", type}, {"content", "n"}}));
            const auto roomNotice = customer.Wait(SEND_NOTICE);
            QVERIFY(roomNotice);
            QCOMPARE(wire::Int(*roomNotice, QLatin1String("noticetype")), type);
        }

        host.Send(SET_ASSISTANT, J({{"roomid", 1}, {"userid", "gw01|"}}));
        QVERIFY(adviser.Wait(SET_ASSISTANT)); // told even outside the room
        QVERIFY(adviser.Enter(1));
        // The same request from the same user as in the refused table, now served because of the
        // appointment just made.
        adviser.Send(SEND_CMD, J({{"roomid", 1}, {"content", "as assistant"}}));
        QVERIFY(customer.Wait(SEND_CMD));

        // A VIP customer writes to an expert; customers address experts and staff in a room.
        customer.Send(IM_MESSAGE, J({{"touser", "zj01"}, {"content", "vip"}}));
        QVERIFY(host.Wait(IM_MESSAGE));
        QVERIFY(service.Enter(1));
        // The request differs from the refused one between customers only in the addressee, and it
        // must arrive still marked as private.
        for (TRawClient* to : {&host, &service}) {
            customer.Send(SEND_MES, J({{"roomid", 1},
                                       {"touser", to->UserId},
                                       {"isalone", true},
                                       {"content", "asking"}}));
            const auto got = to->Wait(SEND_MES);
            QVERIFY(got && wire::Bool(*got, QLatin1String("isalone")));
        }

        host.Send(KICK_USER, J({{"roomid", 1}, {"userid", "kh02|"}}));
        const auto kicked = customer.Wait(KICK_USER);
        QVERIFY(kicked);
        QCOMPARE(wire::Str(*kicked, QLatin1String("userid")), QStringLiteral("kh02|"));
        // A kick lasts: the customer can't simply walk back into the room.
        QVERIFY(!customer.Enter(1));

        service.Send(DISCONNECT_USER, J({{"userid", "kh02"}, {"reason", "下线"}}));
        const auto forced = customer.Wait(DISCONNECT_USER);
        QVERIFY(forced);
        QCOMPARE(wire::Str(*forced, QLatin1String("reason")), QStringLiteral("下线"));
        // The reason has to arrive before the connection ends, so the message is awaited first and
        // the disconnect after it.
        QVERIFY(customer.WaitDisconnected());
    }
};

QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_server_rights.moc"
