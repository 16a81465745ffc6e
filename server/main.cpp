// vornex-chatd: the chat server.

#include "uServerApp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Joins the signal handler, which writes to [1], to the event loop, which watches [0]. It is
// global because a handler receives nothing but the signal number. Both ends are -1 until main
// creates the pair.
int SignalPipe[2] = {-1, -1};

// Every login's write makes the other database connections drop their page caches. With the
// allocator's own limits their threads' heaps were given back to the kernel (madvise) at once and
// faulted in again at the next read, which cost more than the rest of the login. Fixed limits
// keep freed memory for reuse; blocks from 4 MiB still get mappings of their own.
void KeepFreedMemory() {
    // 4 << 20 is 4194304 bytes. Setting the threshold also stops glibc from moving it by itself as
    // large blocks are freed.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
}

// Runs in signal context, where only async-signal-safe calls are allowed: write is one, while Qt
// calls and memory allocation are not. The byte's value does not matter, since its arrival alone
// wakes the notifier set up in main.
void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(SignalPipe[1], &c, 1);
}

// Every connection is a descriptor; take all the kernel allows.
void RaiseFileLimit() {
    rlimit limit{};
    // Raises the soft limit to the hard one, which needs no privilege: with 1024 soft and 4096
    // hard it becomes 4096. If either call fails, the limit stays as it was and the server starts
    // all the same.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Shown by --help as part of the program's description. The raw string keeps line breaks and
// indentation exactly as typed. The defaults named here are only text, so a default changed
// elsewhere has to be changed here too.
const char* const Help = R"(
Settings file (GBK INI; every key optional):
  [Server]   Listen=127.0.0.1  Port=8821  MinClientVersion=34
             ReplayCount=20 (messages)  ReplayInstructionCount=20
             IdleTimeout=90 (s)  LiveWindowMs=15000  LoginTimeout=30 (s)
             PasswordIterations=60000  MaxPendingLogins=256  MaxPendingLoginsPerAddress=8
             MaxMessageBytes=65536  LogMaxKB=10240
             HistoryQueueItems=100000 (room history waiting for the database; more: refused)
  [Database] File=vornex-chatd.db (SQLite)  Odbc=<ODBC connection string for SQL Server>
             Postgres=postgresql://USER@HOST:PORT/DATABASE (PostgreSQL)  Password=<its password>
  [Cluster]  Redis=redis://[USER@]HOST:PORT (servers sharing their users)  Password=<Redis's>
             Ttl=20 (s: a node that stops answering is gone after this)
  [Service]  FtpHost FtpPort FtpRootDir ImageWebRoot FileWebRoot
             UploadKey=<secret shared with the FTP server; empty: no uploads>
             UploadTokenHours=24 (each login's FTP password: a token for that user alone)
             FriendListWebRoot SystemNotice DeptNotice Notice SystemAppKey SystemAppSecret
             SystemOauthToken SystemOauthTokenSecret (the microblog keys: never sent to clients)
  [Microblog] Api=<base address of the microblog service; empty: none>  RequestTokenUrl
             AuthorizeUrl AccessTokenUrl UpdateUrl UploadUrl (each defaults to Api + its path);
             https only, or http on this machine
  [Http]     Listen=ADDR:PORT  Root=ftproot  SmsReplyToken=<bearer token of POST /sms/reply>
             Sites=DIR@ADDR:PORT;... (further folders published read-only, one address each)
             LinkKey=<key signing the download addresses of protected shared files; empty:
             random per process; every node of a cluster needs the same>
             WebRoot=DIR (the web client, published at /web/; default: "web" beside the
             program)
             WebSocketOrigins=ORIGIN;... (pages that may open /ws, e.g. https://chat.example;
             default: pages of the publisher's own address only; others get 403)
             TrustedProxies=ADDR;... (proxies whose last X-Forwarded-For entry is the client)
  [Flood]    What one sender may have relayed, each MESSAGES/s,BURST,KB/s,BURST KB (a 0 rate:
             no limit of that measure); staff and experts are user types 2, 3, 4 and 99
             RoomCustomer=3,10,32,192  RoomStaff=20,60,256,512 (room messages, instructions,
             notices, pictures, music, the room's lists and kicks)
             PrivateCustomer=5,20,64,256  PrivateStaff=20,60,256,512 (private messages)
             DisconnectAfter=10 (s refused again and again; 0: never)
  [Sms]      Gateway=<program, or http(s) URL>  DispatchInterval=10 (s)

WebSocket endpoint (browsers): ws://<[Http] Listen>/ws, RFC 6455, no extensions. Each text
message is one packet: the TCP protocol's JSON envelope in UTF-8, without the zero byte; the
session is like a TCP one (login first, rights, idle timeout, limits). A packet may have 16 KiB
before the login and 4 MiB after it (more: close 1009); binary messages close with 1003, text
that is not UTF-8 with 1007, broken frames with 1002. Pings are answered; the server sends none:
a session silent for IdleTimeout is dropped, so clients send the heartbeat packet (10000).
)";

} // namespace

// The order matters: the allocator's limits are set before Qt starts allocating, the descriptor
// limit is raised before the server starts, and the signal handlers come only after a successful
// start. Returns 1 when the demo password file cannot be read or the start fails, otherwise the
// event loop's exit code.
int main(int argc, char* argv[]) {
    KeepFreedMemory();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vornex-chatd"));
    RaiseFileLimit();

    QCommandLineParser parser;
    // Help is a plain char literal, so it is decoded as UTF-8 before it joins the QString.
    parser.setApplicationDescription(QStringLiteral("The Vornex Tessary chat server.") +
                                     QString::fromUtf8(Help));
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Settings file."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption initDb(QStringLiteral("init-db"),
                                    QStringLiteral("Create or upgrade the schema."));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Add the demo data."));
    // The password's own option shows it to every local user in the process list.
    const QCommandLineOption demoPassword(
        QStringLiteral("demo-password"),
        QStringLiteral("Password of the demo accounts. Visible to every local user in the "
                       "process list: prefer VX_DEMO_PASSWORD or --demo-password-file."),
        QStringLiteral("PW"));
    const QCommandLineOption demoPasswordFile(
        QStringLiteral("demo-password-file"),
        QStringLiteral("File whose first line is the demo accounts' password."),
        QStringLiteral("FILE"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Chat address (port 0: any free port)."),
                                    QStringLiteral("ADDR:PORT"));
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("SQLite database file, or the PostgreSQL database "
                       "postgresql://USER@HOST:PORT/DATABASE (give its password in the settings "
                       "file, PGPASSWORD or ~/.pgpass: the command line is visible to every local "
                       "user)."),
        QStringLiteral("FILE|URL"));
    const QCommandLineOption http(QStringLiteral("http"), QStringLiteral("HTTP publisher address."),
                                  QStringLiteral("ADDR:PORT"));
    const QCommandLineOption cluster(
        QStringLiteral("cluster"),
        QStringLiteral("Run as a node of a cluster of servers sharing their users through this "
                       "Redis (with a database all nodes share: --db postgresql://…)."),
        QStringLiteral("redis://HOST:PORT"));
    parser.addOptions(
        {config, initDb, demo, demoPassword, demoPasswordFile, listen, db, http, cluster});
    // Handles --help and faulty command lines itself by printing and ending the process, so
    // nothing below runs in those cases.
    parser.process(app);

    // An option that was not given yields an empty string here; flags are told apart with isSet.
    TServerOptions options;
    options.ConfigFile = parser.value(config);
    options.InitDb = parser.isSet(initDb);
    options.Demo = parser.isSet(demo);
    // The first source that gives any text wins: --demo-password, then the first line of the file,
    // then VX_DEMO_PASSWORD. An empty --demo-password counts as not given.
    options.DemoPassword = parser.value(demoPassword);
    if (options.DemoPassword.isEmpty() && parser.isSet(demoPasswordFile)) {
        QFile file(parser.value(demoPasswordFile));
        // A named file that cannot be opened ends the start, rather than falling through to the
        // environment and hiding a mistyped path.
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "vornex-chatd: cannot read %s\n",
                         file.fileName().toLocal8Bit().constData());
            return 1;
        }
        // Trimming removes the line end, but also blanks at either end of the password. A blank
        // first line leaves the password empty, so the environment is asked next.
        options.DemoPassword = QString::fromUtf8(file.readLine()).trimmed();
    }
    if (options.DemoPassword.isEmpty())
        options.DemoPassword = qEnvironmentVariable("VX_DEMO_PASSWORD");
    options.Listen = parser.value(listen);
    options.DbFile = parser.value(db);
    options.Http = parser.value(http);
    options.Cluster = parser.value(cluster);

    // Declared after app, so it is destroyed first, while the application object still exists.
    TServerApp server;
    QString error;
    // Until this returns, SIGINT and SIGTERM keep their default action, so a start that hangs can
    // still be interrupted.
    if (!server.Start(options, &error)) {
        std::fprintf(stderr, "vornex-chatd: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    // The handlers are installed only once the pair exists, because OnSignal writes to it. If it
    // cannot be created, both signals keep their default action and end the process without
    // leaving the event loop in order.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) == 0) {
        // The application owns the notifier as its parent and deletes it.
        auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &app);
        // Quitting through the event loop lets exec return, so main ends normally and the server's
        // destructor runs. The byte is left unread, as the first activation already ends the loop.
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
    }
    // Writing to a socket whose peer has closed then fails with EPIPE instead of ending the whole
    // server. This does not depend on the pair above.
    std::signal(SIGPIPE, SIG_IGN);

    // An empty line means there is no HTTP address to report, and nothing is printed for it.
    if (!server.HttpLine().isEmpty())
        std::printf("%s\n", server.HttpLine().toLocal8Bit().constData());
    for (const QString& site : server.SiteLines())
        std::printf("%s\n", site.toLocal8Bit().constData());
    std::printf("%s\n", server.ListenLine().toLocal8Bit().constData());
    // Standard output is fully buffered when it goes to a pipe or a file, so without the flush a
    // program waiting for these lines could see nothing while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
