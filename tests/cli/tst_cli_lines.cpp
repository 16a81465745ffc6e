// vornex-cli end to end: the built program against a scripted server, driven through its stdin
// and read from its stdout.

#include "ScriptServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace pc = protocol;

namespace {

// Runs the built program as a child process while a scripted server lives in the test's own event
// loop. A test creates TScriptServer first, because its port goes on the child's command line,
// then TCli, and usually passes both through LogIn. From there it writes request lines to stdin,
// takes the resulting packets from the server, sends answers back and checks the events TCli
// parses from stdout. Waiting has to keep the event loop running, or the server could not answer
// the child. VX_BIN_DIR must name the program's directory.
const QString Secret = QStringLiteral("s3cret-pw");
const QString FtpSecret = QStringLiteral("FTP-SECRET-9");
// Quotes, backslash, slash, line feed and non-ASCII text in one value: JSON escaping or the GBK
// encoding of the wire changes their form on the way, and they must come back unchanged.
const QString Tricky = QStringLiteral("say \"hi\" \\ a/b </p>\n第二行 中文");

class TCli {
public:
    // The password travels in the child's environment, and the command line carries just the
    // variable's name. Starting does not wait: a program that cannot be started shows up later,
    // when the server waits for a client in vain.
    explicit TCli(quint16 Port, const QStringList& More = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VX_TEST_PW"), Secret);
        FProcess.setProcessEnvironment(env);
        FProcess.start(qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-cli"),
                       QStringList{QStringLiteral("--user"), QStringLiteral("u1"),
                                   QStringLiteral("--password-env"), QStringLiteral("VX_TEST_PW"),
                                   QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--port"), QString::number(Port)} +
                           More);
    }
    // A failed check leaves the test early with the child still running. It is killed and waited
    // for here, so that no process outlives its test.
    ~TCli() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    // The compact form has no line breaks, and a line feed inside a string is written as an
    // escape, so one object is exactly one input line.
    void Write(const QJsonObject& Line) {
        FProcess.write(QJsonDocument(Line).toJson(QJsonDocument::Compact) + '\n');
    }
    void WriteRaw(const QByteArray& Line) { FProcess.write(Line + '\n'); }

    // The next printed event of that name; earlier ones of other names are kept in All.
    QJsonObject Event(const QString& Name) {
        // Stays empty when nothing comes within 10 seconds. A check must therefore not expect a
        // value that a missing field also gives, which is why LogIn reads errorid 0 with
        // toInt(-1).
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                Collect();
                // The search starts behind the last event taken, and a hit moves FSeen past
                // everything before it. With OnLogin, error and MeInfo printed, asking for MeInfo
                // first sets FSeen to 3, and a later call for error no longer finds that one.
                // Events must be asked for in the order they are printed.
                for (qsizetype i = FSeen; i < All.size(); ++i) {
                    if (All[i].value("event").toString() == Name) {
                        found = All[i];
                        FSeen = i + 1;
                        return true;
                    }
                }
                return false;
            },
            10000);
        return found;
    }

    // Ends stdin and waits for the program, serving the event loop (the scripted server lives
    // on it).
    bool Finish(int& ExitCode) {
        FProcess.closeWriteChannel();
        return Ended(ExitCode);
    }
    // Leaves stdin open, for a program that has to end by itself. False means a timeout, which
    // leaves ExitCode untouched, or a crash.
    bool Ended(int& ExitCode, int Ms = 15000) {
        if (!QTest::qWaitFor([&] { return FProcess.state() == QProcess::NotRunning; }, Ms))
            return false;
        Collect();
        ExitCode = FProcess.exitCode();
        return FProcess.exitStatus() == QProcess::NormalExit;
    }
    bool Running() const { return FProcess.state() != QProcess::NotRunning; }

    QByteArray Stdout;
    QByteArray Stderr;
    QList<QJsonObject> All;

private:
    void Collect() {
        Stdout += FProcess.readAllStandardOutput();
        Stderr += FProcess.readAllStandardError();
        qsizetype end;
        // A line is parsed once its line feed has arrived. With {"a":1} and a line feed followed
        // by half a line, indexOf gives 7, FParsed becomes 8 and the half waits for the next call.
        while ((end = Stdout.indexOf('\n', FParsed)) >= 0) {
            All << QJsonDocument::fromJson(Stdout.mid(FParsed, end - FParsed)).object();
            FParsed = end + 1;
        }
    }

    QProcess FProcess;
    qsizetype FParsed = 0;
    qsizetype FSeen = 0;
};

} // namespace

