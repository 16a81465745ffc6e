#pragma once

// The back-office data module: the one connection to the firm's database, opened only on
// demand. Its settings are VXOption.ini section [Database]: Driver ("QODBC", SQL Server through
// the ODBC driver named by OdbcDriver; or "QSQLITE", a database file), Server and Port (default
// 1369), User and Password (a database login), Database (the file for QSQLITE; for SQL Server
// empty means the login's default database). The connection is composed from them each time it
// is opened.

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class TdmMain : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 1369;

    explicit TdmMain(QObject* Parent = nullptr);
    ~TdmMain() override;

    // Settings, read at each Open from the main settings file.
    QString Driver;
    QString OdbcDriver;
    QString Server;
    int Port = DefaultPort;
    QString User;
    QString Password;
    QString Database;

    void LoadSettings(const QString& ConfigFile);
    // The ODBC connection text; values are quoted so none can add attributes of its own.
    QString ConnectionString() const;

    // Opens the connection (reading the settings first) unless it is open. False with LastError.
    bool Open();
    void Close();
    bool Connected() const;
    QString LastError() const { return FLastError; }
    // The connection adcVXdb; valid while the module exists.
    QSqlDatabase adcVXdb() const;

private:
    QString FConnectionName;
    QString FLastError;
};

// The single instance, created at program start.
extern TdmMain* dmMain;
