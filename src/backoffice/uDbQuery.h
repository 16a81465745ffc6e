#pragma once

// Statements run on the spot, each on a query of its own: the values are bound, never pasted
// into the statement. Every failure gives the database's message (or "数据库没有连接").

#include "shell/uSqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Prepares `Text` on `Db`, binds its values and runs it; `Query` then reads its rows.
bool RunQuery(QSqlQuery& Query, const QSqlDatabase& Db, const TSqlText& Text, QString* Error);
// A statement that returns no rows; `Rows` gets the number of rows it changed.
bool ExecSql(const QSqlDatabase& Db, const TSqlText& Text, QString* Error, int* Rows = nullptr);
// The statements in one transaction, all or none.
bool ExecAllSql(const QSqlDatabase& Db, const QList<TSqlText>& Statements, QString* Error);
// The first value of the first row; invalid when there is none or the statement failed (then
// with `Error`).
QVariant ScalarSql(const QSqlDatabase& Db, const TSqlText& Text, QString* Error);
