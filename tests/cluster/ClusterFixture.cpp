/*
 * Runs a chat cluster for tests on real Redis and PostgreSQL processes, with nodes inside the test
 * process or as a separate server process. The constructor brings up both stores first, because
 * the nodes take their addresses and passwords from them and share one database. Check Unavailable
 * before constructing, since a store that fails to start aborts the run.
 */
#include "ClusterFixture.h"

#include "cluster/uRedisClient.h"
#include "uChatServer.h"

#include <QtTest>

// An empty result means both stores are installed; otherwise it is the text to show.
QString TClusterFixture::Unavailable() {
    if (!TRedisProcess::Installed())
        return TRedisProcess::MissingText();
    return TPostgresProcess::Installed() ? QString() : TPostgresProcess::MissingText();
}

// PostgreSQL is shared between fixtures, so isolation comes from the fresh database; Redis belongs
// to this fixture.
TClusterFixture::TClusterFixture(bool persistentRedis) {
    FRedis = std::make_unique<TRedisProcess>(persistentRedis);
    TPostgresProcess& postgres = TPostgresProcess::Shared();
    if (!FRedis->Ok() || !postgres.Ok())
        qFatal("cluster fixture: %s",
               qPrintable(FRedis->Ok() ? postgres.Error() : FRedis->Error()));
    FDatabase = TTestServer::FreshPostgresDatabase();
}

TClusterFixture::~TClusterFixture() {
    // Nodes go first, while the Redis process they use is still there.
    FNodes.clear();
}

TTestServer& TClusterFixture::Node(const std::function<void(TServerSettings&)>& tweak) {
    FNodes.push_back(std::make_unique<TTestServer>([&](TServerSettings& s) {
        s.PostgresUrl = FDatabase;
        s.DatabasePassword = TPostgresProcess::Shared().Password();
        s.ClusterRedis = FRedis->Url();
        s.ClusterPassword = FRedis->Password();
        s.ClusterTtlSec = TtlSec;
        // Runs last, so a test can override the settings above.
        if (tweak)
            tweak(s);
    }));
    TTestServer& node = *FNodes.back();
    // Ready once it has reached Redis.
    if (!QTest::qWaitFor([&] { return node.Server().Cluster()->IsReady(); }, 10000))
        qFatal("cluster fixture: a node did not reach Redis");
    return node;
}

int TClusterFixture::NodeProcess() {
    QFile ini(FProcessDir.filePath(QStringLiteral("node.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 0;
    // The passwords come from the settings, as on a real node: never on the command line.
    ini.write(QStringLiteral("[Server]\r\nPasswordIterations=1000\r\n[Database]\r\nPassword=%1\r\n"
                             "[Cluster]\r\nTtl=%2\r\nPassword=%3\r\n")
                  .arg(TPostgresProcess::Shared().Password())
                  .arg(TtlSec)
                  .arg(FRedis->Password())
                  .toLatin1());
    // Closing flushes the text to disk before the new process reads it.
    ini.close();
    // Port 0 lets the system choose; the caller gets the real port, or 0 on failure.
    const bool started =
        FProcess.Start(qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-chatd"),
                       {QStringLiteral("--config"), ini.fileName(), QStringLiteral("--db"),
                        FDatabase, QStringLiteral("--cluster"), FRedis->Url(),
                        QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    return started ? FProcess.Port() : 0;
}

void TClusterFixture::KillProcess() {
    FProcess.Kill();
}

// Integers come back as decimal digits; a null reply and a timeout both give an empty result.
QByteArray TClusterFixture::Ask(const QList<QByteArray>& command) {
    TRedisClient client(FRedis->Inspector());
    client.Start();
    QByteArray out;
    bool answered = false;
    if (!QTest::qWaitFor([&] { return client.IsConnected(); }, 5000))
        return "no connection";
    client.Command(command, [&](const TRedisReply* r) {
        answered = true;
        if (r)
            out = r->Kind == TRedisReply::Integer ? QByteArray::number(r->Number) : r->Text;
    });
    (void)QTest::qWaitFor([&] { return answered; }, 5000);
    return out;
}
