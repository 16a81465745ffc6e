#pragma once

// Real PostgreSQL and Redis servers for tests and benchmarks: each in a temporary folder of its
// own, on a free loopback port, ended with the process that started it, and closed as ./vx cluster
// closes them: generated passwords, PostgreSQL with scram-sha-256 only and the nodes' role owning
// its databases without being a superuser, Redis with its default user off and the nodes' ACL
// user (demo/cluster/redis-acl.conf). PostgreSQL refuses to run as root, so as root its folder
// and processes belong to the "postgres" user (or "nobody").

#include "cluster/uRedisClient.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TPostgresProcess {
public:
    TPostgresProcess();
    ~TPostgresProcess();
    TPostgresProcess(const TPostgresProcess&) = delete;
    TPostgresProcess& operator=(const TPostgresProcess&) = delete;

    // Whether the server runs; otherwise Error() says why, and Missing() whether it is because the
    // server's programs are not installed.
    bool Ok() const { return FPort != 0; }
    bool Missing() const { return FMissing; }
    QString Error() const { return FError; }
    int Port() const { return FPort; }
    // The folder of the server's Unix socket.
    QString SocketDir() const { return FDir.path(); }
    // Creates a database owned by the nodes' role (a copy of `templateName` when given) and
    // returns its address (postgresql://vornex@…, without the password), or "" on failure.
    QString CreateDatabase(const QString& name, const QString& templateName = {});
    // The nodes' role and its password, which goes into the settings ([Database] Password).
    static QString User();
    QString Password() const { return FPassword; }
    // The bootstrap superuser, for the test's own administration only.
    static QString SuperUser();
    QString SuperPassword() const { return FSuperPassword; }

    // The one server of the process, started on first use and ended when the application ends.
    static TPostgresProcess& Shared();
    // What tells a test run without the programs that it was skipped, and why.
    static QString MissingText();
    static bool Installed();

private:
    bool Start();
    bool Initialise(const QString& bin, const QString& data);
    bool AddNodeRole();

    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
    bool FMissing = false;
    QString FError;
    QString FPassword;
    QString FSuperPassword;
    bool FRoleMissing = false; // until the nodes' role is made in a fresh cluster
};

class TRedisProcess {
public:
    // `persistent`: with an append-only file (synced every second), so that its data survives Kill.
    explicit TRedisProcess(bool persistent = false);
    ~TRedisProcess();
    TRedisProcess(const TRedisProcess&) = delete;
    TRedisProcess& operator=(const TRedisProcess&) = delete;

    bool Ok() const { return FProcess.state() == QProcess::Running && FPort != 0; }
    bool Missing() const { return FMissing; }
    QString Error() const { return FError; }
    int Port() const { return FPort; }
    qint64 ProcessId() const { return FProcess.processId(); }
    // The nodes' address (their ACL user, no password) and password ([Cluster] Password).
    QString Url() const { return QStringLiteral("redis://vornex@127.0.0.1:%1").arg(FPort); }
    QString Password() const { return FPassword; }
    // A user with every right, for tests that look into Redis or try the client's own commands.
    TRedisAddress Inspector() const;
    // Ends the server at once (nothing of its data survives unless persistent), and starts it
    // again on the same port.
    void Kill();
    bool Start();

    static QString MissingText();
    static bool Installed();

private:
    bool WriteConfig();

    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
    bool FMissing = false;
    QString FError;
    QString FPassword;
    QString FInspectorPassword;
    bool FPersistent = false;
};

// A free loopback port at the time of asking.
int FreeLoopbackPort();
