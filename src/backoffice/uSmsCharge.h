#pragma once

// SMS credit: the charge lists, the pool rule for account charges and the balance updates. A
// department's pool caps the sum of its accounts' charges; saving a charge (new or edited) adds
// its quantity to the balance it charges; deleting one changes no balance.

#include "shell/uSqlDialect.h"

#include <QString>
#include <QVariant>

struct TLoginValues;
class QSqlQuery;

// Charges of one department, or of one account, newest first.
TSqlText DeptChargesSql(const QString& DeptId);
TSqlText OperatorChargesSql(const QString& OperId);
// Account charges of the user's department's accounts (of every account for the super
// administrator), newest first.
TSqlText ChargeLogSql(const TLoginValues& User);

// One row, pool and allocated: the SmsNum of the account's department and the sum of the
// charges of that department's accounts; no row when the account has no department.
TSqlText AccountPoolSql(const QString& OperId);
struct TSmsPool {
    qint64 Pool = 0;
    qint64 Allocated = 0;
};
TSmsPool ReadPool(QSqlQuery& Result);
// Whether the pool covers what is allocated and `Quantity` more.
bool ChargeAllowed(const TSmsPool& Pool, qint64 Quantity);

TSqlText AddDeptSmsSql(const QString& DeptId, int Quantity);
TSqlText AddOperatorSmsSql(const QString& OperId, int Quantity);
TSqlText DeleteDeptChargeSql(const QVariant& Pid);
TSqlText DeleteOperatorChargeSql(const QVariant& Pid);

// The quantity box as a whole number; false with the error text otherwise.
bool ParseQuantity(const QString& Text, int* Quantity, QString* Error);
