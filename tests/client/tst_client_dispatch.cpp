// Inbound packets against a scripted server: which handler each code needs, the login answer's
// rules, the heartbeat's 60-minute limit, ownership and re-entrancy, and malformed inner objects.

#include "ScriptServer.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uTrace.h"
#include "link/uWireJson.h"
#include "shell/uPathInfo.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>

namespace pc = protocol;

// Lets a scripted server in the same process and event loop send packets to a TKestAppClient, then
// checks the client's fields and the handlers it called. Start builds a connected pair with the
// login request already taken off the server, and has to run before a test touches either. The
// test then sets handlers, sends packets and calls Sync, which sends a marker packet behind them
// and waits for its handler. Because packets are dispatched in order, the checks after Sync see
// the effects of everything sent before. cleanup drops the pair, so no state passes between tests.
class TstClientDispatch : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;
    std::unique_ptr<TScriptServer> FServer;
    std::unique_ptr<TKestAppClient> FClient;
    // Marker packets dispatched since Start, counted by the OnFileUpEnd handler that Start
    // installs.
    int FMarkers = 0;

    // Logs in and takes the login request off the server.
    void Start() {
        FServer = std::make_unique<TScriptServer>();
        FClient = std::make_unique<TKestAppClient>();
        FClient->SetHostOverride(QStringLiteral("127.0.0.1"));
        FClient->SetPortOverride(FServer->Port());
        FClient->MeInfo.UserId = QStringLiteral("u1");
        FClient->MeInfo.UserPwd = QStringLiteral("pw");
        FClient->Login();
        QVERIFY(FServer->WaitForClient());
        TScriptServer::TPacket login;
        QVERIFY(FServer->Next(login));
        QCOMPARE(login.Code, pc::LOGIN);
        FMarkers = 0;
        // Sync depends on this handler. A test that replaces OnFileUpEnd would make Sync run into
        // its timeout.
        FClient->OnFileUpEnd = [this](QObject*, int) { ++FMarkers; };
    }

    // Everything the server sent before has been dispatched once this returns.
    void Sync() {
        // Waits for one more than the count so far: the first Sync after Start waits for 1, the
        // second for 2. An earlier marker can therefore not end a later wait. The link has to be
        // up, or the marker never arrives.
        const int expected = FMarkers + 1;
        FServer->Send(pc::FILE_UP_END, QStringLiteral("{\"fileid\":1}"));
        QVERIFY(QTest::qWaitFor([&] { return FMarkers == expected; }, 5000));
    }

    // Carries the full data whatever ErrorId is, so a test can tell whether the fields are taken
    // over despite an error.
    static QString LoginAnswer(int ErrorId) {
        return wire::TJsonWriter()
            .Add("errorid", ErrorId)
            .Add("nickname", "Zhang")
            .Add("usertype", 2)
            .Add("ftppwd", "FTP-SECRET-1")
            .Add("oauth_token_secret", "TOKEN-SECRET-2")
            .Add("weiboservice", true)
            .Add("weibotoken", true)
            .Add("ftpport", 2121)
            .Add("fnotice", "hello")
            .Add("userlist", "{\"userlist\":[]}")
            .Text();
    }

