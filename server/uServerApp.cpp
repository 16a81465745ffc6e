/*
 * Turns the parsed options and the settings file into a running server: it merges both, opens the
 * database and upgrades it when asked, then builds the chat server, the HTTP publisher and the
 * further site publishers, and opens the chat listener last. A failed check returns false with the
 * reason in `error` and leaves what was built so far to the destructor. The chat server works on
 * the database and the publisher calls back into the chat server, so teardown runs against the
 * order of construction.
 */
#include "uServerApp.h"

#include "cluster/uRedisClient.h"
#include "handlers/uFileShareHandler.h"
#include "net/uHttpPublisher.h"
#include "net/uWebSocketGate.h"
#include "shell/uPathInfo.h"
#include "store/uDemoSeed.h"
#include "store/uServerDatabase.h"
#include "uChatServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Defined here because the unique_ptr members need their types complete, and the header only
// declares them.
TServerApp::TServerApp() = default;

TServerApp::~TServerApp() {
    // The publisher's thread may still hand a reply to the server: stop it first.
    FHttp.reset();
    FSites.clear();
    // The server was built on *FDb, so it goes before the database.
    FServer.reset();
    FDb.reset();
}

bool TServerApp::Start(const TServerOptions& o, QString* error) {
    // Without a name, the file is looked for in the working directory and its absence is no error;
    // a file named by the operator must exist.
    const QString config =
        o.ConfigFile.isEmpty()
            ? QDir::current().absoluteFilePath(QStringLiteral("vornex-chatd.ini"))
            : QFileInfo(o.ConfigFile).absoluteFilePath();
    if (!o.ConfigFile.isEmpty() && !QFileInfo::exists(config)) {
        *error = QStringLiteral("no settings file ") + config;
        return false;
    }
    // The file is read first and the options are laid over it, so the command line wins.
    FSettings = TServerSettings::Load(config);
    if (!o.Listen.isEmpty() &&
        !SplitHostPort(o.Listen, FSettings.ListenAddress, FSettings.ListenPort)) {
        *error = QStringLiteral("--listen needs ADDR:PORT");
        return false;
    }
    // One option serves both engines, told apart by the address prefix. A file name given here is
    // taken from the working directory, while the one in the settings file is taken from that
    // file's folder.
    if (o.DbFile.startsWith(QLatin1String("postgresql://")) ||
        o.DbFile.startsWith(QLatin1String("postgres://")))
        FSettings.PostgresUrl = o.DbFile;
    else if (!o.DbFile.isEmpty())
        FSettings.DatabaseFile = QFileInfo(o.DbFile).absoluteFilePath();
    if (!o.Http.isEmpty())
        FSettings.HttpListen = o.Http;
    if (!o.Cluster.isEmpty())
        FSettings.ClusterRedis = o.Cluster;
    // Parsed to reject a malformed address before the database is opened; `redis` itself goes no
    // further.
    TRedisAddress redis;
    if (!FSettings.ClusterRedis.isEmpty() &&
        !TRedisAddress::Parse(FSettings.ClusterRedis, FSettings.ClusterPassword, redis, error))
        return false;
    if (o.Demo) {
        if (o.DemoPassword.isEmpty()) {
            *error = QStringLiteral("--demo needs a password: VX_DEMO_PASSWORD, "
                                    "--demo-password-file FILE or --demo-password PW");
            return false;
        }
        // The local demo publishes its files.
        if (FSettings.HttpListen.isEmpty())
            FSettings.HttpListen = QStringLiteral("127.0.0.1:0");
    }
    // The log goes beside the database (or the settings file), not beside the program.
    SetPathInfoBinPath(FSettings.OdbcConnection.isEmpty() && FSettings.PostgresUrl.isEmpty()
                           ? QFileInfo(FSettings.DatabaseFile).absolutePath()
                           : QFileInfo(config).absolutePath());

    FDb = std::make_unique<TServerDatabase>();
    if (!FDb->Open(FSettings, error) || !FDb->CheckWritable(error))
        return false;
    // An upgrade needs --init-db as much as a new database does: with LatestVersion 4, a database
    // at version 3 stops here without it. A version above 4 passes.
    if (FDb->SchemaVersion() < TServerDatabase::LatestVersion) {
        if (!o.InitDb) {
            *error = QStringLiteral("the database has no current schema; run with --init-db");
            return false;
        }
        if (!FDb->InitSchema(error))
            return false;
    }
    // Seeding needs the tables, so it follows the schema step.
    if (o.Demo) {
        if (!SeedDemo(*FDb, o.DemoPassword, FSettings.PasswordIterations, error))
            return false;
        QDir().mkpath(FSettings.PublishRoot + QStringLiteral("/images"));
        QDir().mkpath(FSettings.PublishRoot + QStringLiteral("/ShareFiles"));
    }

    FServer = std::make_unique<TChatServer>(FSettings, *FDb);
    if (!FSettings.HttpListen.isEmpty()) {
        int port = 0;
        if (!SplitHostPort(FSettings.HttpListen, FHttpHost, port)) {
            *error = QStringLiteral("the HTTP address needs ADDR:PORT");
            return false;
        }
        // The callback keeps a plain pointer, which stays good because the destructor ends the
        // publisher before the server.
        TChatServer* server = FServer.get();
        FHttp = std::make_unique<THttpPublisher>(
            FSettings.PublishRoot, FSettings.SmsReplyToken,
            [server](const QString& to, const QString& phone, const QString& content) {
                server->DeliverPhoneReply(to, phone, content);
            });
        // The share guard, the web root and the WebSocket gate are all put in place before the
        // publisher starts.
        FHttp->SetShareGuard(FServer->Files().PublisherGuard());
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/web");
        FHttp->SetWebRoot(!FSettings.WebRoot.isEmpty() ? FSettings.WebRoot
                          : QFileInfo(beside).isDir()  ? beside
                                                       : QString());
        TWebSocketGate::Attach(*FServer, *FHttp, FHttpHost);
        if (!FHttp->Start(FHttpHost, port, error))
            return false;
        // The port is asked of the publisher after its start, since port 0, the demo's default,
        // lets the system choose a free one.
        FServer->SetWebBase(QStringLiteral("http://%1:%2/").arg(FHttpHost).arg(FHttp->Port()));
    }
    for (const QString& site : FSettings.Sites) {
        const QString dir = site.section(QLatin1Char('@'), 0, -2);
        QString host;
        int port = 0;
        if (!SplitHostPort(site.section(QLatin1Char('@'), -1), host, port) ||
            !QFileInfo(dir).isDir()) {
            *error =
                QStringLiteral("[Http] Sites needs DIR@ADDR:PORT with an existing folder: ") + site;
            return false;
        }
        // The empty token leaves the phone-reply endpoint off, so no handler is passed.
        auto publisher = std::make_unique<THttpPublisher>(dir, QString(), nullptr);
        // Plain files from disk, no database to wait for: two threads are plenty.
        THttpPublisher::TLimits limits;
        limits.Threads = 2;
        publisher->SetLimits(limits);
        if (!publisher->Start(host, port, error))
            return false;
        FSiteLines << QStringLiteral("site %1 %2:%3").arg(dir, host).arg(publisher->Port());
        FSites.push_back(std::move(publisher));
    }
    // Chat clients are let in only now, with the database, the publishers and the web base ready.
    return FServer->Listen(error);
}

// Reads the server directly, so it may be called only after a successful Start.
QString TServerApp::ListenLine() const {
    return QStringLiteral("listening ") + FServer->ListenText();
}

QString TServerApp::HttpLine() const {
    return FHttp ? QStringLiteral("http %1:%2").arg(FHttpHost).arg(FHttp->Port()) : QString();
}
