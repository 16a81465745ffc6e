#pragma once

// Real PostgreSQL and Redis servers for tests and benchmarks: each in a temporary folder of its
// own, on a free loopback port, ended with the process that started it. PostgreSQL refuses to run
// as root, so as root its folder and processes belong to the "postgres" user (or "nobody").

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
    // Creates a database (a copy of `templateName` when given) and returns its address
    // (postgresql://…), or "" on failure.
    QString CreateDatabase(const QString& name, const QString& templateName = {});

    // The one server of the process, started on first use and ended when the application ends.
    static TPostgresProcess& Shared();
    // What tells a test run without the programs that it was skipped, and why.
    static QString MissingText();
    static bool Installed();

private:
    bool Start();

    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
    bool FMissing = false;
    QString FError;
};

class TRedisProcess {
public:
    TRedisProcess();
    ~TRedisProcess();
    TRedisProcess(const TRedisProcess&) = delete;
    TRedisProcess& operator=(const TRedisProcess&) = delete;

    bool Ok() const { return FProcess.state() == QProcess::Running && FPort != 0; }
    bool Missing() const { return FMissing; }
    QString Error() const { return FError; }
    int Port() const { return FPort; }
    qint64 ProcessId() const { return FProcess.processId(); }
    QString Url() const { return QStringLiteral("redis://127.0.0.1:%1").arg(FPort); }
    // Ends the server at once (nothing of its data survives), and starts it again on the same port.
    void Kill();
    bool Start();

    static QString MissingText();
    static bool Installed();

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
    bool FMissing = false;
    QString FError;
};

// A free loopback port at the time of asking.
int FreeLoopbackPort();