private slots:
    void initTestCase() { SetPathInfoBinPath(FBin.path()); }
    void cleanup() {
        // The client goes first, while its server still exists. Left to the next Start, the server
        // would be replaced under a client that is still connected.
        FClient.reset();
        FServer.reset();
    }

    void loginAnswerWithErrorStillStartsHeartbeatAndAsksForContacts() {
        Start();
        int errorid = -1;
        // Takes the length of the send queue while the handler runs. 0 means the follow-up request
        // is not queued yet, and -1 that the handler was never called.
        int pendingInHandler = -1;
        FClient->OnLogin = [&](QObject* sender, int e) {
            QCOMPARE(sender, FClient.get());
            errorid = e;
            pendingInHandler = FClient->PendingSendCount();
        };
        QVERIFY(!FClient->HeartbeatTimer().isActive());
        FServer->Send(pc::LOGIN, LoginAnswer(5));
        TScriptServer::TPacket packet;
        QVERIFY(FServer->Next(packet));
        QCOMPARE(errorid, 5);
        QCOMPARE(pendingInHandler, 0); // the contact-list request follows the handler
        QCOMPARE(packet.Code, pc::IM_FRIEND_LIST);
        QCOMPARE(packet.Inner, QStringLiteral("{\"userid\":\"u1\"}"));
        QVERIFY(FClient->HeartbeatTimer().isActive());
        QCOMPARE(FClient->HeartbeatTimer().interval(), 6000);
        QCOMPARE(FClient->MeInfo.NickName, QStringLiteral("Zhang"));
        QCOMPARE(FClient->MeInfo.UserType, 2);
        QCOMPARE(FClient->MeInfo.UserList, QStringLiteral("{\"userlist\":[]}"));
        QCOMPARE(FClient->FtpPwd, QStringLiteral("FTP-SECRET-1"));
        QCOMPARE(FClient->FtpPort, 2121);
        QCOMPARE(FClient->notice, QStringLiteral("hello"));
        QVERIFY(FClient->WeiboService && FClient->MeInfo.HasWeiboToken);
    }

    void loginAnswerWithoutHandlerOnlyStartsHeartbeat() {
        Start();
        FServer->Send(pc::LOGIN, LoginAnswer(0));
        Sync();
        QVERIFY(FClient->HeartbeatTimer().isActive());
        // The fields stay empty although the answer carried them: without OnLogin its data is not
        // taken over, and the heartbeat is all it starts.
        QVERIFY(FClient->MeInfo.NickName.isEmpty());
        QVERIFY(FClient->FtpPwd.isEmpty());
        // No contact-list request was queued before this one.
        FClient->FileUpEnd(9);
        TScriptServer::TPacket packet;
        QVERIFY(FServer->Next(packet));
        QCOMPARE(packet.Code, pc::FILE_UP_END);
    }

    // Packets are traced only when asked for, and a login answer never in full.
    void loginAnswerIsNeverTraced() {
        Start();
        // Static, because a Qt message handler is a plain function pointer and its lambda can
        // capture nothing. It outlives the test and is therefore cleared first.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { messages << m; });
        // Without a handler the client would not take over the answer's data, and the test would
        // miss the path that reads the passwords.
        FClient->OnLogin = [](QObject*, int) {};
        FServer->Send(pc::HEARTBEAT, QStringLiteral("{}"));
        Sync();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        EnableDebugTraces();
        FServer->Send(pc::LOGIN, LoginAnswer(0));
        Sync();
        // Filter rules and message handler are put back before the checks below, because a failing
        // check returns from the test at once.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        const QString all = messages.join(QLatin1Char('\n'));
        // Shows that tracing was on. Without it the two checks that follow would also pass on an
        // empty log.
        QVERIFY(all.contains(QStringLiteral("收到数据：10018")));
        QVERIFY(!all.contains(QStringLiteral("FTP-SECRET-1")));
        QVERIFY(!all.contains(QStringLiteral("TOKEN-SECRET-2")));
    }

    void roomList_data() {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QList<int>>("rooms");
        QTest::newRow("three rooms in order")
            << "{\"roomlist\":[{\"roomid\":7,\"roomname\":\"a\"},{\"roomid\":3},{\"roomid\":5}]}"
            << QList<int>{7, 3, 5};
        QTest::newRow("empty list") << "{\"roomlist\":[]}" << QList<int>{};
        // The list has to be a real array. The text of an array, or a single object in its place,
        // gives no rooms.
        QTest::newRow("list as a string") << "{\"roomlist\":\"[]\"}" << QList<int>{};
        QTest::newRow("list as an object") << "{\"roomlist\":{\"roomid\":1}}" << QList<int>{};
        QTest::newRow("list missing") << "{}" << QList<int>{};
        // The number, the text and the null are skipped, and room 4 between them still arrives.
        QTest::newRow("elements that are no objects")
            << "{\"roomlist\":[1,{\"roomid\":4},\"x\",null]}" << QList<int>{4};
    }

    void roomList() {
        QFETCH(QString, inner);
        QFETCH(QList<int>, rooms);
        Start();
        QList<int> got;
        std::vector<std::unique_ptr<TRoomItem>> kept;
        FClient->OnAddRoomItem = [&](QObject*, std::unique_ptr<TRoomItem> room) {
            // Read before the move below, which leaves room null. The handler owns the item and
            // may keep it beyond the call.
            got << room->RoomID;
            kept.push_back(std::move(room));
        };
        FServer->Send(pc::ROOM_LIST, inner);
        Sync();
        QCOMPARE(got, rooms);
        if (!rooms.isEmpty() && rooms.first() == 7)
            QCOMPARE(kept.front()->RoomName, QStringLiteral("a"));
    }

    void noDisturbChangesOnlyAKnownContact() {
        Start();
        // The client takes ownership and hands back a plain pointer, through which the test
        // changes and checks the contact. The pointer is valid as long as the contact stays in the
        // client.
        TMeInfo* zhang = FClient->AddFriendInfo(std::make_unique<TMeInfo>());
        zhang->UserId = QStringLiteral("Zhang");
        FServer->Send(pc::NO_DISTURB,
                      QStringLiteral("{\"userid\":\"nobody\",\"allowdisturb\":true}"));
        Sync();
        QVERIFY(!zhang->NoDisturb);
        QCOMPARE(FClient->FriendCount(), 1);
        // ZHANG finds Zhang: user ids are compared without regard to case.
        FServer->Send(pc::NO_DISTURB,
                      QStringLiteral("{\"userid\":\"ZHANG\",\"allowdisturb\":true}"));
        Sync();
        QVERIFY(zhang->NoDisturb);
    }

    void decreaseCmsCountNeedsItsHandler() {
        Start();
        FClient->MeInfo.PhoneMesCount = 5;
        // With no handler set the packet has no effect, and it is not made up for later: after the
        // second one the count is 5 - 1 = 4, not 3.
        FServer->Send(pc::DECREASE_CMS_COUNT, QStringLiteral("{}"));
        Sync();
        QCOMPARE(FClient->MeInfo.PhoneMesCount, 5);
        int raised = 0;
        FClient->OnDecreaseCmsCount = [&](QObject*) { ++raised; };
        FServer->Send(pc::DECREASE_CMS_COUNT, QString());
        Sync();
        QCOMPARE(raised, 1);
        QCOMPARE(FClient->MeInfo.PhoneMesCount, 4);
    }

    // What did not reach its recipient names the kind, the recipient and the content.
    void undeliveredNamesWhatAndToWhom() {
        Start();
        QStringList raised;
        FClient->OnImUndelivered = [&](QObject*, int Code, const QString& To, const QString& C) {
            // To and C go into one arg call, so a percent sign with a digit in To is not taken for
            // the place of C.
            raised << QStringLiteral("%1|%2|%3").arg(Code).arg(To, C);
        };
        FServer->Send(pc::IM_UNDELIVERED, wire::TJsonWriter()
                                              .Add("code", pc::IM_MESSAGE)
                                              .Add("touser", "zj01")
                                              .Add("content", "#7")
                                              .Text());
        Sync();
        QCOMPARE(raised, QStringList{QStringLiteral("10019|zj01|#7")});
    }

    void heartbeatReportsDownAfterSixtyMinutes() {
        Start();
        QDateTime now(QDate(2024, 3, 5), QTime(9, 0, 0));
        // Replaced before the login answer, because handling that answer stores the current time
        // in HeartbeatDate.
        FClient->Clock = [&] { return now; };
        FServer->Send(pc::LOGIN, LoginAnswer(0));
        Sync();
        QCOMPARE(FClient->MeInfo.HeartbeatDate, now);
        QList<bool> reports;
        FClient->OnHeartbeat = [&](QObject*, bool up) { reports << up; };
        // Shortened after the login answer, which sets 6000 ms and would overwrite an earlier
        // value.
        FClient->HeartbeatTimer().setInterval(10);
        const QDateTime last = now;

        // The server does not answer heartbeats here, so HeartbeatDate stays at last. 60 * 60 + 59
        // = 3659 seconds are 60 whole minutes, which still counts as up; the limit is passed at 61
        // * 60 = 3660 seconds, as the second half shows.
        now = last.addSecs(60 * 60 + 59);
        QVERIFY(QTest::qWaitFor([&] { return reports.size() == 1; }, 5000));
        QCOMPARE(reports.last(), true);
        TScriptServer::TPacket beat;
        // The last argument is false because Next skips heartbeats by default.
        QVERIFY(FServer->Next(beat, 5000, false));
        QCOMPARE(beat.Code, pc::HEARTBEAT);
        QCOMPARE(beat.Inner,
                 QStringLiteral("{\"deptid\":\"\",\"userid\":\"u1\",\"datetime\":\"2024-03-05 "
                                "10:00:59\"}"));

        now = last.addSecs(61 * 60);
        // No events are processed between setting the clock and this line, so the next report is
        // certain to use the new time.
        const int before = int(reports.size());
        QVERIFY(QTest::qWaitFor([&] { return reports.size() > before; }, 5000));
        QCOMPARE(reports.last(), false);
        QVERIFY(FClient->HeartbeatTimer().isActive());
    }

    void roomMessageCarriesHistoryFlag() {
        Start();
        QList<TMessageItem> got;
        FClient->OnRecMes = [&](QObject*, const TMessageItem& m) { got << m; };
        FServer->Send(pc::SEND_MES, QStringLiteral("{\"roomid\":3,\"fromuser\":\"e1\",\"content\":"
                                                   "\"a\\\"b\",\"Ishistory\":true}"));
        FServer->Send(pc::SEND_MES, QStringLiteral("{\"roomid\":3,\"ishistory\":true}"));
        Sync();
        QCOMPARE(got.size(), 2);
        QVERIFY(got[0].IsHistory);
        QCOMPARE(got[0].Content, QStringLiteral("a\"b"));
        QCOMPARE(got[0].FromUser, QStringLiteral("e1"));
        QVERIFY(!got[1].IsHistory); // the key is case-sensitive
    }

    void failedSubscriptionShowsTheMessage() {
        Start();
        QStringList shown;
        FClient->ShowMessageHook = [&](const QString& text, const QString& title) {
            shown << title + QLatin1Char(':') + text;
        };
        TMeInfo* expert = FClient->AddFriendInfo(std::make_unique<TMeInfo>());
        expert->UserId = QStringLiteral("e1");
        expert->IsWaitGetCms = true;
        // The id E1 reaches contact e1. A success updates the flags and shows no text, so the one
        // message expected below belongs to the failure.
        FServer->Send(pc::GET_CMD_CMS,
                      QStringLiteral("{\"ok\":true,\"expertid\":\"E1\",\"isgetcms\":true}"));
        FServer->Send(pc::GET_CMD_CMS, QStringLiteral("{\"ok\":false}"));
        Sync();
        QVERIFY(expert->IsGetCms);
        QVERIFY(!expert->IsWaitGetCms);
        QCOMPARE(shown, QStringList{QStringLiteral("提示:订阅短信失败咯，请联系管理员！")});
    }

    void refusedConnectClosesTheLinkFirst() {
        Start();
        QStringList order;
        FClient->OnDisConnect = [&](QObject*) { order << QStringLiteral("OnDisConnect"); };
        FClient->OnConnect = [&](QObject*, bool ok) {
            order << QStringLiteral("OnConnect:%1").arg(ok);
        };
        FServer->Send(pc::CONNECT, QStringLiteral("{\"ok\":false}"));
        // Sync cannot be used here: the link is closed by the refusal, and a marker would never
        // come back.
        QVERIFY(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
        QCOMPARE(order,
                 (QStringList{QStringLiteral("OnDisConnect"), QStringLiteral("OnConnect:0")}));
        QVERIFY(!FClient->Connected());
    }

    void enterRoomHandsOverTheUser() {
        Start();
        std::unique_ptr<TMeInfo> user;
        QList<int> rooms;
        QList<bool> oks;
        FClient->OnEnterRoom = [&](QObject*, std::unique_ptr<TMeInfo> u, const TRoomItem& room,
                                   bool ok, const QString& info) {
            rooms << room.RoomID;
            oks << ok;
            // A refused entry comes with a null user. Without this check the second answer would
            // overwrite the user kept from the first.
            if (u)
                user = std::move(u);
            QCOMPARE(info, ok ? QStringLiteral("in") : QStringLiteral("wrong password"));
        };
        FServer->Send(pc::ENTER_ROOM, QStringLiteral("{\"ok\":true,\"roomid\":4,\"userid\":\"u2\","
                                                     "\"username\":\"Li\",\"info\":\"in\"}"));
        FServer->Send(pc::ENTER_ROOM, QStringLiteral("{\"ok\":false,\"roomid\":6,\"userid\":\"u3\","
                                                     "\"info\":\"wrong password\"}"));
        Sync();
        QCOMPARE(rooms, (QList<int>{4, 6}));
        QCOMPARE(oks, (QList<bool>{true, false}));
        QVERIFY(user);
        QCOMPARE(user->NickName, QStringLiteral("Li"));
    }

    // A handler that runs a nested event loop sees the next packet dispatched inside it; its own
    // record stays intact, and it may replace its own handler while running.
    void handlerWithNestedEventLoop() {
        Start();
        QStringList seen;
        bool nestedDone = false;
        FClient->OnRecMes = [&](QObject*, const TMessageItem& first) {
            seen << first.Content;
            // Replaces the very function object that is running. The client has to keep that
            // object alive until the call returns, because the outer handler goes on using its
            // captures after the nested loop.
            FClient->OnRecMes = [&](QObject*, const TMessageItem& second) {
                seen << second.Content;
                nestedDone = true;
            };
            // The next packet is sent only now, so that it arrives during the nested loop.
            FServer->Send(pc::SEND_MES, QStringLiteral("{\"content\":\"two\"}"));
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (nestedDone)
                    loop.quit();
            });
            poll.start(5);
            // Ends the nested loop after 5 seconds, so that a second message that never comes
            // fails the comparison instead of hanging the test.
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
            seen << first.Content;
        };
        FServer->Send(pc::SEND_MES, QStringLiteral("{\"content\":\"one\"}"));
        // The marker is sent before any event is processed, so on the wire it lies between the two
        // messages and may be dispatched inside the nested loop. Sync still returns after the
        // outer handler is done, because that handler runs within Sync's own wait.
        Sync();
        QCOMPARE(seen, (QStringList{QStringLiteral("one"), QStringLiteral("two"),
                                    QStringLiteral("one")}));
    }

    void malformedInnerObjects_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("expected"); // the event as the handlers below describe it
        // The parts are room, content, IsAlone and IsHistory. A value of the wrong type is not
        // converted but replaced by its default: the text 3 gives 0, the number 5 an empty text,
        // and 1 and the text true both give false.
        QTest::newRow("message with wrong types")
            << pc::SEND_MES
            << "{\"roomid\":\"3\",\"content\":5,\"isalone\":1,\"Ishistory\":\"true\"}"
            << "mes:0::0:0";
        // Valid JSON that is no object still raises the event, with every field at its default.
        // Text that cannot be parsed, as in the next row, raises none.
        QTest::newRow("message as an array") << pc::SEND_MES << "[1,2]"
                                             << "mes:0::0:0";
        QTest::newRow("message not JSON") << pc::SEND_MES << "{\"roomid\":"
                                          << "";
        QTest::newRow("message of fractional room") << pc::SEND_MES << "{\"roomid\":3.5}"
                                                    << "mes:0::0:0";
        QTest::newRow("notice empty object") << pc::SEND_NOTICE << "{}"
                                             << "notice:0:0:";
        QTest::newRow("notice with null members")
            << pc::SEND_NOTICE << "{\"roomid\":null,\"noticetype\":null,\"content\":null}"
            << "notice:0:0:";
        QTest::newRow("enter room with ok as text")
            << pc::ENTER_ROOM << "{\"ok\":\"true\",\"roomid\":2}"
            << "enter:2:0:nouser";
        QTest::newRow("room user list with embedded data")
            << pc::ROOM_USER_LIST << "{\"ok\":true,\"roomid\":2,\"data\":{\"a\":1}}"
            << "users:2:1:{\"a\":1}";
        QTest::newRow("room user list not ok keeps data out")
            << pc::ROOM_USER_LIST << "{\"ok\":false,\"roomid\":2,\"data\":\"x\"}"
            << "users:2:0:";
        // 9 falls back to play type 0 and the file name is kept. The line protocol of the
        // command-line client refuses such a value instead.
        QTest::newRow("music with play type out of range")
            << pc::PLAY_MUSIC << "{\"musicplaytype\":9,\"musicfilename\":\"a.mp3\"}"
            << "music:0:a.mp3";
        QTest::newRow("music with play type 3") << pc::PLAY_MUSIC << "{\"musicplaytype\":3}"
                                                << "music:3:";
        QTest::newRow("contact added with wrong types")
            << pc::ADD_USER_TO_IM_LIST << "{\"userid\":7,\"isonline\":\"yes\"}"
            << "contact::0";
        QTest::newRow("file link refused")
            << pc::SHARE_FILE_LINK << "{\"fileid\":3,\"ok\":false,\"errorinfo\":\"密码不正确\"}"
            << "link:0:3::密码不正确";
        QTest::newRow("file link")
            << pc::SHARE_FILE_LINK << "{\"fileid\":3,\"ok\":true,\"url\":\"http://w/a?token=t\"}"
            << "link:1:3:http://w/a?token=t:";
        // Codes without a meaning are passed over without an event, and the link stays up, since
        // Sync still gets its marker through.
        QTest::newRow("unknown code") << pc::LastCode + 1 << "{}"
                                      << "";
        QTest::newRow("unused code") << pc::UNUSED_10004 << "{}"
                                     << "";
    }

    void malformedInnerObjects() {
        QFETCH(int, code);
        QFETCH(QString, inner);
        QFETCH(QString, expected);
        Start();
        QStringList events;
        FClient->OnRecMes = [&](QObject*, const TMessageItem& m) {
            events << QStringLiteral("mes:%1:%2:%3:%4")
                          .arg(m.RoomID)
                          .arg(m.Content)
                          .arg(m.IsAlone)
                          .arg(m.IsHistory);
        };
        FClient->OnRecNotice = [&](QObject*, int room, int type, const QString& text) {
            events << QStringLiteral("notice:%1:%2:%3").arg(room).arg(type).arg(text);
        };
        FClient->OnEnterRoom = [&](QObject*, std::unique_ptr<TMeInfo> u, const TRoomItem& r,
                                   bool ok, const QString&) {
            events << QStringLiteral("enter:%1:%2:%3")
                          .arg(r.RoomID)
                          .arg(ok)
                          .arg(u ? QStringLiteral("user") : QStringLiteral("nouser"));
        };
        FClient->OnAddRoomUserItem = [&](QObject*, int room, bool ok, const QString& list) {
            events << QStringLiteral("users:%1:%2:%3").arg(room).arg(ok).arg(list);
        };
        FClient->OnMusicPlay = [&](QObject*, const TMusicItem& m) {
            events << QStringLiteral("music:%1:%2").arg(int(m.PlayType)).arg(m.FileName);
        };
        FClient->OnAddUserToImUserList = [&](QObject*, TMeInfo* u) {
            events << QStringLiteral("contact:%1:%2").arg(u->UserId).arg(u->IsOnline);
        };
        FClient->OnShareFileLink = [&](QObject*, bool ok, int id, const QString& url,
                                       const QString& error) {
            events << QStringLiteral("link:%1:%2:%3:%4").arg(ok).arg(id).arg(url, error);
        };
        FServer->Send(code, inner);
        // Needed most by the rows that expect nothing: without it an empty list could just mean
        // that the packet had not been handled yet.
        Sync();
        QCOMPARE(events.join(QLatin1Char('|')), expected);
    }
};

QTEST_GUILESS_MAIN(TstClientDispatch)
#include "tst_client_dispatch.moc"
