#pragma once

// What differs between the back office's two database engines, SQL Server (through ODBC) and
// SQLite (the embedded default, natively or through an ODBC driver): the goods test, the day of a
// date-time, text concatenation and reading back the key of an inserted row. Everything else the
// back office sends is plain SQL that both engines run.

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

class TSqlDialect {
public:
    // SQLite for the QSQLITE driver and for ODBC connections through an SQLite driver.
    static TSqlDialect Of(const QSqlDatabase& Db);
    static TSqlDialect Sqlite() { return TSqlDialect(true, false); }
    static TSqlDialect SqlServer() { return TSqlDialect(false, true); }

    bool IsSqlite() const { return FSqlite; }
    // An ODBC connection runs one result at a time: a query is read whole before the next one.
    bool ReadsWhole() const { return FOdbc; }

    // True when the comma list in `GoodsColumn` shares a code with the list bound to its "?".
    QString GoodsMatch(const QString& GoodsColumn) const;
    // The calendar day of a date-time, as a date-time at 00:00.
    QString DayOf(const QString& Expr) const;
    QString Concat(const QStringList& Parts) const;
    // INSERT of `Columns` (one "?" each); on SQL Server it returns the new row's `Key`.
    QString Insert(const QString& Table, const QStringList& Columns, const QString& Key) const;
    // Where the insert returns no key: the statement that reads it right after the insert.
    QString InsertedKey(const QString& Table, const QString& Key) const;

private:
    TSqlDialect(bool Sqlite, bool Odbc)
        : FSqlite(Sqlite)
        , FOdbc(Odbc) {}
    bool FSqlite;
    bool FOdbc;
};

// A LIKE pattern (with LikeEscape) matching texts that begin with `Text` literally.
QString LikePrefix(const QString& Text);
inline const QString LikeEscape = QStringLiteral(" ESCAPE '\\'");
