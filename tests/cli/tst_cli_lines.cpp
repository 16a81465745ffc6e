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

const QString Secret = QStringLiteral("s3cret-pw");
const QString FtpSecret = QStringLiteral("FTP-SECRET-9");
const QString Tricky = QStringLiteral("say \"hi\" \\ a/b </p>\n第二行 中文");

class TCli {
public:
    explicit TCli(quint16 Port) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VX_TEST_PW"), Secret);
        FProcess.setProcessEnvironment(env);
        FProcess.start(qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-cli"),
                       {QStringLiteral("--user"), QStringLiteral("u1"),
                        QStringLiteral("--password-env"), QStringLiteral("VX_TEST_PW"),
                        QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--port"), QString::number(Port)});
    }
    ~TCli() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    void Write(const QJsonObject& Line) {
        FProcess.write(QJsonDocument(Line).toJson(QJsonDocument::Compact) + '\n');
    }
    void WriteRaw(const QByteArray& Line) { FProcess.write(Line + '\n'); }

    // The next printed event of that name; earlier ones of other names are kept in All.
    QJsonObject Event(const QString& Name) {
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                Collect();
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

    bool Finish(int& ExitCode) {
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(10000))
            return false;
        Collect();
        ExitCode = FProcess.exitCode();
        return FProcess.exitStatus() == QProcess::NormalExit;
    }

    QByteArray Stdout;
    QByteArray Stderr;
    QList<QJsonObject> All;

private:
    void Collect() {
        Stdout += FProcess.readAllStandardOutput();
        Stderr += FProcess.readAllStandardError();
        qsizetype end;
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
        QVERIFY(Server.WaitForClient(10000));
        TScriptServer::TPacket login;
        QVERIFY(Server.Next(login));
        QCOMPARE(login.Code, pc::LOGIN);
        QCOMPARE(login.Inner, "{\"userid\":\"u1\",\"userpwd\":\"" + Secret + "\"}");
        Server.Send(pc::LOGIN, wire::TJsonWriter()
                                   .Add("errorid", 0)
                                   .Add("nickname", "Zhang")
                                   .Add("usertype", 1)
                                   .Add("ftppwd", FtpSecret)
                                   .Add("oauth_token", FtpSecret)
                                   .Text());
        QCOMPARE(Cli.Event("OnLogin").value("errorid").toInt(-1), 0);
        TScriptServer::TPacket friends;
        QVERIFY(Server.Next(friends));
        QCOMPARE(friends.Code, pc::IM_FRIEND_LIST);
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
        cli.Write({{"request", "Friends"}});
        QCOMPARE(cli.Event("Friends").value("list").toArray().size(), 1);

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
        QVERIFY(cli.Finish(code));
        QCOMPARE(code, 0);
        QList<int> codes;
        TScriptServer::TPacket packet;
        while (server.Next(packet, 1000))
            codes << packet.Code;
        QCOMPARE(codes, (QList<int>{pc::FILE_UP_END, pc::FILE_UP_END, pc::FILE_UP_END,
                                    pc::SHARE_FILE_LIST}));
    }
};

QTEST_GUILESS_MAIN(TstCliLines)
#include "tst_cli_lines.moc"
