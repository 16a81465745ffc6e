#include "ClusterFixture.h"

#include "uChatServer.h"
#include "uRedisClient.h"

#include <QRegularExpression>
#include <QtTest>
#include <csignal>
#include <sys/prctl.h>

QString TClusterFixture::Unavailable() {
    if (!TRedisProcess::Installed())
        return TRedisProcess::MissingText();
    return TPostgresProcess::Installed() ? QString() : TPostgresProcess::MissingText();
}

TClusterFixture::TClusterFixture() {
    FRedis = std::make_unique<TRedisProcess>();
    TPostgresProcess& postgres = TPostgresProcess::Shared();
    if (!FRedis->Ok() || !postgres.Ok())
        qFatal("cluster fixture: %s",
               qPrintable(FRedis->Ok() ? postgres.Error() : FRedis->Error()));
    FDatabase = TTestServer::FreshPostgresDatabase();
}

TClusterFixture::~TClusterFixture() {
    KillProcess();
    FNodes.clear();
}

TTestServer& TClusterFixture::Node(const std::function<void(TServerSettings&)>& tweak) {
    FNodes.push_back(std::make_unique<TTestServer>([&](TServerSettings& s) {
        s.PostgresUrl = FDatabase;
        s.ClusterRedis = FRedis->Url();
        s.ClusterTtlSec = TtlSec;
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
    const QString chatd = qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-chatd");
    QFile ini(FProcessDir.filePath(QStringLiteral("node.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 0;
    ini.write(QStringLiteral("[Server]\r\nPasswordIterations=1000\r\n[Cluster]\r\nTtl=%1\r\n")
                  .arg(TtlSec)
                  .toLatin1());
    ini.close();
    FProcess.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FProcess.start(chatd, {QStringLiteral("--config"), ini.fileName(), QStringLiteral("--db"),
                           FDatabase, QStringLiteral("--cluster"), FRedis->Url(),
                           QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    const QRegularExpression listening(QStringLiteral("^listening \\S+:(\\d+)\\s*$"),
                                       QRegularExpression::MultilineOption);
    QString output;
    QRegularExpressionMatch m;
    if (!QTest::qWaitFor(
            [&] {
                output += QString::fromUtf8(FProcess.readAllStandardOutput());
                m = listening.match(output);
                return m.hasMatch();
            },
            30000))
        return 0;
    return m.captured(1).toInt();
}

void TClusterFixture::KillProcess() {
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.kill();
    FProcess.waitForFinished(5000);
}

QByteArray TClusterFixture::Ask(const QList<QByteArray>& command) {
    TRedisAddress address;
    TRedisAddress::Parse(FRedis->Url(), QString(), address, nullptr);
    TRedisClient client(address);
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
