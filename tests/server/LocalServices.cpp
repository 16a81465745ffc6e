/*
 * Starts throwaway PostgreSQL and Redis servers on loopback for tests. Both follow one path: find
 * the program, put secrets into owner-only files, take a free port, start the child through
 * Prepare() and poll until it answers a real login. A failed start leaves its reason in FError,
 * and a missing program also sets FMissing. PostgreSQL gets its node role once after initdb, and
 * databases are then made through the superuser. Redis can be killed and started again with the
 * same port, passwords and folder.
 */
#include "LocalServices.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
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
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The newest installed PostgreSQL's server programs (Debian keeps them off the PATH).
QString PostgresBinDir() {
    // A folder named in VX_PG_BINDIR wins and is taken as it stands. Otherwise versions are
    // compared as numbers, so 10 beats 9, and a folder without an executable postgres is passed
    // over.
    const QString given = qEnvironmentVariable("VX_PG_BINDIR");
    if (!given.isEmpty())
        return given;
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    int bestVersion = -1;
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
    uid_t Uid = 0;
    gid_t Gid = 0;
};

TAccountIds ServiceAccount() {
    // Zeros come back both when we are not root and when neither account exists; Prepare() then
    // leaves the account as it is.
    if (geteuid() != 0)
        return {};
    for (const char* name : {"postgres", "nobody"})
        if (const passwd* pw = getpwnam(name))
            return {pw->pw_uid, pw->pw_gid};
    return {};
}

// The temporary folder, unless the server's account (when we are root) cannot enter one of the
// folders above it (root's own, say): then /tmp.
QString ReachableTempPath() {
    const QString temp = QDir::tempPath();
    if (geteuid() != 0)
        return temp;
    for (QDir dir(temp);;) {
        // Reaching a folder needs the execute bit on it and on those above, so the walk goes up to
        // the root and stops at the first one closed to others. With /root/tmp, and /root at mode
        // 0700, the answer is /tmp.
        struct stat st {};
        if (::stat(QFile::encodeName(dir.absolutePath()).constData(), &st) != 0 ||
            !(st.st_mode & S_IXOTH))
            return QStringLiteral("/tmp");
        if (dir.isRoot() || !dir.cdUp())
            return temp;
    }
}

// A password made for one run: 128 random bits, URL-safe.
QString NewSecret() {
    // Four 32-bit words are 16 bytes, which give 22 characters once the padding is left off. The
    // alphabet holds no quote or space, which AddNodeRole() and the Redis login line count on.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Writes `text` into a file that only its owner may read.
bool WriteSecretFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    // The permissions are narrowed while the file is still empty, before the secret goes in. The
    // flush makes a failed write show up in the result.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    return f.write(text) == text.size() && f.flush();
}

