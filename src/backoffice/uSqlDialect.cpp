#include "backoffice/uSqlDialect.h"

TSqlText& TSqlText::Add(const QString& Text, const QVariantList& Values) {
    Sql += Text;
    Params += Values;
    return *this;
}

TSqlDialect TSqlDialect::Of(const QSqlDatabase& Db) {
    const bool odbc = Db.driverName() == QLatin1String("QODBC");
    const bool sqlite =
        !odbc || Db.databaseName().contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
    return TSqlDialect(sqlite, odbc);
}

QString TSqlDialect::GoodsMatch(const QString& GoodsColumn) const {
    // SQLite has the function as a scalar counting the shared codes; on SQL Server it is the
    // table-valued function of the schema.
    if (FSqlite)
        return QStringLiteral("ufn_GetTradeGoods(%1, ?) > 0").arg(GoodsColumn);
    return QStringLiteral("EXISTS (SELECT 1 FROM dbo.ufn_GetTradeGoods(%1, ?))").arg(GoodsColumn);
}

QString TSqlDialect::DayOf(const QString& Expr) const {
    // SQLite keeps date-times as ISO texts: their first ten characters are the day.
    if (FSqlite)
        return QStringLiteral("substr(%1, 1, 10)").arg(Expr);
    return QStringLiteral("DATEADD(day, DATEDIFF(day, 0, %1), 0)").arg(Expr);
}

QString TSqlDialect::Concat(const QStringList& Parts) const {
    return QLatin1Char('(') + Parts.join(FSqlite ? QLatin1String(" || ") : QLatin1String(" + ")) +
           QLatin1Char(')');
}

QString TSqlDialect::Insert(const QString& Table, const QStringList& Columns,
                            const QString& Key) const {
    QStringList marks;
    for (qsizetype i = 0; i < Columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString output = FSqlite ? QString() : QStringLiteral(" OUTPUT INSERTED.") + Key;
    if (Columns.isEmpty())
        return QStringLiteral("INSERT INTO %1%2 DEFAULT VALUES").arg(Table, output);
    return QStringLiteral("INSERT INTO %1 (%2)%3 VALUES (%4)")
        .arg(Table, Columns.join(QLatin1String(", ")), output, marks.join(QLatin1String(", ")));
}

QString TSqlDialect::InsertedKey(const QString& Table, const QString& Key) const {
    // The SQLite ODBC driver returns no rows from INSERT … RETURNING, so both SQLite paths read
    // the key by the row id of the insert.
    if (FSqlite)
        return QStringLiteral("SELECT %2 FROM %1 WHERE rowid = last_insert_rowid()")
            .arg(Table, Key);
    return {};
}

QString LikePrefix(const QString& Text) {
    QString pattern;
    for (const QChar c : Text) {
        // "[" is a wildcard on SQL Server only; escaping it is harmless on SQLite.
        if (c == u'\\' || c == u'%' || c == u'_' || c == u'[')
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}
