/*
 * Launches PostgreSQL and Redis as child processes for tests and counts a server as up only once
 * it has answered a real request. Both classes take the same path: find the program, pick a
 * loopback port, set up the child with Prepare, start it, then poll it with WaitFor. The port is
 * stored in FPort last, so a non-zero value means that a start has succeeded. A failed start
 * leaves its reason, with the server's log, in FError. The calls block the calling thread while
 * they wait.
 */
#include "LocalServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The newest installed PostgreSQL's server programs (Debian keeps them off the PATH).
QString PostgresBinDir() {
    // The override is taken as it stands, without looking for the programs in it, so a wrong
    // folder shows up only later, as a failed initdb.
    const QString given = qEnvironmentVariable("VX_PG_BINDIR");
    if (!given.isEmpty())
        return given;
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    int bestVersion = -1;
    // Versions are compared as numbers, because by text "9" would beat "16". A folder whose name
    // is not a number counts as 0, which still beats the initial -1, so it is used when nothing
    // better is there.
    for (const QString& version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/postgres")).isExecutable() &&
            version.toInt() > bestVersion) {
            bestVersion = version.toInt();
            best = bin;
        }
    }
    return best;
}

// The account the server runs as when we are root: PostgreSQL will not run as root.
struct TAccountIds {
    // Uid 0 stands for "stay as you are"; Prepare and Start both test for it.
    uid_t Uid = 0;
    gid_t Gid = 0;
};

// Both ids stay 0 when we are not root, since only root can switch accounts, and also when neither
// account exists.
TAccountIds ServiceAccount() {
    if (geteuid() != 0)
        return {};
    for (const char* name : {"postgres", "nobody"})
        if (const passwd* pw = getpwnam(name))
            return {pw->pw_uid, pw->pw_gid};
    return {};
}

