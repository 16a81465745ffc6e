// The command-line client's line protocol without a server: which lines are refused with which
// message, and what the state requests print.

#include "link/uKestAppClient.h"
#include "shell/uPathInfo.h"
#include "uCliRequestTable.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

// Feeds single input lines to cli::ExecuteLine with a client that is not logged in, and judges the
// result by the events handed back and by the client's queue of unsent packets. A refused line
// must give exactly one error event and leave the queue empty; an accepted request gives no event
// and queues one packet. State requests are answered at once from the client's own fields, so Run
// can return their events directly. The path set in initTestCase applies to every client made
// afterwards.
class TstCliRequests : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;

    static QList<QJsonObject> Run(TKestAppClient& Client, const QByteArray& Line) {
        QList<QJsonObject> out;
        cli::ExecuteLine(Client, Line, [&](const QJsonObject& e) { out << e; });
        return out;
    }

private slots:
    // Runs once before the tests, so that paths built from the program's directory lead into a
    // temporary one, which is removed with the test object.
    void initTestCase() { SetPathInfoBinPath(FBin.path()); }

    void line_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("error"); // empty: accepted and queued
        QTest::newRow("not JSON") << QByteArray("hello") << "not JSON";
        QTest::newRow("an array") << QByteArray("[1]") << "must be a JSON object";
        QTest::newRow("request missing") << QByteArray("{}") << "\"request\" must be a string";
        QTest::newRow("request a number")
            << QByteArray("{\"request\":5}") << "\"request\" must be a string";
        QTest::newRow("unknown request")
            << QByteArray("{\"request\":\"Nope\"}") << "unknown request Nope";
        QTest::newRow("args not an array")
            << QByteArray("{\"request\":\"FileUpEnd\",\"args\":5}") << "\"args\" must be an array";
        QTest::newRow("too few args")
            << QByteArray("{\"request\":\"EnterRoom\",\"args\":[\"d\",1]}")
            << "EnterRoom takes 4 arguments, got 2";
        QTest::newRow("string for integer")
            << QByteArray("{\"request\":\"FileUpEnd\",\"args\":[\"1\"]}")
            << "FileUpEnd argument 1 (ID) must be an integer";
        QTest::newRow("fractional integer")
            << QByteArray("{\"request\":\"FileUpEnd\",\"args\":[1.5]}")
            << "FileUpEnd argument 1 (ID) must be an integer";
        // 4294967296 is 2 to the power of 32, one more than 32 bits can hold. Cut to 32 bits it
        // would become 0, so it has to be refused, not converted.
        QTest::newRow("integer too large")
            << QByteArray("{\"request\":\"FileUpEnd\",\"args\":[4294967296]}")
            << "FileUpEnd argument 1 (ID) must be an integer";
        QTest::newRow("number for boolean")
            << QByteArray("{\"request\":\"SetNoDisturb\",\"args\":[1]}")
            << "SetNoDisturb argument 1 (IsAllowDisturb) must be a boolean";
        QTest::newRow("record not an object")
            << QByteArray("{\"request\":\"SendMes\",\"args\":[\"hi\"]}")
            << "SendMes argument 1 (MessageItem) must be an object";
        QTest::newRow("record field of wrong type")
            << QByteArray("{\"request\":\"SendMes\",\"args\":[{\"RoomID\":\"3\"}]}")
            << "SendMes argument 1 (MessageItem) field RoomID must be an integer";
        // 4 is the first value above the allowed range of 0 to 3.
        QTest::newRow("play type out of range")
            << QByteArray("{\"request\":\"PlayMusic\",\"args\":[{\"PlayType\":4}]}")
            << "PlayMusic argument 1 (MusicItem) field PlayType must be a play type 0 to 3";
        // Deptid and the other fields may be left out; RoomID and Content are the ones SendMes
        // insists on.
        QTest::newRow("valid with missing record fields")
            << QByteArray("{\"request\":\"SendMes\",\"args\":[{\"RoomID\":3,\"Content\":\"x\"}]}")
            << "";
        QTest::newRow("valid without args") << QByteArray("{\"request\":\"Connect\"}") << "";
        // 5000000000 is beyond 32 bits as well, yet FileSize takes it. The limit belongs to the
        // field's type, not to integers in general.
        QTest::newRow("valid large file size")
            << QByteArray("{\"request\":\"AddFileShare\",\"args\":[{\"FileSize\":5000000000,"
                          "\"FileName\":\"a\",\"SaveName\":\"b\"}]}")
            << "";
    }

    void line() {
        QFETCH(QByteArray, line);
        QFETCH(QString, error);
        // A new client for each row, so the queue starts empty and the counts below come from this
        // line alone.
        TKestAppClient client;
        const QList<QJsonObject> out = Run(client, line);
        if (error.isEmpty()) {
            QVERIFY(out.isEmpty());
            QCOMPARE(client.PendingSendCount(), 1);
            return;
        }
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].value("event").toString(), QStringLiteral("error"));
        // The rows hold just the telling part of a message, so a fragment is enough; the full text
        // is shown on failure.
        QVERIFY2(out[0].value("message").toString().contains(error),
                 qPrintable(out[0].value("message").toString()));
        QCOMPARE(client.PendingSendCount(), 0);
    }

    void stateRequestsLeaveSecretsOut() {
        TKestAppClient client;
        client.MeInfo.UserId = QStringLiteral("u1");
        // Has to be set, or the missing UserPwd in the answer would show nothing.
        client.MeInfo.UserPwd = QStringLiteral("pw");
        client.MeInfo.PhoneMesCount = 3;
        auto friendInfo = std::make_unique<TMeInfo>();
        friendInfo->UserId = QStringLiteral("e1");
        friendInfo->IsOnline = true;
        client.AddFriendInfo(std::move(friendInfo));

        const QList<QJsonObject> me = Run(client, "{\"request\":\"MeInfo\"}");
        QCOMPARE(me.size(), 1);
        QCOMPARE(me[0].value("event").toString(), QStringLiteral("MeInfo"));
        QCOMPARE(me[0].value("UserId").toString(), QStringLiteral("u1"));
        QCOMPARE(me[0].value("PhoneMesCount").toInt(), 3);
        QVERIFY(!me[0].contains("UserPwd"));

        const QList<QJsonObject> friends = Run(client, "{\"request\":\"Friends\"}");
        QCOMPARE(friends.size(), 1);
        const QJsonArray list = friends[0].value("list").toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject().value("UserId").toString(), QStringLiteral("e1"));
        QCOMPARE(list[0].toObject().value("IsOnline").toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TstCliRequests)
#include "tst_cli_requests.moc"