class TstCliLines : public QObject {
    Q_OBJECT

    void LogIn(TScriptServer& Server, TCli& Cli) {
        // Set before the login answer goes out, because that answer starts the client's heartbeat.
        Server.AnswerHeartbeats = true;
        QVERIFY(Server.WaitForClient(10000));
        TScriptServer::TPacket login;
        QVERIFY(Server.Next(login));
        QCOMPARE(login.Code, pc::LOGIN);
        // Compared as text, so member order and spacing count too. The password in it shows that
        // the child read the environment variable.
        QCOMPARE(login.Inner, "{\"userid\":\"u1\",\"userpwd\":\"" + Secret + "\"}");
        Server.Send(pc::LOGIN, wire::TJsonWriter()
                                   .Add("errorid", 0)
                                   .Add("nickname", "Zhang")
                                   .Add("usertype", 1)
                                   .Add("ftppwd", FtpSecret)
                                   .Add("oauth_token", FtpSecret)
                                   .Text());
        QCOMPARE(Cli.Event("OnLogin").value("errorid").toInt(-1), 0);
        // The client asks for its contacts right after the login. The packet is taken here, so
        // that the next one a test reads comes from the test's own request.
        TScriptServer::TPacket friends;
        QVERIFY(Server.Next(friends));
        QCOMPARE(friends.Code, pc::IM_FRIEND_LIST);
        Server.Send(pc::IM_FRIEND_LIST,
                    QStringLiteral("{\"friendlist\":{\"userlist\":[{\"userid\":\"zj01\","
                                   "\"nickname\":\"Wang\",\"usertype\":2}]}}"));
    }

    static void NoSecretsPrinted(const TCli& Cli) {
        for (const QByteArray& out : {Cli.Stdout, Cli.Stderr}) {
            QVERIFY(!out.contains(Secret.toUtf8()));
            QVERIFY(!out.contains(FtpSecret.toUtf8()));
        }
    }

private slots:
    void roomMessageRoundTripsExactly() {
        TScriptServer server;
        TCli cli(server.Port());
        LogIn(server, cli);

        cli.Write({{"request", "SendMes"},
                   {"args", QJsonArray{QJsonObject{
                                {"RoomID", 3}, {"Deptid", "d1"}, {"Content", Tricky}}}}});
        TScriptServer::TPacket sent;
        QVERIFY(server.Next(sent));
        QCOMPARE(sent.Code, pc::SEND_MES);
        // On the wire quotes, backslash and slash are escaped, but the line feed stands bare
        // inside the string. ParseObject has to accept that for the following checks to hold.
        QVERIFY(sent.Inner.contains(
            QStringLiteral("\"content\":\"say \\\"hi\\\" \\\\ a\\/b <\\/p>\n第二行 中文\"")));
        const QJsonObject inner = wire::ParseObject(sent.Inner);
        QCOMPARE(inner.value("content").toString(), Tricky);
        QCOMPARE(inner.value("fromnickname").toString(), QStringLiteral("Zhang"));

        // The server relays it back to the room.
        server.Send(pc::SEND_MES, wire::TJsonWriter()
                                      .Add("roomid", 3)
                                      .Add("fromuser", "u1")
                                      .Add("content", inner.value("content").toString())
                                      .Add("Ishistory", false)
                                      .Text());
        const QJsonObject received = cli.Event("OnRecMes").value("MessageItem").toObject();
        QCOMPARE(received.value("Content").toString(), Tricky);
        QCOMPARE(received.value("RoomID").toInt(), 3);
        QCOMPARE(received.value("FromUser").toString(), QStringLiteral("u1"));
        // The default is true, so a missing IsHistory fails instead of passing for false.
        QCOMPARE(received.value("IsHistory").toBool(true), false);

        cli.Write({{"request", "MeInfo"}});
        const QJsonObject me = cli.Event("MeInfo");
        QCOMPARE(me.value("NickName").toString(), QStringLiteral("Zhang"));
        QVERIFY(!me.contains("UserPwd"));

        int code = -1;
        QVERIFY(cli.Finish(code));
        QCOMPARE(code, 0);
        QVERIFY(server.WaitForClientGone());
        NoSecretsPrinted(cli);
    }