// The child becomes `ids` (when set) and dies with its parent, however the test ends.
void Prepare(QProcess& process, TAccountIds ids) {
    // This runs in the child between fork and exec. Groups go first, then gid, then uid, because
    // after setuid the process may no longer change its groups. The death signal comes last, since
    // Linux clears it when the credentials change. It is tied to the thread that forked, so that
    // thread has to live as long as the server is needed.
    process.setChildProcessModifier([ids] {
        if (ids.Uid != 0) {
            if (setgroups(0, nullptr) != 0 || setgid(ids.Gid) != 0 || setuid(ids.Uid) != 0)
                _exit(126);
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. The
// timeout is checked only between calls, so a slow `ready` can overrun it.
bool WaitFor(const std::function<bool()>& ready, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// initdb creates this superuser, and the probe, CreateDatabase and the returned addresses all log
// in as it, so they have to agree.
const QString AdminUser = QStringLiteral("vornex");

TPostgresProcess* GShared = nullptr;

} // namespace

// Port 0 lets the system choose. The probe stops listening on return, so another process can take
// the port before the server binds it; both Start paths therefore get several attempts.
int FreeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The loop condition does the work: up to three starts, ending at the first success or as soon as
// the programs turn out to be missing, which a retry would not change.
TPostgresProcess::TPostgresProcess() {
    for (int attempt = 0; attempt < 3 && !Start() && !FMissing; ++attempt) {
    }
}

TPostgresProcess::~TPostgresProcess() {
    // The server has to be gone before the members are destroyed, because FDir then removes the
    // folder it works in. The last wait returns at once if the fast shutdown was enough.
    if (FProcess.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(FProcess.processId()), SIGINT); // fast shutdown
    if (!FProcess.waitForFinished(10000))
        FProcess.kill();
    FProcess.waitForFinished(5000);
}

QString TPostgresProcess::MissingText() {
    return QStringLiteral("PostgreSQL's server programs (initdb, postgres) are not installed; "
                          "./vx deps installs them (package postgresql)");
}

bool TPostgresProcess::Installed() {
    return !PostgresBinDir().isEmpty();
}

bool TPostgresProcess::Start() {
    const QString bin = PostgresBinDir();
    if (bin.isEmpty()) {
        FMissing = true;
        FError = MissingText();
        return false;
    }
    if (!FDir.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    const TAccountIds ids = ServiceAccount();
    // The temporary folder is open to its owner only, so as root it has to change hands before
    // initdb, running as that account, can create "data" in it.
    if (ids.Uid != 0 &&
        ::chown(QFile::encodeName(FDir.path()).constData(), ids.Uid, ids.Gid) != 0) {
        FError = QStringLiteral("cannot hand the data folder to the server's account");
        return false;
    }
    const QString data = FDir.filePath(QStringLiteral("data"));
    // A second attempt finds the data folder of the first and skips initdb, the slow step.
    if (!QFileInfo::exists(data)) {
        QProcess init;
        Prepare(init, ids);
        init.setProcessChannelMode(QProcess::MergedChannels);
        init.start(bin + QStringLiteral("/initdb"),
                   {QStringLiteral("-D"), data, QStringLiteral("-U"), AdminUser,
                    QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                    QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                    QStringLiteral("--no-sync")});
        if (!init.waitForFinished(120000) || init.exitCode() != 0) {
            FError = QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(init.readAll());
            return false;
        }
    }
    // Each attempt asks for a new port, so losing one to another process is not repeated.
    const int port = FreeLoopbackPort();
    Prepare(FProcess, ids);
    // Opening standard output truncates the file and standard error then appends to it, so the
    // log, and the error text made from it, covers the last attempt only.
    FProcess.setStandardOutputFile(FDir.filePath(QStringLiteral("server.log")));
    FProcess.setStandardErrorFile(FDir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    // Durability means nothing to a test: without syncs a database is created in milliseconds.
    FProcess.start(bin + QStringLiteral("/postgres"),
                   {QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(port),
                    QStringLiteral("-k"), FDir.path(), QStringLiteral("-c"),
                    QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
                    QStringLiteral("fsync=off"), QStringLiteral("-c"),
                    QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
                    QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                    QStringLiteral("max_connections=300")});
    FProcess.waitForStarted(10000);
    // Qt keeps connections in one registry for the whole process; the object's address keeps two
    // instances from replacing each other's entry.
    const QString name = QStringLiteral("vx_pg_probe_%1").arg(quintptr(this));
    bool up = false;
    {
        // The inner block ends the handle's life before removeDatabase, which warns about a
        // connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port);
        db.setUserName(AdminUser);
        db.setDatabaseName(QStringLiteral("postgres"));
        // The server refuses connections while it starts up, so opening is retried. The wait also
        // ends when the process is seen not running, hence the separate isOpen test.
        up =
            WaitFor([&] { return FProcess.state() == QProcess::NotRunning || db.open(); }, 30000) &&
            db.isOpen();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!up) {
        QFile log(FDir.filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        FError = QStringLiteral("postgres did not start: ") + QString::fromLocal8Bit(log.readAll());
        // The process must have ended before the next attempt, as a QProcess cannot be started
        // while it is running.
        FProcess.kill();
        FProcess.waitForFinished(5000);
        return false;
    }
    FPort = port;
    return true;
}

// Works over a short-lived connection to the "postgres" database, because PostgreSQL refuses to
// copy a template that has other sessions. For "shop" from "base" the statement is CREATE DATABASE
// "shop" TEMPLATE "base"; the quotes keep upper case, which PostgreSQL would otherwise fold to
// lower.
QString TPostgresProcess::CreateDatabase(const QString& name, const QString& templateName) {
    if (!Ok())
        return {};
    const QString connection = QStringLiteral("vx_pg_admin_%1").arg(quintptr(this));
    bool created = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(FPort);
        db.setUserName(AdminUser);
        db.setDatabaseName(QStringLiteral("postgres"));
        QSqlQuery q(db);
        const QString copy = templateName.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" TEMPLATE \"%1\"").arg(templateName);
        created = db.open() && q.exec(QStringLiteral("CREATE DATABASE \"%1\"%2").arg(name, copy));
        // A failed open leaves its text in the database's error and a refused statement in the
        // query's, so joining the two covers both cases.
        if (!created)
            FError = q.lastError().text() + db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return created ? QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                         .arg(AdminUser)
                         .arg(FPort)
                         .arg(name)
                   : QString();
}

TPostgresProcess& TPostgresProcess::Shared() {
    // A server that failed to start is kept too, so later callers get the same error instead of
    // another round of attempts. The routine runs when the application object is destroyed, and
    // clearing the pointer lets a later call start a new server.
    if (!GShared) {
        GShared = new TPostgresProcess;
        qAddPostRoutine([] {
            delete GShared;
            GShared = nullptr;
        });
    }
    return *GShared;
}

TRedisProcess::TRedisProcess() {
    Start();
}

TRedisProcess::~TRedisProcess() {
    Kill();
}

QString TRedisProcess::MissingText() {
    return QStringLiteral("redis-server is not installed; ./vx deps installs it (package "
                          "redis-server)");
}

// FPort is kept, so Url() stays valid across a restart, while Ok() turns false through the process
// state.
void TRedisProcess::Kill() {
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.kill();
    FProcess.waitForFinished(5000);
}

namespace {

QString RedisProgram() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("redis-server"));
    return onPath.isEmpty() ? QStandardPaths::findExecutable(
                                  QStringLiteral("redis-server"),
                                  {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")})
                            : onPath;
}

} // namespace

bool TRedisProcess::Installed() {
    return !RedisProgram().isEmpty();
}

bool TRedisProcess::Start() {
    const QString program = RedisProgram();
    if (program.isEmpty()) {
        FMissing = true;
        FError = MissingText();
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Until a start has succeeded each attempt picks a new port; after that FPort is reused,
        // so clients can reconnect to the address they know.
        const int port = FPort ? FPort : FreeLoopbackPort();
        // Empty ids mean no change of account, but the child still dies with its parent.
        Prepare(FProcess, {});
        FProcess.setStandardOutputFile(FDir.filePath(QStringLiteral("redis.log")),
                                       QIODevice::Append);
        FProcess.setStandardErrorFile(FDir.filePath(QStringLiteral("redis.log")),
                                      QIODevice::Append);
        FProcess.start(program,
                       {QStringLiteral("--port"), QString::number(port), QStringLiteral("--bind"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("--save"), QString(),
                        QStringLiteral("--appendonly"), QStringLiteral("no"),
                        QStringLiteral("--protected-mode"), QStringLiteral("no"),
                        QStringLiteral("--dir"), FDir.path()});
        FProcess.waitForStarted(10000);
        const bool up = WaitFor(
            [&] {
                if (FProcess.state() == QProcess::NotRunning)
                    return true;
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
                if (!probe.waitForConnected(200))
                    return false;
                // An accepted connection alone does not prove readiness. The +PONG reply shows
                // that Redis itself is on this port and serving commands.
                probe.write("PING\r\n");
                return probe.waitForReadyRead(500) && probe.readAll().startsWith("+PONG");
            },
            20000);
        // The wait also reports true for a process that has ended, so the state has to be checked
        // as well.
        if (up && FProcess.state() == QProcess::Running) {
            FPort = port;
            return true;
        }
        Kill();
    }
    QFile log(FDir.filePath(QStringLiteral("redis.log")));
    log.open(QIODevice::ReadOnly);
    FError = QStringLiteral("redis-server did not start: ") + QString::fromLocal8Bit(log.readAll());
    return false;
}
