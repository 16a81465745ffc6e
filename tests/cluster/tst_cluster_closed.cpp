// The cluster's Redis and PostgreSQL as the tests and ./vx cluster start them are closed to
// everyone but the nodes: Redis answers nothing before AUTH and gives the nodes' user only its
// own commands, keys and channels; PostgreSQL wants a scram password on every way in, and the
// nodes' role owns its database without the rights to run programs or make roles.

#include "LocalServices.h"
#include "TestServer.h"
#include "uServerSettings.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

namespace {

// The first line of each reply to `commands`, sent on one new connection.
QByteArrayList Exchange(int port, const QList<QByteArrayList>& commands) {
    // Each call opens a raw socket of its own, so nothing logs in behind the test's back.
    // Authentication belongs to the connection, so a test that wants AUTH to count must pass it in
    // the same call as the command that follows.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (!socket.waitForConnected(2000))
        return {"no connection"};
    for (const QByteArrayList& command : commands) {
        // Redis takes a command as an array of length-prefixed strings. {"PUBLISH", "vx:everyone",
        // "K\tforged\n"} starts with *3, and its last argument goes out as $9 followed by those
        // nine bytes, so tabs and newlines inside an argument cannot end it early.
        QByteArray resp = '*' + QByteArray::number(command.size()) + "\r\n";
        for (const QByteArray& arg : command)
            resp += '$' + QByteArray::number(arg.size()) + "\r\n" + arg + "\r\n";
        // Commands are all written before a reply is read. Redis answers in order, so line i
        // belongs to command i, provided every reply before the last fits on one line.
        socket.write(resp);
    }
    QByteArrayList lines;
    // Stops at one line per command or after two seconds of silence. The list may then be short,
    // which is why callers check its size before they index it.
    while (lines.size() < commands.size()) {
        // Looks in the buffer first: a line that has already arrived raises no new read signal,
        // and waiting for one would cost the full timeout.
        if (!socket.canReadLine() && !socket.waitForReadyRead(2000))
            break;
        // The count also bounds the inner loop. XADD answers with a length line and then the
        // entry's id, and the id must not be taken for another reply.
        while (socket.canReadLine() && lines.size() < commands.size())
            lines << socket.readLine().trimmed();
    }
    return lines;
}

} // namespace

