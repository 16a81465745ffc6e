// The built programs together: vornex-chatd starts on a fresh database with the demo, and two
// vornex-cli sessions (a customer and the room's expert) talk in a room through it.

#include "link/uWireJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the real executables as child processes and steers them only over their pipes. The server
// picks its own port and prints it, so that line must be read before a client can start. Requests
// then go as JSON lines into a client's stdin, and the resulting events come back as JSON lines on
// its stdout. Each client must be logged in, connected and inside the room before the first
// message is sent. Events are consumed as they are searched, so the checks follow the order in
// which events arrive.
const QString Password = QStringLiteral("demo-pass-1");

QString Bin(const char* name) {
    // The directory comes from the environment; with the variable unset the path shrinks to
    // "/vornex-cli" and the process cannot start.
    return qEnvironmentVariable("VX_BIN_DIR") + QLatin1Char('/') + QLatin1String(name);
}

class TCliServer {
public:
    TCliServer(const QString& user, int port) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password travels in the child's environment, so it does not appear among its
        // arguments.
        env.insert(QStringLiteral("VX_PASSWORD"), Password);
        FProcess.setProcessEnvironment(env);
        FProcess.start(Bin("vornex-cli"), {QStringLiteral("--user"), user, QStringLiteral("--host"),
                                           QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                           QString::number(port)});
    }
    ~TCliServer() {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    void Request(const char* name, const QJsonArray& args = {}) {
        // One request is one line: compact JSON holds no line breaks, so the added newline marks
        // its end.
        FProcess.write(QJsonDocument(QJsonObject{{"request", name}, {"args", args}})
                           .toJson(QJsonDocument::Compact) +
                       '\n');
    }
    // The next event of that name for which `match` holds.
    QJsonObject Event(const QString& name,
                      const std::function<bool(const QJsonObject&)>& match = {}) {
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                // Only whole lines are parsed; a half-received one stays buffered until the next
                // poll. Lines that do not match are dropped for good, so waiting for a later event
                // loses the earlier ones.
                while (FProcess.canReadLine()) {
                    const QJsonObject e = QJsonDocument::fromJson(FProcess.readLine()).object();
                    if (e.value("event").toString() == name && (!match || match(e))) {
                        found = e;
                        return true;
                    }
                }
                return false;
            },
            15000);
        // After 15 seconds without a match this is an empty object, which callers must treat as
        // "no such event".
        return found;
    }

private:
    QProcess FProcess;
};

} // namespace

class TestServerCli : public QObject {
    Q_OBJECT

private slots:
    void customerAndExpertTalkInARoom() {
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("chatd.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Server]\r\nPasswordIterations=1000\r\n");
        // Closing flushes the settings to disk before the server process opens them.
        ini.close();
        QProcess server;
        server.start(Bin("vornex-chatd"),
                     {QStringLiteral("--config"), ini.fileName(), QStringLiteral("--init-db"),
                      QStringLiteral("--demo"), QStringLiteral("--demo-password"), Password,
                      QStringLiteral("--db"), dir.filePath(QStringLiteral("chat.db")),
                      QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        int port = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (server.canReadLine()) {
                    const QString line = QString::fromLocal8Bit(server.readLine()).trimmed();
                    if (line.startsWith(QLatin1String("listening 127.0.0.1:")))
                        port = line.section(QLatin1Char(':'), -1).toInt();
                }
                return port > 0;
            },
            20000));

        TCliServer customer(QStringLiteral("kh01"), port), expert(QStringLiteral("zj01"), port);
        for (TCliServer* c : {&customer, &expert}) {
            // The default of -1 matters: a timed-out login yields an empty object, which would
            // otherwise read as 0 and pass.
            QCOMPARE(c->Event(QStringLiteral("OnLogin")).value("errorid").toInt(-1), 0);
            c->Request("Connect");
            QVERIFY(!c->Event(QStringLiteral("OnAddRoomItem")).isEmpty());
            c->Request("EnterRoom", {"01", 1, "zj01", ""});
            QVERIFY(c->Event(QStringLiteral("OnEnterRoom")).value("IsOk").toBool());
        }
        auto said = [](const QString& text) {
            return [text](const QJsonObject& e) {
                return e.value("MessageItem").toObject().value("Content").toString() == text;
            };
        };
        customer.Request("SendMes",
                         {QJsonObject{{"RoomID", 1}, {"Deptid", "01"}, {"Content", "专家您好"}}});
        const QJsonObject heard =
            expert.Event(QStringLiteral("OnRecMes"), said(QStringLiteral("专家您好")));
        QCOMPARE(heard.value("MessageItem").toObject().value("FromUser").toString(),
                 QStringLiteral("kh01"));
        // The sender gets its own message back from the room too.
        QVERIFY(!customer.Event(QStringLiteral("OnRecMes"), said(QStringLiteral("专家您好")))
                     .isEmpty());
        expert.Request("SendMes",
                       {QJsonObject{{"RoomID", 1}, {"Deptid", "01"}, {"Content", "你好"}}});
        const QJsonObject answer =
            customer.Event(QStringLiteral("OnRecMes"), said(QStringLiteral("你好")));
        QCOMPARE(answer.value("MessageItem").toObject().value("FromUser").toString(),
                 QStringLiteral("zj01"));
        server.terminate();
        // The server has to end on the polite request within 10 seconds.
        QVERIFY(server.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestServerCli)
#include "tst_server_cli.moc"