    void badLinesAreReportedAndTheProgramGoesOn() {
        TScriptServer server;
        TCli cli(server.Port());
        LogIn(server, cli);
        cli.WriteRaw("this is not json");
        cli.WriteRaw("{\"request\":\"Nope\"}");
        cli.WriteRaw("{\"request\":\"EnterRoom\",\"args\":[1]}");
        // The one valid line. Its packet being the next at the server shows that the program went
        // on and that the three lines before it sent nothing.
        cli.WriteRaw("{\"request\":\"FileUpEnd\",\"args\":[7]}");
        QVERIFY(!cli.Event("error").isEmpty());
        QVERIFY(!cli.Event("error").isEmpty());
        QVERIFY(!cli.Event("error").isEmpty());
        TScriptServer::TPacket packet;
        QVERIFY(server.Next(packet));
        QCOMPARE(packet.Code, pc::FILE_UP_END);

        // Server-side events: a failed subscription and a new contact.
        server.Send(pc::GET_CMD_CMS, QStringLiteral("{\"ok\":false}"));
        QCOMPARE(cli.Event("message").value("text").toString(),
                 QStringLiteral("订阅短信失败咯，请联系管理员！"));
        server.Send(pc::ADD_USER_TO_IM_LIST,
                    QStringLiteral("{\"userid\":\"e1\",\"nickname\":\"Li\",\"isonline\":true}"));
        QCOMPARE(cli.Event("OnAddUserToImUserList").value("UserInfo").toObject().value("NickName"),
                 QJsonValue(QStringLiteral("Li")));
        // The microblog's answers; the authorisation's page and temporary token stay unprinted.
        server.Send(pc::MICROBLOG_POST,
                    QStringLiteral("{\"requestid\":4,\"account\":\"official\",\"ok\":true}"));
        QCOMPARE(cli.Event("OnWeiboPost").value("RequestID").toInt(), 4);
        server.Send(pc::MICROBLOG_AUTH,
                    "{\"step\":\"start\",\"ok\":true,\"authorize\":\"https:\\/\\/mb.test\\/a?"
                    "oauth_token=" +
                        FtpSecret + "\",\"token\":\"" + FtpSecret + "\"}");
        QCOMPARE(cli.Event("OnWeiboAuth").value("Step").toString(), QStringLiteral("start"));
        cli.Write({{"request", "Friends"}});
        const QJsonArray friends = cli.Event("Friends").value("list").toArray();
        QCOMPARE(friends.size(), 2); // the contact list, then the one added
        QCOMPARE(friends[0].toObject().value("NickName").toString(), QStringLiteral("Wang"));

        int code = -1;
        QVERIFY(cli.Finish(code));
        QCOMPARE(code, 0);
        NoSecretsPrinted(cli);
    }

    void endOfInputDrainsTheQueueFirst() {
        TScriptServer server;
        TCli cli(server.Port());
        LogIn(server, cli);
        for (int id = 1; id <= 3; ++id)
            cli.Write({{"request", "FileUpEnd"}, {"args", QJsonArray{id}}});
        cli.Write({{"request", "GetShareFileList"}, {"args", QJsonArray{"u1"}}});
        int code = -1;
        // Stdin closes right behind the four lines, possibly before their requests have gone out.
        // Exit code 0 and the list below require all four to reach the server, in the order
        // written.
        QVERIFY(cli.Finish(code));
        QCOMPARE(code, 0);
        QList<int> codes;
        TScriptServer::TPacket packet;
        while (server.Next(packet, 1000))
            codes << packet.Code;
        QCOMPARE(codes, (QList<int>{pc::FILE_UP_END, pc::FILE_UP_END, pc::FILE_UP_END,
                                    pc::SHARE_FILE_LIST}));
    }

    // Lines read before the login is answered wait for it: state is printed as it is after
    // login, requests go out behind the login.
    void linesWaitForTheLoginAnswer() {
        TScriptServer server;
        TCli cli(server.Port());
        cli.Write({{"request", "MeInfo"}});
        cli.Write({{"request", "Friends"}});
        cli.Write({{"request", "FileUpEnd"}, {"args", QJsonArray{5}}});
        // LogIn checks the order as well: it expects the contact-list request right after the
        // login, so a FileUpEnd sent too early fails there.
        LogIn(server, cli);
        QCOMPARE(cli.Event("MeInfo").value("NickName").toString(), QStringLiteral("Zhang"));
        // One contact means the line was held until the contact list had arrived too, not just the
        // login answer; before that the list would be empty.
        QCOMPARE(cli.Event("Friends").value("list").toArray().size(), 1);
        TScriptServer::TPacket packet;
        QVERIFY(server.Next(packet));
        QCOMPARE(packet.Code, pc::FILE_UP_END);
        int code = -1;
        QVERIFY(cli.Finish(code));
        QCOMPARE(code, 0);
    }

