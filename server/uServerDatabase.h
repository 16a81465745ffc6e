#pragma once

// The one database connection of the server: SQLite (WAL) by default, SQL Server through ODBC when
// a connection string is set. Creates and upgrades the schema from the numbered version scripts.

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlQuery;
struct TServerSettings;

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
    bool IsSqlite() const { return FSqlite; }
    QSqlDatabase& Db() { return FDb; }

    // Prepares and runs `sql` with positional values. A failure is logged and returns false.
    bool Exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid value.
    QVariant Scalar(const QString& sql, const QVariantList& values = {});
    // "LIMIT n" for SQLite, "TOP n" for SQL Server: `sql` holds "%TOP%" and "%LIMIT%".
    QString Limited(QString sql, int count) const;

    static constexpr int LatestVersion = 4;

private:
    QString FName;
    QSqlDatabase FDb;
    bool FSqlite = true;
};