// The child becomes `ids` (when set) and dies with its parent, however the test ends.
void Prepare(QProcess& process, TAccountIds ids) {
    // Runs in the child between fork and exec. Groups and gid must change before the uid, because
    // afterwards the right to change them is gone. On failure the child ends instead of running
    // the program as root.
    process.setChildProcessModifier([ids] {
        if (ids.Uid != 0) {
            if (setgroups(0, nullptr) != 0 || setgid(ids.Gid) != 0 || setuid(ids.Uid) != 0)
                _exit(126);
        }
        // Comes after the account change, since Linux clears this setting when the effective ids
        // change. The signal is tied to the thread that started the child, so that thread must
        // live as long as the server is needed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

// Asks at least once. The time is checked between calls, so a slow `ready` can run past the limit.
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

const QString NodeRole = QStringLiteral("vornex");
const QString BootstrapRole = QStringLiteral("postgres");

TPostgresProcess* GShared = nullptr;

// A connection to the server on loopback as `user`; the caller opens and removes it.
QSqlDatabase Connection(const QString& name, int port, const QString& user,
                        const QString& password) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(QStringLiteral("postgres"));
    return db;
}

} // namespace

int FreeLoopbackPort() {
    // Port 0 lets the system choose. The probe gives the port up on return, so another program may
    // take it before the server does; the callers therefore try more than once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TPostgresProcess::TPostgresProcess()
    : FDir(ReachableTempPath() + QStringLiteral("/vx-pg-XXXXXX"))
    , FPassword(NewSecret())
    , FSuperPassword(NewSecret()) {
    // The work is in the condition: up to three starts, ending at the first that succeeds or when
    // the programs are missing, which another try would not change.
    for (int attempt = 0; attempt < 3 && !Start() && !FMissing; ++attempt) {
    }
}

TPostgresProcess::~TPostgresProcess() {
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

QString TPostgresProcess::User() {
    return NodeRole;
}

QString TPostgresProcess::SuperUser() {
    return BootstrapRole;
}

// A cluster whose every connection, local or TCP, needs a scram-sha-256 password; the bootstrap
// superuser's comes from a file that is gone once initdb is done.
bool TPostgresProcess::Initialise(const QString& bin, const QString& data) {
    const TAccountIds ids = ServiceAccount();
    const QString pwfile = FDir.filePath(QStringLiteral("pwfile"));
    // initdb runs as the service account, so the file, readable by its owner alone, has to be
    // handed over to it.
    if (!WriteSecretFile(pwfile, FSuperPassword.toUtf8()) ||
        (ids.Uid != 0 && ::chown(QFile::encodeName(pwfile).constData(), ids.Uid, ids.Gid) != 0)) {
        FError = QStringLiteral("cannot write the superuser's password file");
        return false;
    }
    QProcess init;
    Prepare(init, ids);
    init.setProcessChannelMode(QProcess::MergedChannels);
    init.start(bin + QStringLiteral("/initdb"),
               {QStringLiteral("-D"), data, QStringLiteral("-U"), BootstrapRole,
                QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--pwfile=") + pwfile,
                QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                QStringLiteral("--no-sync")});
    const bool done = init.waitForFinished(120000) && init.exitCode() == 0;
    QFile::remove(pwfile);
    if (!done)
        FError = QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(init.readAll());
    return done;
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
    // initdb creates the data folder in here under that account, and the server puts its socket
    // here.
    if (ids.Uid != 0 &&
        ::chown(QFile::encodeName(FDir.path()).constData(), ids.Uid, ids.Gid) != 0) {
        FError = QStringLiteral("cannot hand the data folder to the server's account");
        return false;
    }
    const QString data = FDir.filePath(QStringLiteral("data"));
    const bool fresh = !QFileInfo::exists(data);
    if (fresh && !Initialise(bin, data))
        return false;
    // Stays set until the role is made. If attempt one runs initdb but the server does not come
    // up, attempt two finds the data folder, so `fresh` is false, yet the role is still to be
    // added.
    FRoleMissing = FRoleMissing || fresh;
    const int port = FreeLoopbackPort();
    Prepare(FProcess, ids);
    // This call empties the log at each start and the next one appends to it, so FError shows the
    // output of the last attempt alone.
    FProcess.setStandardOutputFile(FDir.filePath(QStringLiteral("server.log")));
    FProcess.setStandardErrorFile(FDir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    // Durability means nothing to a test: without syncs a database is created in milliseconds.
    FProcess.start(bin + QStringLiteral("/postgres"),
                   {QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(port),
                    QStringLiteral("-k"), FDir.path(), QStringLiteral("-c"),
                    QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
                    QStringLiteral("password_encryption=scram-sha-256"), QStringLiteral("-c"),
                    QStringLiteral("fsync=off"), QStringLiteral("-c"),
                    QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
                    QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                    QStringLiteral("max_connections=300")});
    FProcess.waitForStarted(10000);
    const QString name = QStringLiteral("vx_pg_probe_%1").arg(quintptr(this));
    bool up = false;
    {
        // The block lets go of `db` before removeDatabase(), which must not run while the
        // connection is in use.
        QSqlDatabase db = Connection(name, port, BootstrapRole, FSuperPassword);
        // A stopped process counts as ready too, so db.isOpen() has to confirm that the wait ended
        // in a login. The password made for this run also tells our server from another on the
        // same port.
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
        FProcess.kill();
        FProcess.waitForFinished(5000);
        return false;
    }
    // AddNodeRole() connects through FPort, so it is set first and taken back if the role fails.
    FPort = port;
    if (!FRoleMissing || AddNodeRole()) {
        FRoleMissing = false;
        return true;
    }
    FPort = 0;
    FProcess.kill();
    FProcess.waitForFinished(5000);
    return false;
}

namespace {

// Runs `statement` as the bootstrap superuser; returns the error, or "" when it worked.
QString Administer(const QString& name, int port, const QString& password,
                   const QString& statement) {
    QString error;
    {
        QSqlDatabase db = Connection(name, port, BootstrapRole, password);
        QSqlQuery q(db);
        if (!db.open() || !q.exec(statement))
            error = q.lastError().text() + db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

// The role the nodes log in as: no superuser, no roles or databases of its own making; it owns
// the databases made for it. Its password is generated URL-safe text, so it quotes as it is.
bool TPostgresProcess::AddNodeRole() {
    // The role may not create databases, so CreateDatabase() has to work as the superuser too.
    FError = Administer(QStringLiteral("vx_pg_role_%1").arg(quintptr(this)), FPort, FSuperPassword,
                        QStringLiteral("CREATE ROLE \"%1\" LOGIN NOSUPERUSER NOCREATEDB "
                                       "NOCREATEROLE PASSWORD '%2'")
                            .arg(NodeRole, FPassword));
    return FError.isEmpty();
}

QString TPostgresProcess::CreateDatabase(const QString& name, const QString& templateName) {
    // Names go between double quotes as they come, so they must not contain one. Name a and
    // template t run CREATE DATABASE "a" OWNER "vornex" TEMPLATE "t"; PostgreSQL refuses the copy
    // while others are connected to the template. The URL returned leaves out the password, and an
    // empty string means failure.
    if (!Ok())
        return {};
    const QString copy =
        templateName.isEmpty() ? QString() : QStringLiteral(" TEMPLATE \"%1\"").arg(templateName);
    FError = Administer(
        QStringLiteral("vx_pg_admin_%1").arg(quintptr(this)), FPort, FSuperPassword,
        QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\"%3").arg(name, NodeRole, copy));
    return FError.isEmpty() ? QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                                  .arg(NodeRole)
                                  .arg(FPort)
                                  .arg(name)
                            : QString();
}

TPostgresProcess& TPostgresProcess::Shared() {
    // The first call pays for initdb and the start. The post routine runs as the QCoreApplication
    // is destroyed, and clearing GShared keeps a later call from using a deleted object.
    if (!GShared) {
        GShared = new TPostgresProcess;
        qAddPostRoutine([] {
            delete GShared;
            GShared = nullptr;
        });
    }
    return *GShared;
}

TRedisProcess::TRedisProcess(bool persistent)
    : FPassword(NewSecret())
    , FInspectorPassword(NewSecret())
    , FPersistent(persistent) {
    Start();
}

TRedisProcess::~TRedisProcess() {
    Kill();
}

QString TRedisProcess::MissingText() {
    return QStringLiteral("redis-server is not installed; ./vx deps installs it (package "
                          "redis-server)");
}

void TRedisProcess::Kill() {
    if (FProcess.state() == QProcess::NotRunning)
        return;
    // Redis gets no chance to save on the way out. FPort, the settings and the folder stay, so a
    // later Start() comes back on the same port, and a persistent server finds its append-only
    // file.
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

TRedisAddress TRedisProcess::Inspector() const {
    TRedisAddress out;
    out.Host = QStringLiteral("127.0.0.1");
    out.Port = FPort;
    out.User = QStringLiteral("inspector");
    out.Password = FInspectorPassword;
    return out;
}

// The server's settings that hold secrets: the default user off, the nodes' ACL user as
// ./vx cluster makes it, and the tests' own user; passwords stored as their SHA-256.
bool TRedisProcess::WriteConfig() {
    QFile rules(QStringLiteral(VX_REDIS_ACL));
    if (!rules.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("cannot read ") + rules.fileName();
        return false;
    }
    QByteArray node;
    // The last line beginning with "user " is taken. trimmed() cuts the line end, so that the
    // password hash, added as " #" and 64 hex digits, lands on the same line.
    for (const QByteArray& line : rules.readAll().split('\n'))
        if (line.startsWith("user "))
            node = line.trimmed();
    const auto hashed = [](const QString& password) {
        return " #" +
               QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
    };
    const QByteArray config = "user default off\n" + node + hashed(FPassword) +
                              "\nuser inspector on ~* &* +@all" + hashed(FInspectorPassword) + '\n';
    if (node.isEmpty() || !WriteSecretFile(FDir.filePath(QStringLiteral("redis.conf")), config)) {
        FError = QStringLiteral("cannot write the Redis settings");
        return false;
    }
    return true;
}

bool TRedisProcess::Start() {
    const QString program = RedisProgram();
    if (program.isEmpty()) {
        FMissing = true;
        FError = MissingText();
        return false;
    }
    if (!QFileInfo::exists(FDir.filePath(QStringLiteral("redis.conf"))) && !WriteConfig())
        return false;
    const QByteArray hello = "AUTH vornex " + FPassword.toUtf8() + "\r\nPING\r\n";
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Once a start has worked the port is kept, and clients find the server again after
        // Kill(). Before that, each attempt draws a new one.
        const int port = FPort ? FPort : FreeLoopbackPort();
        Prepare(FProcess, {});
        FProcess.setStandardOutputFile(FDir.filePath(QStringLiteral("redis.log")),
                                       QIODevice::Append);
        FProcess.setStandardErrorFile(FDir.filePath(QStringLiteral("redis.log")),
                                      QIODevice::Append);
        FProcess.start(
            program, {FDir.filePath(QStringLiteral("redis.conf")), QStringLiteral("--port"),
                      QString::number(port), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("--save"), QString(), QStringLiteral("--appendonly"),
                      FPersistent ? QStringLiteral("yes") : QStringLiteral("no"),
                      QStringLiteral("--appendfsync"), QStringLiteral("everysec"),
                      QStringLiteral("--protected-mode"), QStringLiteral("no"),
                      QStringLiteral("--dir"), FDir.path()});
        FProcess.waitForStarted(10000);
        // Waits for an answer rather than an open port, since another program may hold the port,
        // and Redis answers PING with an error while it is loading its data. +OK and +PONG with
        // their line ends are 5 + 7 = 12 bytes, where the reading stops.
        const bool up = WaitFor(
            [&] {
                if (FProcess.state() == QProcess::NotRunning)
                    return true;
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
                if (!probe.waitForConnected(200))
                    return false;
                probe.write(hello);
                QByteArray answer;
                while (answer.size() < 12 && probe.waitForReadyRead(500))
                    answer += probe.readAll();
                return answer.startsWith("+OK\r\n+PONG");
            },
            20000);
        // `up` is also true for a process that has stopped, so its state is asked again.
        if (up && FProcess.state() == QProcess::Running) {
            FPort = port;
            return true;
        }
        Kill();
    }
    // The log is appended to, so this text holds the output of earlier attempts as well.
    QFile log(FDir.filePath(QStringLiteral("redis.log")));
    log.open(QIODevice::ReadOnly);
    FError = QStringLiteral("redis-server did not start: ") + QString::fromLocal8Bit(log.readAll());
    return false;
}