    void failedLoginEndsWithStatusOne() {
        TScriptServer server;
        TCli cli(server.Port());
        // Waits for the login like any early line, and has to be dropped when the login fails.
        cli.Write({{"request", "FileUpEnd"}, {"args", QJsonArray{5}}});
        QVERIFY(server.WaitForClient(10000));
        TScriptServer::TPacket login;
        QVERIFY(server.Next(login));
        server.Send(pc::LOGIN, QStringLiteral("{\"errorid\":5}"));
        int code = -1;
        QVERIFY(cli.Ended(code)); // stdin still open
        QCOMPARE(code, 1);
        QCOMPARE(cli.Event("OnLogin").value("errorid").toInt(), 5);
        TScriptServer::TPacket packet;
        while (server.Next(packet, 200))
            QVERIFY(packet.Code != pc::FILE_UP_END);
    }

    void lostLinkEndsTheProgramUnlessItStays_data() {
        QTest::addColumn<bool>("stay");
        QTest::newRow("ends") << false;
        QTest::newRow("stays") << true;
    }
    void lostLinkEndsTheProgramUnlessItStays() {
        QFETCH(bool, stay);
        TScriptServer server;
        TCli cli(server.Port(), stay ? QStringList{QStringLiteral("--stay")} : QStringList());
        LogIn(server, cli);
        server.CloseClient();
        QVERIFY(!cli.Event("OnDisConnect").isEmpty());
        int code = -1;
        if (!stay) {
            QVERIFY(cli.Ended(code));
            QCOMPARE(code, 1);
            return;
        }
        // With --stay, state requests are still answered after the link is lost, here with the
        // user id from the command line.
        cli.Write({{"request", "MeInfo"}});
        QCOMPARE(cli.Event("MeInfo").value("UserId").toString(), QStringLiteral("u1"));
        QVERIFY(cli.Running());
        QVERIFY(cli.Finish(code));
        QCOMPARE(code, 1); // not logged in at the end
    }

    // What the server needs to act on a request is asked for instead of sending it in vain.
    void incompleteRequestsAreRefused_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("room message without room")
            << QByteArray(R"({"request":"SendMes","args":[{"Content":"hi"}]})")
            << "SendMes needs RoomID in its MessageItem";
        // A single space counts as no content.
        QTest::newRow("room message without content")
            << QByteArray(R"({"request":"SendMes","args":[{"RoomID":1,"Content":" "}]})")
            << "SendMes needs Content in its MessageItem";
        QTest::newRow("private message without peer")
            << QByteArray(R"({"request":"SendIMMessage","args":[{"Content":"hi"}]})")
            << "SendIMMessage needs ToUser in its MessageItem";
        // Arguments are counted from 1, so the 0 at index 1 of the array is argument 2.
        QTest::newRow("room 0") << QByteArray(
                                       R"({"request":"EnterRoom","args":["01",0,"zj01",""]})")
                                << "EnterRoom argument 2 (RoomID) must not be empty or 0";
        QTest::newRow("file without stored name")
            << QByteArray(R"({"request":"AddFileShare","args":[{"FileName":"a.txt"}]})")
            << "AddFileShare needs SaveName in its FileItem";
    }
    void incompleteRequestsAreRefused() {
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        TScriptServer server;
        TCli cli(server.Port());
        LogIn(server, cli);
        cli.WriteRaw(line);
        cli.Write({{"request", "FileUpEnd"}, {"args", QJsonArray{9}}});
        QCOMPARE(cli.Event("error").value("message").toString(), message);
        TScriptServer::TPacket packet;
        QVERIFY(server.Next(packet));
        QCOMPARE(packet.Code, pc::FILE_UP_END); // the refused line sent nothing
    }

    void helpNamesEveryRequestAndRecordField() {
        QProcess help;
        help.start(qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-cli"),
                   {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(10000));
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        // Samples of the help text rather than all of it. The asterisk stands at arguments such as
        // RoomID, which EnterRoom refuses when it is 0.
        for (const char* expected :
             {"EnterRoom(DeptID:string, RoomID:integer*, RoomCreateUser:string, RoomPwd:string)",
              "SendMes(MessageItem:object)  needs RoomID, Content",
              "WeiboPost(RequestID:integer, Account:string*, Text:string*, Picture:string)",
              "WeiboAuthorize(Callback:string*)", "MessageItem: RoomID:integer, Deptid:string",
              "FileItem: ID:integer", "--stay", "Exit code: 0"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
    }
};

QTEST_GUILESS_MAIN(TstCliLines)
#include "tst_cli_lines.moc"
