// Login outcomes, one live session per account, the stored password form and the login log.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "net/uChatSession.h"
#include "shell/uGbk.h"
#include "shell/uPasswordHash.h"
#include "store/uServerDatabase.h"
#include "uChatServer.h"
#include "uSignedToken.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QtTest>

using namespace protocol;

// Logs in over real connections and compares the answer codes, the server's view of who is online
// and the rows left in t_operator and t_login_log. Each test has a server and database state of
// its own, which some change through Dump() or the settings callback before the first login.
// Password checks run apart from the connection, so tests that need a login to stay undecided hold
// them back with a TWorkerGate and look at queues and counters before opening it. Log rows may be
// written after the answer has gone out, so most of those checks poll.
class TestServerLogin : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("version");
        // The codes expected in this class are 0 for success, 1 for an account in use, 2 for busy,
        // 4 for a client too old, 5 for a bad id or password and 6 for a restricted account.
        QTest::addColumn<int>("errorid");
        QTest::newRow("success") << "kh01" << TTestServer::Password << 34 << 0;
        QTest::newRow("id in other case") << "KH01" << TTestServer::Password << 34 << 0;
        // Gives the same code as a wrong password, so the answer does not tell which accounts
        // exist.
        QTest::newRow("unknown account") << "nobody" << TTestServer::Password << 34 << 5;
        QTest::newRow("wrong password") << "kh01"
                                        << "wrong" << 34 << 5;
        QTest::newRow("empty password") << "kh01"
                                        << "" << 34 << 5;
        QTest::newRow("login restricted") << "kh03" << TTestServer::Password << 34 << 6;
        // The password is judged before the restriction: 6 is given only to someone who knows the
        // password, everyone else gets 5.
        QTest::newRow("restricted, wrong password") << "kh03"
                                                    << "wrong" << 34 << 5;
        // The id and password are right, so only the version, one below the 34 used in the other
        // rows, can cause the refusal.
        QTest::newRow("client too old") << "kh01" << TTestServer::Password << 33 << 4;
    }

    void outcomes() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, version);
        QFETCH(int, errorid);
        TTestServer server;
        TRawClient client(server.Port());
        QCOMPARE(client.Login(user, password, version), errorid);
        // The lookup uses the id as it was typed, so the KH01 row also shows that a session is
        // found whatever the case of the letters.
        QCOMPARE(server.Server().Online(user) != nullptr, errorid == 0);
    }

    void answerCarriesProfileAndSettings() {
        TTestServer server([](TServerSettings& s) {
            s.UploadKey = QStringLiteral("upload-key");
            s.ImageWebRoot = QStringLiteral("http://files/images/");
        });
        TRawClient client(server.Port());
        QCOMPARE(client.Login(QStringLiteral("kh02"), TTestServer::Password), 0);
        const QJsonObject& a = client.LoginAnswer;
        QCOMPARE(wire::Str(a, QLatin1String("nickname")), QStringLiteral("客户李四"));
        QCOMPARE(wire::Int(a, QLatin1String("usertype")), 1);
        QCOMPARE(wire::Str(a, QLatin1String("deptid")), QStringLiteral("01"));
        QCOMPARE(wire::Str(a, QLatin1String("deptname")), QStringLiteral("演示部门"));
        QVERIFY(wire::Bool(a, QLatin1String("fromuseribteach")));
        QCOMPARE(wire::Str(a, QLatin1String("ftpuser")), QStringLiteral("kh02"));
        // The upload password is no stored secret but a token signed with UploadKey for the
        // purpose ftp and this user id, so it is checked against the current time and not compared
        // with a fixed text.
        QVERIFY(signedtoken::Check("upload-key", QStringLiteral("ftp"), QStringLiteral("kh02"),
                                   wire::Str(a, QLatin1String("ftppwd")),
                                   QDateTime::currentSecsSinceEpoch()));
        QCOMPARE(wire::Str(a, QLatin1String("imagewebroot")),
                 QStringLiteral("http://files/images/"));
        QCOMPARE(wire::Int(a, QLatin1String("phonemescount")), 10);
        // The list is nested twice: the answer's userlist is a string, and the JSON object in that
        // string has the array under the same name.
        const QJsonObject list = wire::ParseObject(wire::Str(a, QLatin1String("userlist")));
        QCOMPARE(wire::Array(list, QLatin1String("userlist")).size(), 4);
    }

    void requestsBeforeLoginGetNothing() {
        TTestServer server;
        TRawClient client(server.Port());
        client.Send(CONNECT, QStringLiteral("{}"));
        client.Send(HEARTBEAT, QStringLiteral("{}"));
        client.Send(IM_FRIEND_LIST, QStringLiteral("{}"));
        QCOMPARE(client.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        // Without this the two zero counts could be taken before a late answer had arrived.
        // ROOM_LIST is what a CONNECT is answered with once logged in.
        QVERIFY(client.Sync());
        QCOMPARE(client.Count(ROOM_LIST), 0);
        QCOMPARE(client.Count(IM_FRIEND_LIST), 0);
    }

    void requestsRightBehindTheLoginAreAnsweredAfterIt() {
        TTestServer server;
        TRawClient client(server.Port());
        client.Send(
            LOGIN,
            wire::TJsonWriter().Add("userid", "kh01").Add("userpwd", TTestServer::Password).Text());
        // Sent without waiting for the login answer, so the server may get it while the password
        // is still being checked. It has to be kept and answered then, not thrown away as a
        // request before login is.
        client.Send(CONNECT, QStringLiteral("{}"));
        const auto login = client.Wait(LOGIN);
        QVERIFY(login);
        QCOMPARE(wire::Int(*login, QLatin1String("errorid")), 0);
        QVERIFY(client.Wait(ROOM_LIST));
    }

    void requestsHeldBehindALoginAreBounded_data() {
        QTest::addColumn<int>("pad");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("answered");
        // What a login may hold: 8 requests, 8 Ki characters.
        QTest::newRow("a few small ones") << 0 << 3 << 3;
        // The eighth request fills the allowance and the last four are dropped, though their
        // characters would easily fit.
        QTest::newRow("too many") << 0 << 12 << 8;
        // Here size is the limit: two requests hold a little over 6000 characters, and a third
        // would bring them past 9000, more than the 8192 allowed.
        QTest::newRow("too large together") << 3000 << 4 << 2;
    }

    void requestsHeldBehindALoginAreBounded() {
        QFETCH(int, pad);
        QFETCH(int, sent);
        QFETCH(int, answered);
        TTestServer server;
        TWorkerGate gate(server.Server()); // no login check can finish
        TRawClient client(server.Port());
        const QString login =
            wire::TJsonWriter().Add("userid", "kh01").Add("userpwd", TTestServer::Password).Text();
        client.Send(LOGIN, login);
        const QString heartbeat =
            wire::TJsonWriter().Add("pad", QString(pad, QLatin1Char('x'))).Text();
        for (int i = 0; i < sent; ++i)
            client.Send(HEARTBEAT, heartbeat);
        // The size of a packet on the wire is its encoded text plus the zero byte that ends it.
        const auto wireSize = [](int code, const QString& inner) {
            return qint64(gbk::Encode(BuildProtocolData(code, inner)).size() + 1);
        };
        // The session list must have an entry before front() may be called on it.
        QTRY_COMPARE(server.Server().ConnectionCount(), 1);
        const TChatSession* session = server.Server().Sessions().front();
        // The gate may open only when the server has read every byte. A heartbeat arriving after
        // the login would be answered in the normal way and push the count above what was held.
        QTRY_COMPARE_WITH_TIMEOUT(session->ReceivedBytes(),
                                  wireSize(LOGIN, login) + sent * wireSize(HEARTBEAT, heartbeat),
                                  20000);
        QVERIFY(server.Server().HeldChars() <= TChatServer::MaxHeldChars);
        gate.Open();
        QVERIFY(client.Wait(LOGIN));
        // Serves as the barrier: when the room list is here, the answers to the held heartbeats
        // are too, and the count below is final.
        client.Send(CONNECT, QStringLiteral("{}"));
        QVERIFY(client.Wait(ROOM_LIST));
        QCOMPARE(client.Count(HEARTBEAT), answered);
        // Whatever was held must be given back once the login is settled, or the total shared by
        // all connections would slowly fill up.
        QCOMPARE(server.Server().HeldChars(), 0);
    }

    void loginsOverTheQueueAreToldBusy() {
        TTestServer server([](TServerSettings& s) {
            s.MaxPendingLoginsPerAddress = 2;
            s.MaxPendingLogins = 3;
        });
        TWorkerGate gate(server.Server());
        std::vector<std::unique_ptr<TRawClient>> clients;
        // With 2 per address and 3 in all, clients 0 and 1 fill the first address and client 2 is
        // refused. Client 3 takes the last place, so client 4 is refused although its address is
        // new.
        const char* const from[] = {"127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.2",
                                    "127.0.0.3"};
        for (const char* address : from) {
            clients.push_back(std::make_unique<TRawClient>(server.Port(), QHostAddress(address)));
            clients.back()->Send(
                LOGIN, wire::TJsonWriter().Add("userid", "kh01").Add("userpwd", "wrong").Text());
        }
        // The third from one address and the one past the total are answered at once.
        for (int i : {2, 4}) {
            const auto busy = clients[size_t(i)]->Wait(LOGIN);
            QVERIFY(busy);
            QCOMPARE(wire::Int(*busy, QLatin1String("errorid")), 2);
        }
        // The accepted logins are still behind the gate, so none of them may have an answer yet.
        QCOMPARE(clients[0]->Count(LOGIN) + clients[1]->Count(LOGIN) + clients[3]->Count(LOGIN), 0);
        gate.Open();
        for (int i : {0, 1, 3}) {
            const auto answer = clients[size_t(i)]->Wait(LOGIN);
            QVERIFY(answer);
            // Code 5 and not 2 shows that the waiting logins had their password checked in the
            // end.
            QCOMPARE(wire::Int(*answer, QLatin1String("errorid")), 5);
        }
    }

    void aLiveSessionKeepsItsAccount() {
        TTestServer server;
        TRawClient first(server.Port()), second(server.Port());
        QCOMPARE(first.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        QVERIFY(first.Sync());
        // The newcomer is refused even with the right password, and the Sync() below shows that
        // the first connection was not disturbed.
        QCOMPARE(second.Login(QStringLiteral("zj01"), TTestServer::Password), 1);
        QVERIFY(first.Sync());
    }

    void aStaleSessionIsReplaced() {
        // Nobody counts as live, as after a network loss that left the old socket open.
        TTestServer server([](TServerSettings& s) { s.LiveWindowMs = 0; });
        TRawClient first(server.Port()), second(server.Port());
        QCOMPARE(first.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        // The same second login as in the test above, but with a live window of 0 the first
        // session no longer protects the account: the newcomer gets in and the old connection is
        // closed.
        QCOMPARE(second.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        QVERIFY(first.WaitDisconnected());
        QVERIFY(second.Sync());
        // The replaced stay is ended, the new one open.
        QTRY_COMPARE(server.Dump(QStringLiteral("SELECT COUNT(*), COUNT(DownLoginDate) FROM "
                                                "t_login_log WHERE operid = 'zj01'")),
                     QStringLiteral("2|1"));
    }

    void aLegacyPlainPasswordIsReplacedByItsHash() {
        TTestServer server;
        server.Dump(
            QStringLiteral("UPDATE t_operator SET Password = 'plain-old' WHERE OperID = 'kh01'"));
        {
            TRawClient client(server.Port());
            QCOMPARE(client.Login(QStringLiteral("kh01"), QStringLiteral("plain-old")), 0);
        }
        // Read once and not polled: the hash must be in the database by the time the client has
        // had its answer and is gone.
        const QString stored =
            server.Dump(QStringLiteral("SELECT Password FROM t_operator WHERE OperID = 'kh01'"));
        QVERIFY(stored.startsWith(QLatin1String("pbkdf2$sha256$")));
        QVERIFY(passwordhash::Verify(QStringLiteral("plain-old"), stored));
        QVERIFY(!passwordhash::Verify(QStringLiteral("plain-ol"), stored));
        // The salt field zz is not hexadecimal. A damaged entry has to fail the check like any
        // wrong password.
        QVERIFY(
            !passwordhash::Verify(QStringLiteral("x"), QStringLiteral("pbkdf2$sha256$1$zz$00")));
    }

    // Stored by the earlier Qt-based key derivation: the same digests must still be accepted.
    void hashesStoredEarlierStillVerify_data() {
        QTest::addColumn<QString>("stored");
        // The dollar signs at both ends separate the fields, so each row is put together as
        // scheme, digest name, rounds, salt and derived key.
        const QString salt = QStringLiteral("$5f1c0e9a7b3d2c4e8a6b0d1f2e3c4b5a$");
        QTest::newRow("1 round")
            << "pbkdf2$sha256$1" + salt +
                   "3c59d2f7e2950d02f090a4749edf68fa6419cbe19d7daf5e30bca58a22b49306";
        QTest::newRow("1,000 rounds")
            << "pbkdf2$sha256$1000" + salt +
                   "e92255449385582d716bc685c8b521d69ec3b1ebb94f756c9ad0c6aa8ccf0f5c";
        QTest::newRow("60,000 rounds")
            << "pbkdf2$sha256$60000" + salt +
                   "260c8657662949585d7ad7bb6be9094b3eac76b86697fe43cd121c2a22a8b1a9";
    }

    void hashesStoredEarlierStillVerify() {
        QFETCH(QString, stored);
        // The characters outside ASCII matter: a change in how the password is turned into bytes
        // before the derivation would break these rows while plain ASCII passwords went on
        // working.
        const QString password = QStringLiteral("旧密码-old");
        QVERIFY(passwordhash::Verify(password, stored));
        // One space more must fail, so the password may not be trimmed on the way.
        QVERIFY(!passwordhash::Verify(password + QLatin1Char(' '), stored));
        TTestServer server;
        // Puts the same hash into the account, so that it is also tried through a complete login.
        server.Dump(QStringLiteral("UPDATE t_operator SET Password = '%1' WHERE OperID = 'kh01'")
                        .arg(stored));
        TRawClient client(server.Port());
        QCOMPARE(client.Login(QStringLiteral("kh01"), password), 0);
        // A stored hash is kept as it is.
        QCOMPARE(
            server.Dump(QStringLiteral("SELECT Password FROM t_operator WHERE OperID = 'kh01'")),
            stored);
    }

    // A stay is in the log from its login on, still open; the logout ends that row.
    void everyStayOnlineIsLogged() {
        TTestServer server;
        // Both counts take in only filled columns: 0|0 is a stay still open, 1|1 one with its end
        // and its length written.
        const QString log = QStringLiteral("SELECT operid, COUNT(DownLoginDate), "
                                           "COUNT(OnLineTimes) FROM t_login_log GROUP BY operid");
        {
            TRawClient client(server.Port());
            QCOMPARE(client.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
            QVERIFY(client.Sync());
            QTRY_COMPARE(server.Dump(log), QStringLiteral("kh01|0|0"));
        }
        // The client has gone out of scope and closed its connection, which ends the stay without
        // any logout request.
        QTRY_COMPARE(server.Dump(log), QStringLiteral("kh01|1|1"));
        QCOMPARE(
            server.Dump(QStringLiteral("SELECT logintimes FROM t_operator WHERE OperID = 'kh01'")),
            QStringLiteral("1"));
    }

    // Stays that a server which died left open end when a server starts on the database.
    void openStaysEndAtStartUp() {
        TTestServer server;
        // An hour back, so that the length worked out at start-up can be told from 0.
        const QDateTime up = QDateTime::currentDateTime().addSecs(-3600);
        QSqlQuery q(server.Db().Db());
        // DownLoginDate is left out and stays NULL, which is what marks a stay as open.
        q.prepare(QStringLiteral("INSERT INTO t_login_log (operid, UpLoginDate) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("kh02"));
        q.addBindValue(up);
        QVERIFY(q.exec());
        { TChatServer restarted(server.Settings(), server.Db()); }
        // The second server, built on the same database and destroyed at once, stands for the
        // restart. The WHERE clause finds the row only if its end has been filled in.
        const QStringList row =
            server
                .Dump(QStringLiteral("SELECT MAX(OnLineTimes), COUNT(*) FROM t_login_log WHERE "
                                     "operid = 'kh02' AND DownLoginDate IS NOT NULL"))
                .split(QLatin1Char('|'));
        QCOMPARE(row.value(1), QStringLiteral("1"));
        // OnLineTimes is in minutes: 3600 seconds make 60, and one either way allows for rounding
        // and the time the test takes.
        QVERIFY2(qAbs(row.value(0).toInt() - 60) <= 1, qPrintable(row.value(0)));
    }
};

QTEST_GUILESS_MAIN(TestServerLogin)
#include "tst_server_login.moc"