// The Redis tests speak the wire protocol through Exchange and judge the first characters of each
// reply; the PostgreSQL tests go through Open and judge the driver's error text. The last test
// applies both to servers that the cluster script starts itself.
class TestClusterClosed : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase, before any data function runs; some rows read its password.
    std::unique_ptr<TRedisProcess> FRedis;

    // Opens a connection to the database `database`, hands it to `use`; returns the error, ""
    // when it opened. The test services' server unless `port` says otherwise.
    static QString Open(const QString& host, const QString& user, const QString& password,
                        const QString& database, const std::function<void(QSqlDatabase&)>& use,
                        int port = 0) {
        QString error;
        {
            // The inner block ends the handle's life before removeDatabase, which Qt requires:
            // removing a connection that is still referenced warns and leaves its queries
            // unusable. Queries made in `use` must not outlive it either. The connection name is
            // fixed, so calls to Open must not be nested.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("closed"));
            db.setHostName(host);
            db.setPort(port ? port : TPostgresProcess::Shared().Port());
            db.setUserName(user);
            db.setPassword(password);
            db.setDatabaseName(database);
            if (db.open()) {
                if (use)
                    use(db);
            } else {
                // The added space keeps the result non-empty even if the driver reports no text,
                // so a failed open cannot pass for a successful one.
                error = db.lastError().text() + QLatin1Char(' ');
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("closed"));
        return error;
    }

private slots:
    void initTestCase() {
        // With both services absent, the reason given is the one for Redis.
        if (!TRedisProcess::Installed() || !TPostgresProcess::Installed())
            QSKIP(qPrintable(TRedisProcess::Installed() ? TPostgresProcess::MissingText()
                                                        : TRedisProcess::MissingText()));
        FRedis = std::make_unique<TRedisProcess>();
        QVERIFY2(FRedis->Ok(), qPrintable(FRedis->Error()));
        QVERIFY2(TPostgresProcess::Shared().Ok(), qPrintable(TPostgresProcess::Shared().Error()));
    }

    // Without AUTH nothing runs: no forged room message, private message, notice or logout.
    void redisRefusesEveryoneBeforeAuth_data() {
        QTest::addColumn<QByteArrayList>("command");
        QTest::newRow("publish") << QByteArrayList{"PUBLISH", "vx:everyone", "K\tforged\n"};
        QTest::newRow("subscribe") << QByteArrayList{"SUBSCRIBE", "vx:nodes"};
        QTest::newRow("set") << QByteArrayList{"SET", "vx:online:kh01", "{}"};
        QTest::newRow("config") << QByteArrayList{"CONFIG", "GET", "dir"};
    }
    void redisRefusesEveryoneBeforeAuth() {
        QFETCH(QByteArrayList, command);
        const QByteArrayList replies = Exchange(FRedis->Port(), {command});
        QCOMPARE(replies.size(), 1);
        QVERIFY2(replies[0].startsWith("-NOAUTH"), replies[0].constData());
    }

    void redisRefusesWrongPasswords_data() {
        // AUTH with a single argument addresses Redis's default user; with two, the first names
        // the user. The rows therefore try the nodes' password on two accounts it does not belong
        // to, and a wrong one on the nodes' own.
        QTest::addColumn<QByteArrayList>("auth");
        QTest::newRow("default user, no password") << QByteArrayList{"AUTH", ""};
        QTest::newRow("default user, the nodes' password")
            << QByteArrayList{"AUTH", FRedis->Password().toUtf8()};
        QTest::newRow("nodes' user, wrong password") << QByteArrayList{"AUTH", "vornex", "guess"};
        QTest::newRow("inspector's user, the nodes' password")
            << QByteArrayList{"AUTH", "inspector", FRedis->Password().toUtf8()};
    }
    void redisRefusesWrongPasswords() {
        QFETCH(QByteArrayList, auth);
        // The PUBLISH follows on the same connection to show that a failed AUTH leaves it as
        // locked as before.
        const QByteArrayList replies =
            Exchange(FRedis->Port(), {auth, {"PUBLISH", "vx:everyone", "x"}});
        QCOMPARE(replies.size(), 2);
        QVERIFY2(replies[0].startsWith("-WRONGPASS"), replies[0].constData());
        QVERIFY2(replies[1].startsWith("-NOAUTH"), replies[1].constData());
    }

    // The nodes' user runs what the nodes send, on their keys and channels, and nothing else.
    void redisGivesTheNodesOnlyTheirOwn_data() {
        // Expected replies are prefixes: + is a status, : an integer, $ the length of a string, -
        // an error. PUBLISH gives :0 because no node listens on this Redis, and the stream row
        // stops at $ because the server picks the entry's id.
        QTest::addColumn<QByteArrayList>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("publish to a node channel")
            << QByteArrayList{"PUBLISH", "vx:everyone", "x"} << QByteArray(":0");
        QTest::newRow("own key") << QByteArrayList{"SET", "vx:alive:n1", "1", "PX", "1000"}
                                 << QByteArray("+OK");
        QTest::newRow("script on own key")
            << QByteArrayList{"EVAL", "return redis.call('EXISTS', KEYS[1])", "1", "vx:alive:n2"}
            << QByteArray(":0");
        QTest::newRow("own stream")
            << QByteArrayList{"XADD", "vx:rooms", "MAXLEN", "~", "10", "*", "m", "x"}
            << QByteArray("$");
        QTest::newRow("stream elsewhere")
            << QByteArrayList{"XADD", "other", "*", "m", "x"} << QByteArray("-NOPERM");
        QTest::newRow("publish elsewhere")
            << QByteArrayList{"PUBLISH", "other", "x"} << QByteArray("-NOPERM");
        QTest::newRow("other key") << QByteArrayList{"SET", "other", "1"} << QByteArray("-NOPERM");
        QTest::newRow("pattern beyond the nodes'")
            << QByteArrayList{"PSUBSCRIBE", "*"} << QByteArray("-NOPERM");
        QTest::newRow("config") << QByteArrayList{"CONFIG", "SET", "dir", "/tmp"}
                                << QByteArray("-NOPERM");
        QTest::newRow("flushall") << QByteArrayList{"FLUSHALL"} << QByteArray("-NOPERM");
        QTest::newRow("acl") << QByteArrayList{"ACL", "SETUSER", "default", "on", "nopass"}
                             << QByteArray("-NOPERM");
        // EVAL itself is permitted, as the earlier script row shows. The refusal comes from the
        // call inside the script, hence an -ERR about the script's user instead of -NOPERM.
        QTest::newRow("script beyond the nodes' commands")
            << QByteArrayList{"EVAL", "return redis.call('FLUSHALL')", "0"}
            << QByteArray("-ERR The user executing the script can't run this command");
    }
    void redisGivesTheNodesOnlyTheirOwn() {
        QFETCH(QByteArrayList, command);
        QFETCH(QByteArray, reply);
        const QByteArrayList replies =
            Exchange(FRedis->Port(), {{"AUTH", "vornex", FRedis->Password().toUtf8()}, command});
        QCOMPARE(replies.size(), 2);
        // Checked on its own, so that a failed login is not mistaken for a refused command.
        QCOMPARE(replies[0], QByteArray("+OK"));
        QVERIFY2(replies[1].startsWith(reply), replies[1].constData());
    }

    // Every way in wants the password: loopback TCP and the Unix socket, either role.
    void postgresRefusesConnectionsWithoutThePassword_data() {
        const TPostgresProcess& postgres = TPostgresProcess::Shared();
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        const QString tcp = QStringLiteral("127.0.0.1");
        QTest::newRow("nodes' role, tcp") << tcp << TPostgresProcess::User() << QString();
        // A host that is a directory path makes the PostgreSQL client library use the Unix socket
        // in that directory instead of TCP.
        QTest::newRow("nodes' role, socket")
            << postgres.SocketDir() << TPostgresProcess::User() << QString();
        QTest::newRow("nodes' role, wrong password")
            << tcp << TPostgresProcess::User() << QStringLiteral("guess");
        QTest::newRow("superuser, tcp") << tcp << TPostgresProcess::SuperUser() << QString();
        QTest::newRow("superuser, socket")
            << postgres.SocketDir() << TPostgresProcess::SuperUser() << QString();
        QTest::newRow("superuser, the nodes' password")
            << tcp << TPostgresProcess::SuperUser() << postgres.Password();
    }
    void postgresRefusesConnectionsWithoutThePassword() {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, password);
        const QString error = Open(host, user, password, QStringLiteral("postgres"), {});
        // Two texts count as a refusal: the server rejects a wrong password, while the client
        // library gives up by itself when it is asked for one and has none.
        QVERIFY(error.contains(QLatin1String("password authentication failed")) ||
                error.contains(QLatin1String("no password supplied")));
        // The counter-check: the same host and database open with the right password, so the
        // refusal above was due to the password and not to an unreachable server.
        QVERIFY(Open(host, TPostgresProcess::User(), TPostgresProcess::Shared().Password(),
                     QStringLiteral("postgres"), {})
                    .isEmpty());
    }

    // The nodes' role owns its database, and can neither run a program nor raise itself.
    void theNodesRoleIsNoSuperuser() {
        TPostgresProcess& postgres = TPostgresProcess::Shared();
        const QString url = postgres.CreateDatabase(QStringLiteral("vx_closed"));
        QVERIFY2(!url.isEmpty(), qPrintable(postgres.Error()));
        QStringList failures;
        const QString error =
            Open(QStringLiteral("127.0.0.1"), TPostgresProcess::User(), postgres.Password(),
                 QStringLiteral("vx_closed"), [&](QSqlDatabase& db) {
                     QSqlQuery q(db);
                     // A failing check in here returns from the lambda only. The test is still
                     // marked as failed, but the code after Open runs on.
                     QVERIFY(q.exec(QStringLiteral(
                         "SELECT r.rolsuper, r.rolcreaterole, r.rolcreatedb, "
                         "pg_get_userbyid(d.datdba) FROM pg_roles r, pg_database d "
                         "WHERE r.rolname = current_user AND d.datname = current_database()")));
                     QVERIFY(q.next());
                     QCOMPARE(q.value(0).toBool(), false);
                     QCOMPARE(q.value(1).toBool(), false);
                     QCOMPARE(q.value(2).toBool(), false);
                     QCOMPARE(q.value(3).toString(), TPostgresProcess::User());
                     // The table must exist, or COPY t FROM PROGRAM would fail for lack of it and
                     // prove nothing about rights. Creating it also shows that the role can use
                     // its database.
                     QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (x int)")));
                     // Each of these statements has to fail. Those that succeed are collected, so
                     // one run names them all.
                     for (const char* statement :
                          {"COPY (SELECT 1) TO PROGRAM 'true'", "COPY t FROM PROGRAM 'echo 1'",
                           "ALTER ROLE vornex SUPERUSER", "CREATE ROLE other LOGIN",
                           "SELECT pg_read_file('postgresql.conf')"})
                         if (q.exec(QString::fromLatin1(statement)))
                             failures << QString::fromLatin1(statement);
                 });
        // Must be checked along with the list: had the connection not opened, no statement would
        // have run and `failures` would be empty too.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
    }

    // ./vx cluster: three nodes that answer, on a Redis and a PostgreSQL closed the same way,
    // PostgreSQL's folder outside the run folder and gone once it stops.
    void theClusterScriptStartsThreeClosedNodes() {
        QTemporaryDir run;
        const QList<int> ports{FreeLoopbackPort(), FreeLoopbackPort(), FreeLoopbackPort()};
        // Declared after `run`, so destroyed before it: if a check fails early, the script is
        // killed before its folder is removed.
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VX_CLUSTER_DIR"), run.filePath(QStringLiteral("cluster")));
        env.insert(QStringLiteral("VX_CLUSTER_PORTS"),
                   QStringLiteral("%1 %2 %3").arg(ports[0]).arg(ports[1]).arg(ports[2]));
        env.insert(QStringLiteral("VX_DEMO_PASSWORD"), TTestServer::Password);
        script.setProcessEnvironment(env);
        // Errors go straight to the test's own output, which leaves only standard output to be
        // searched for the banner.
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(VX_RUN_CLUSTER),
                      qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/..")});
        QByteArray banner;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Output may arrive in pieces, so it is accumulated. The wait also ends when the
                // script exits early; the check after it then fails at once and prints what the
                // script had said.
                banner += script.readAllStandardOutput();
                return banner.contains("Press Ctrl-C") || script.state() == QProcess::NotRunning;
            },
            60000));
        QVERIFY2(banner.contains("Press Ctrl-C"), banner.constData());
        // Returns the first captured group, or an empty string without a match, which toInt turns
        // into 0.
        const auto found = [&](const char* pattern) {
            return QRegularExpression(QLatin1String(pattern))
                .match(QString::fromUtf8(banner))
                .captured(1);
        };
        const QString pgDir = found("data in (\\S+)\\)");
        const int pgPort = found("postgresql://vornex@127\\.0\\.0\\.1:(\\d+)/").toInt();
        const int redisPort = found("redis://vornex@127\\.0\\.0\\.1:(\\d+)").toInt();
        // An empty match fails here as well, since an empty path is no directory.
        QVERIFY(!pgDir.startsWith(run.path()) && QFileInfo(pgDir).isDir());

        for (int port : ports) {
            TRawClient client(static_cast<quint16>(port));
            QCOMPARE(client.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        }
        // Redis keeps the nodes' streams over a restart.
        QVERIFY(QFileInfo(run.filePath(QStringLiteral("cluster/appendonlydir"))).isDir());
        const QByteArrayList replies = Exchange(redisPort, {{"PUBLISH", "vx:everyone", "x"}});
        QVERIFY(!replies.isEmpty() && replies[0].startsWith("-NOAUTH"));
        // The passwords of this cluster are read from the first node's settings file and serve for
        // the login to its PostgreSQL below.
        const TServerSettings node =
            TServerSettings::Load(run.filePath(QStringLiteral("cluster/node1/node.ini")));
        QVERIFY(!node.DatabasePassword.isEmpty() && !node.ClusterPassword.isEmpty());
        const QString tcp = QStringLiteral("127.0.0.1");
        // Any error will do here; the open with the password on the same port, just below, shows
        // that the server does answer.
        QVERIFY(!Open(tcp, QStringLiteral("vornex"), {}, QStringLiteral("vornex"), {}, pgPort)
                     .isEmpty());
        // Starts as true, so the check passes only if the query ran, gave a row and that row said
        // no. A callback that is never called counts as a superuser.
        bool superuser = true;
        QCOMPARE(Open(
                     tcp, QStringLiteral("vornex"), node.DatabasePassword, QStringLiteral("vornex"),
                     [&](QSqlDatabase& db) {
                         QSqlQuery q(db);
                         superuser = !q.exec(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE "
                                                            "rolname = current_user")) ||
                                     !q.next() || q.value(0).toBool();
                     },
                     pgPort),
                 QString());
        QVERIFY(!superuser);

        // Asks the script to end instead of killing it, so that it can stop its servers and delete
        // the PostgreSQL folder, which lies outside `run` and is not removed with it.
        script.terminate();
        QVERIFY(script.waitForFinished(30000));
        QVERIFY(!QFileInfo::exists(pgDir));
    }
};

// Runs without a display but with an event loop, which the waits on the script and its output
// depend on.
QTEST_GUILESS_MAIN(TestClusterClosed)
#include "tst_cluster_closed.moc"
