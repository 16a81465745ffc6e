#include "backoffice/uDbQuery.h"

#include <QSqlError>

namespace {

bool Fail(QString* Error, const QString& Text) {
    *Error = Text.isEmpty() ? QStringLiteral("数据库操作失败") : Text;
    return false;
}

} // namespace

bool RunQuery(QSqlQuery& Query, const QSqlDatabase& Db, const TSqlText& Text, QString* Error) {
    Error->clear();
    if (!Db.isOpen())
        return Fail(Error, QStringLiteral("数据库没有连接"));
    Query = QSqlQuery(Db);
    Query.setForwardOnly(true);
    if (!Query.prepare(Text.Sql))
        return Fail(Error, Query.lastError().text());
    for (const QVariant& value : Text.Params)
        Query.addBindValue(TSqlDialect::Bound(value));
    if (!Query.exec())
        return Fail(Error, Query.lastError().text());
    return true;
}

bool ExecSql(const QSqlDatabase& Db, const TSqlText& Text, QString* Error, int* Rows) {
    QSqlQuery query(static_cast<QSqlResult*>(nullptr));
    if (!RunQuery(query, Db, Text, Error))
        return false;
    if (Rows)
        *Rows = query.numRowsAffected();
    return true;
}

bool ExecAllSql(const QSqlDatabase& Db, const QList<TSqlText>& Statements, QString* Error) {
    QSqlDatabase db = Db;
    const bool transaction = db.transaction();
    for (const TSqlText& statement : Statements)
        if (!ExecSql(db, statement, Error)) {
            if (transaction)
                db.rollback();
            return false;
        }
    if (transaction && !db.commit()) {
        Fail(Error, db.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

QVariant ScalarSql(const QSqlDatabase& Db, const TSqlText& Text, QString* Error) {
    QSqlQuery query(static_cast<QSqlResult*>(nullptr));
    if (!RunQuery(query, Db, Text, Error) || !query.next())
        return {};
    return query.value(0);
}
