#pragma once

// What differs between the three database engines of the firm's database, for the chat server and
// the back office alike: SQLite (the embedded default, natively or through an ODBC driver), SQL
// Server (through ODBC) and PostgreSQL (Qt's QPSQL driver, the database several chat servers
// share). Everything else either of them sends is plain SQL that all three run.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// A statement and the values bound to its "?" markers, in order.
struct TSqlText {
    QString Sql;
    QVariantList Params;

    TSqlText& Add(const QString& Text, const QVariantList& Values = {});
};

enum class TSqlEngine { Sqlite, SqlServer, Postgres };

class TSqlDialect {
public:
    // SQLite for the QSQLITE driver and for ODBC connections through an SQLite driver, PostgreSQL
    // for QPSQL, SQL Server for any other ODBC connection.
    static TSqlDialect Of(const QSqlDatabase& Db);
    static TSqlDialect Sqlite() { return TSqlDialect(TSqlEngine::Sqlite, false); }
    static TSqlDialect SqlServer() { return TSqlDialect(TSqlEngine::SqlServer, true); }
    static TSqlDialect Postgres() { return TSqlDialect(TSqlEngine::Postgres, false); }

    TSqlEngine Engine() const { return FEngine; }
    bool IsSqlite() const { return FEngine == TSqlEngine::Sqlite; }
    bool IsPostgres() const { return FEngine == TSqlEngine::Postgres; }
    // An ODBC connection runs one result at a time: a query is read whole before the next one.
    bool ReadsWhole() const { return FOdbc; }
    // The folder of the engine's schema scripts under db/.
    QString SchemaFolder() const;
    // The name the engine's catalogue gives a table created under an unquoted `Name`
    // (PostgreSQL folds it to lower case), for looking up its columns.
    QString TableName(const QString& Name) const;

    // A value as the engine's driver binds it: flags (bit columns; smallint on PostgreSQL, which
    // takes no boolean there) go as 0 or 1.
    static QVariant Bound(const QVariant& Value);

    // True when the comma list in `GoodsColumn` shares a code with the list bound to its "?".
    QString GoodsMatch(const QString& GoodsColumn) const;
    // The calendar day of a date-time, as a date-time at 00:00.
    QString DayOf(const QString& Expr) const;
    QString Concat(const QStringList& Parts) const;
    // INSERT of `Rows` rows of `Columns` (one "?" each); on SQL Server and PostgreSQL it returns
    // the new rows' `Key`, in the order of the rows.
    QString Insert(const QString& Table, const QStringList& Columns, const QString& Key,
                   int Rows = 1) const;
    // Where the insert returns no key: the statement that reads it right after the insert.
    QString InsertedKey(const QString& Table, const QString& Key) const;
    // `Sql` with "%TOP%" after its SELECT and "%LIMIT%" at its end, keeping `Count` rows.
    QString Limited(QString Sql, int Count) const;
    // " LIKE " as SQLite and SQL Server's usual collations compare: without regard to case.
    QString Like() const;
    // An ORDER BY term with nulls lowest, where SQLite and SQL Server put them (PostgreSQL puts
    // them highest).
    QString Order(const QString& Expr, bool Descending = false) const;
    // What a new connection runs first: on PostgreSQL, this program's time zone, in which the
    // date-times without a zone that every engine stores are read and written.
    QList<TSqlText> SessionStatements() const;

private:
    TSqlDialect(TSqlEngine Engine, bool Odbc)
        : FEngine(Engine)
        , FOdbc(Odbc) {}
    TSqlEngine FEngine;
    bool FOdbc;
};

// A LIKE pattern (with LikeEscape) matching texts that begin with `Text` literally.
QString LikePrefix(const QString& Text);
// … texts that hold `Text` anywhere.
QString LikeContains(const QString& Text);
inline const QString LikeEscape = QStringLiteral(" ESCAPE '\\'");
