#pragma once

// One database connection of the server: SQLite (WAL) by default, SQL Server through ODBC when a
// connection string is set, PostgreSQL (the database that several servers share) when its address
// is set. Creates and upgrades the schema from the numbered version scripts of the engine.

#include "shell/uSqlDialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

struct TServerSettings;
struct sqlite3;
struct sqlite3_stmt;

class TServerDatabase {
public:
    TServerDatabase();
    ~TServerDatabase();
    TServerDatabase(const TServerDatabase&) = delete;
    TServerDatabase& operator=(const TServerDatabase&) = delete;

    bool Open(const TServerSettings& settings, QString* error);
    // Applies every version script newer than the database's version.
    bool InitSchema(QString* error);
    bool HasSchema();
    int SchemaVersion();
    // A row of room history written and rolled back: false, with the reason, when the database
    // takes no writes (a read-only file or folder, a role without rights).
    bool CheckWritable(QString* error);
    const TSqlDialect& Dialect() const { return FDialect; }
    QSqlDatabase& Db() { return FDb; }

    // Prepares and runs `sql` with positional values. A failure is logged and returns false.
    bool Exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid value.
    QVariant Scalar(const QString& sql, const QVariantList& values = {});
    // Runs `sql`, prepared once on this connection and kept, with new values (statements run
    // for every message); nullptr on failure, which is logged.
    QSqlQuery* Prepared(const QString& sql, const QVariantList& values);
    // Scalar through a kept statement.
    QVariant PreparedScalar(const QString& sql, const QVariantList& values = {});
    // On SQLite, the connection's own handle and `sql` (a literal, kept by its address) prepared
    // on it once and kept, reset and cleared, for statements run for every row; nullptr elsewhere
    // or on failure, which is logged.
    sqlite3* SqliteHandle();
    sqlite3_stmt* SqlitePrepared(const char* sql);
    // Inserts a row of `columns` and returns its new `key`, or an invalid value on failure.
    QVariant Insert(const QString& table, const QStringList& columns, const QVariantList& values,
                    const QString& key);

    static constexpr int LatestVersion = 5;

private:
    QString FName;
    QSqlDatabase FDb;
    TSqlDialect FDialect = TSqlDialect::Sqlite();
    QHash<QString, QSqlQuery> FPrepared;
    QHash<const char*, sqlite3_stmt*> FSqlitePrepared; // finalized before the connection closes
};
