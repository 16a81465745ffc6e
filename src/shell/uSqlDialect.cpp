/*
 * Turns one engine choice, fixed when a dialect is made, into the SQL fragments that differ
 * between engines. The choice comes from the connection's driver, and the returned texts carry "?"
 * markers whose values the caller binds in order. Insert and InsertedKey form a pair: where the
 * insert does not hand back its key, the second gives the statement to run next on the same
 * connection. Patterns from LikePrefix and LikeContains hold backslash escapes, so the comparison
 * has to end with LikeEscape.
 */
#include "shell/uSqlDialect.h"

#include <QTimeZone>

TSqlText& TSqlText::Add(const QString& Text, const QVariantList& Values) {
    Sql += Text;
    Params += Values;
    return *this;
}

TSqlDialect TSqlDialect::Of(const QSqlDatabase& Db) {
    const QString driver = Db.driverName();
    if (driver == QLatin1String("QPSQL"))
        return Postgres();
    const bool odbc = driver == QLatin1String("QODBC");
    // A driver that is neither QPSQL nor QODBC counts as native SQLite. For ODBC the database name
    // decides: one holding "SQLite3" gives SQLite with the ODBC flag still set, so ReadsWhole
    // stays true for it.
    const bool sqlite =
        !odbc || Db.databaseName().contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
    return TSqlDialect(sqlite ? TSqlEngine::Sqlite : TSqlEngine::SqlServer, odbc);
}

QString TSqlDialect::SchemaFolder() const {
    if (FEngine == TSqlEngine::Sqlite)
        return QStringLiteral("sqlite");
    return FEngine == TSqlEngine::SqlServer ? QStringLiteral("mssql") : QStringLiteral("postgres");
}

QString TSqlDialect::TableName(const QString& Name) const {
    return FEngine == TSqlEngine::Postgres ? Name.toLower() : Name;
}

QVariant TSqlDialect::Bound(const QVariant& Value) {
    if (Value.typeId() == QMetaType::Bool)
        return Value.toBool() ? 1 : 0;
    return Value;
}

QString TSqlDialect::GoodsMatch(const QString& GoodsColumn) const {
    // SQLite and PostgreSQL have the function as a scalar counting the shared codes; on SQL
    // Server it is the table-valued function of the schema.
    if (FEngine != TSqlEngine::SqlServer)
        return QStringLiteral("ufn_GetTradeGoods(%1, ?) > 0").arg(GoodsColumn);
    return QStringLiteral("EXISTS (SELECT 1 FROM dbo.ufn_GetTradeGoods(%1, ?))").arg(GoodsColumn);
}

QString TSqlDialect::DayOf(const QString& Expr) const {
    // SQLite keeps date-times as ISO texts: their first ten characters are the day.
    if (FEngine == TSqlEngine::Sqlite)
        return QStringLiteral("substr(%1, 1, 10)").arg(Expr);
    if (FEngine == TSqlEngine::Postgres)
        return QStringLiteral("date_trunc('day', %1)").arg(Expr);
    // DATEDIFF counts the days since day 0 and DATEADD adds them back to it, which drops the time:
    // 1900-01-03 15:30 gives 2, then 1900-01-03 00:00.
    return QStringLiteral("DATEADD(day, DATEDIFF(day, 0, %1), 0)").arg(Expr);
}

QString TSqlDialect::Concat(const QStringList& Parts) const {
    return QLatin1Char('(') +
           Parts.join(FEngine == TSqlEngine::SqlServer ? QLatin1String(" + ")
                                                       : QLatin1String(" || ")) +
           QLatin1Char(')');
}

QString TSqlDialect::Insert(const QString& Table, const QStringList& Columns, const QString& Key,
                            int Rows) const {
    QStringList marks;
    for (qsizetype i = 0; i < Columns.size(); ++i)
        marks << QStringLiteral("?");
    QStringList rows;
    // Two columns and three rows end as "VALUES (?, ?), (?, ?), (?, ?)"; a row count below 1 still
    // gives one row.
    for (int i = 0; i < qMax(1, Rows); ++i)
        rows << marks.join(QLatin1String(", "));
    // OUTPUT has to stand before VALUES and RETURNING after it, so each has its own slot and at
    // most one is filled.
    const QString output =
        FEngine == TSqlEngine::SqlServer ? QStringLiteral(" OUTPUT INSERTED.") + Key : QString();
    const QString returning =
        FEngine == TSqlEngine::Postgres ? QStringLiteral(" RETURNING ") + Key : QString();
    if (Columns.isEmpty())
        return QStringLiteral("INSERT INTO %1%2 DEFAULT VALUES%3").arg(Table, output, returning);
    return QStringLiteral("INSERT INTO %1 (%2)%3 VALUES (%4)%5")
        .arg(Table, Columns.join(QLatin1String(", ")), output, rows.join(QLatin1String("), (")),
             returning);
}

// last_insert_rowid reports the connection's latest insert, so another insert in between would
// change the answer. After an insert of several rows it names the last one.
QString TSqlDialect::InsertedKey(const QString& Table, const QString& Key) const {
    // The SQLite ODBC driver returns no rows from INSERT … RETURNING, so both SQLite paths read
    // the key by the row id of the insert.
    if (FEngine == TSqlEngine::Sqlite)
        return QStringLiteral("SELECT %2 FROM %1 WHERE rowid = last_insert_rowid()")
            .arg(Table, Key);
    return {};
}

QString TSqlDialect::Limited(QString Sql, int Count) const {
    const QString n = QString::number(qMax(0, Count));
    const bool top = FEngine == TSqlEngine::SqlServer;
    // Both markers go on every engine: for 20 rows SQL Server gets "TOP 20" and no end clause, the
    // others only "LIMIT 20".
    Sql.replace(QLatin1String("%TOP%"), top ? QStringLiteral("TOP ") + n : QString());
    Sql.replace(QLatin1String("%LIMIT%"), top ? QString() : QStringLiteral("LIMIT ") + n);
    return Sql;
}

QString TSqlDialect::Like() const {
    return FEngine == TSqlEngine::Postgres ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ");
}

QString TSqlDialect::Order(const QString& Expr, bool Descending) const {
    if (FEngine == TSqlEngine::Postgres)
        return Expr +
               (Descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST"));
    return Descending ? Expr + QStringLiteral(" DESC") : Expr;
}

QList<TSqlText> TSqlDialect::SessionStatements() const {
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    if (FEngine != TSqlEngine::Postgres || zone.isEmpty())
        return {};
    // set_config is used because SET takes no bound value; its false keeps the zone for the whole
    // session, not just the transaction.
    return {{QStringLiteral("SELECT set_config('TimeZone', ?, false)"), {zone}}};
}

namespace {

// The backslash is escaped as well, or a typed one would swallow the next character: "5%_a"
// becomes "5\%\_a".
QString LikeLiteral(const QString& Text) {
    QString pattern;
    for (const QChar c : Text) {
        // "[" is a wildcard on SQL Server only; escaping it is harmless elsewhere.
        if (c == u'\\' || c == u'%' || c == u'_' || c == u'[')
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern;
}

} // namespace

// The wildcard is added after escaping, so it stays one. An empty Text gives "%", which matches
// every text that is not null.
QString LikePrefix(const QString& Text) {
    return LikeLiteral(Text) + QLatin1Char('%');
}

QString LikeContains(const QString& Text) {
    return QLatin1Char('%') + LikeLiteral(Text) + QLatin1Char('%');
}
