// vornex-cli fed from a file against the real vornex-chatd with its demo: every run, however
// fast its input ends, prints the login and the room's answers, and ends with status 0.

#include "support/ChatdProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The server starts with this password and each client run gets it through VX_PASSWORD, so both
// sides must use this one constant.
const QString Password = QStringLiteral("pipe-demo-7");

QString Bin(const char* Name) {
    return qEnvironmentVariable("VX_BIN_DIR") + QLatin1Char('/') + QLatin1String(Name);
}

} // namespace

class TstCliPipe : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        SetPathInfoBinPath(FDir.path());
        FServer = std::make_unique<TChatdProcess>(Password);
        QVERIFY(FServer->Port() > 0);
        FPort = FServer->Port();
    }

    // Runs the same five requests twelve times against one server, because a client that stops too
    // early at end of input may still pass a single run.
    void pipedInputIsAnsweredEveryTime() {
        QFile input(FDir.filePath(QStringLiteral("requests.jsonl")));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write("{\"request\":\"Connect\"}\n"
                    "{\"request\":\"EnterRoom\",\"args\":[\"01\",1,\"zj01\",\"\"]}\n"
                    "{\"request\":\"SendMes\",\"args\":[{\"RoomID\":1,\"Deptid\":\"01\","
                    "\"Content\":\"管道消息\"}]}\n"
                    "{\"request\":\"Friends\"}\n"
                    "{\"request\":\"MeInfo\"}\n");
        // Closing flushes the buffered text to disk. The child opens the file by name and could
        // otherwise find it empty or cut short.
        input.close();
        // Starts from the system environment so that the child keeps variables such as its library
        // path, and adds only the password.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VX_PASSWORD"), Password);
        for (int run = 0; run < 12; ++run) {
            QProcess cli;
            cli.setProcessEnvironment(env);
            // A file reaches its end right after the fifth line, with no pause, so the answers are
            // still outstanding when the client sees the end of its input.
            cli.setStandardInputFile(input.fileName());
            cli.start(Bin("vornex-cli"), {QStringLiteral("--user"), QStringLiteral("kh01"),
                                          QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                          QStringLiteral("--port"), QString::number(FPort)});
            // Also false when the program could not be started, not only after 30 seconds.
            QVERIFY(cli.waitForFinished(30000));
            QStringList events;
            QJsonObject enter, friends, me, heard;
            // The piece after the last newline is empty and parses to an empty object, so it has
            // no event name and is skipped, like any line that is not JSON.
            for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
                const QJsonObject e = QJsonDocument::fromJson(line).object();
                const QString name = e.value("event").toString();
                if (name.isEmpty())
                    continue;
                events << name;
                // A later event of the same kind replaces the earlier one. An event that never
                // came leaves its object empty, which the checks below treat as failure.
                if (name == QLatin1String("OnEnterRoom"))
                    enter = e;
                else if (name == QLatin1String("Friends"))
                    friends = e;
                else if (name == QLatin1String("MeInfo"))
                    me = e;
                else if (name == QLatin1String("OnRecMes") &&
                         e.value("MessageItem").toObject().value("Content").toString() ==
                             QStringLiteral("管道消息"))
                    heard = e;
            }
            const QString seen = QStringLiteral("run %1: ").arg(run) + events.join(u' ');
            QCOMPARE(cli.exitCode(), 0);
            // value(0) yields an empty string when nothing was printed, so the check fails with a
            // message instead of asserting on an index.
            QVERIFY2(events.value(0) == QLatin1String("OnLogin"), qPrintable(seen));
            QVERIFY2(enter.value("IsOk").toBool(), qPrintable(seen));
            QVERIFY2(!heard.isEmpty(), qPrintable(seen));
            QVERIFY2(!friends.value("list").toArray().isEmpty(), qPrintable(seen));
            QVERIFY2(me.value("NickName").toString() == QStringLiteral("客户张三"),
                     qPrintable(seen));
            QVERIFY2(!events.contains(QLatin1String("error")), qPrintable(seen));
        }
    }

private:
    QTemporaryDir FDir;
    std::unique_ptr<TChatdProcess> FServer;
    int FPort = 0;
};

QTEST_GUILESS_MAIN(TstCliPipe)
#include "tst_cli_pipe.moc"
