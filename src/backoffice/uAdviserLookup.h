#pragma once

// The look-up of a customer's wealth adviser from the contact list: one statement and the text of
// the information box.

#include "shell/uSqlDialect.h"

class QSqlQuery;

TSqlText AdviserSql(const QString& CustomerId);
// The information text of the first row: market class, adviser and funds; empty without a row.
QString AdviserText(QSqlQuery& Result);
