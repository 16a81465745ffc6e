#pragma once

// The back-office data module: the one connection to the firm's database, opened only on
// demand, on which each back-office window opens datasets of its own. Its settings are VXOption.ini
// section [Database]: Driver ("QODBC", SQL Server through the ODBC driver named by OdbcDriver;
// "QSQLITE", a database file; or "QPSQL", the PostgreSQL database that chat servers of a cluster
// share), Server and Port (default 1369, 5432 for QPSQL), User and Password (a database login; the
// password is never logged or shown), Database (the file for QSQLITE; for SQL Server and
// PostgreSQL empty means the login's default database). The connection is composed from them
// each time it is opened.

#include "backoffice/uDataSet.h"
#include "shell/uSqlDialect.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

struct TLoginValues;

class TdmMain : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 1369;
    static constexpr int DefaultPostgresPort = 5432;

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
    // The goods function for SQLite reached through ODBC, a loadable extension.
    QString SqliteExtension;

    void LoadSettings(const QString& ConfigFile);
    // The ODBC connection text; values are quoted so none can add attributes of its own.
    QString ConnectionString() const;

    // Opens the connection (reading the settings first) unless it is open. False with LastError.
    bool Open();
    // Closes every dataset and the connection, unless a window keeps the connection open.
    void Close();
    bool Connected() const;
    QString LastError() const { return FLastError; }
    // The connection adcVXdb; valid while the module exists.
    QSqlDatabase adcVXdb() const;
    TSqlDialect Dialect() const { return TSqlDialect::Of(adcVXdb()); }
    // A window whose datasets must outlive other windows' Close keeps the connection open until
    // it is destroyed.
    void KeepOpen(QObject* Holder);
    // The holder no longer keeps the connection open (a window closing it as it goes).
    void Release(QObject* Holder);

    // The logged-in user's values (set by the main window at login).
    static const TLoginValues& UserValues();

    // A dataset on the connection for one window, named as the window knows it (its coded
    // fields and the table it posts to follow the name), deleted with `Owner` (by the caller
    // when null). Close closes it.
    TDataSet* NewDataSet(const char* Name, QObject* Owner);
    // … the departments in code order.
    TDataSet* NewDepts(QObject* Owner);

private:
    QString FConnectionName;
    QString FLastError;
    QList<QPointer<TDataSet>> FDataSets; // the windows'; gone with them
    QSet<QObject*> FHolders;
};

// The single instance, created at program start.
extern TdmMain* dmMain;
