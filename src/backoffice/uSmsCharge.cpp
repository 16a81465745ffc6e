/*
 * Builds the statements for SMS charges and holds the arithmetic that decides whether an account
 * charge fits its department's pool. For that check, AccountPoolSql is run, ReadPool turns its row
 * into two totals, and ChargeAllowed compares them with the wanted quantity. Nothing here runs a
 * statement: callers get text with its bound values.
 */
#include "backoffice/uSmsCharge.h"

#include "backoffice/uDataSet.h"
#include "link/uLoginValues.h"

TSqlText DeptChargesSql(const QString& DeptId) {
    return {QStringLiteral("SELECT * FROM T_SmsManage_Dept WHERE IDeptID = ? ORDER BY IDate DESC"),
            {DeptId}};
}

TSqlText OperatorChargesSql(const QString& OperId) {
    return {
        QStringLiteral("SELECT * FROM T_SmsManage_Operator WHERE IOperID = ? ORDER BY IDate DESC"),
        {OperId}};
}

TSqlText ChargeLogSql(const TLoginValues& User) {
    TSqlText t;
    // Add joins texts as they are, so each later part begins with its own blank.
    t.Add(QStringLiteral("SELECT s.* FROM T_SmsManage_Operator s"));
    if (!User.IsSuperAdmin)
        t.Add(
            QStringLiteral(" WHERE s.IOperID IN (SELECT OperID FROM t_operator WHERE DeptID = ?)"),
            {User.Deptid});
    return t.Add(QStringLiteral(" ORDER BY s.IDate DESC"));
}

// COALESCE turns a missing balance, or a department without charges, into 0 instead of null.
TSqlText AccountPoolSql(const QString& OperId) {
    return {QStringLiteral(
                "SELECT COALESCE(d.SmsNum, 0) AS pool, COALESCE((SELECT SUM(s.INums) FROM"
                " T_SmsManage_Operator s JOIN t_operator a ON a.OperID = s.IOperID"
                " WHERE a.DeptID = d.DeptID), 0) AS allocated"
                " FROM t_operator o JOIN T_Dept d ON d.DeptID = o.DeptID WHERE o.OperID = ?"),
            {OperId}};
}

// Without a row both totals stay 0, and ChargeAllowed then refuses any quantity above 0.
TSmsPool ReadPool(QSqlQuery& Result) {
    TSmsPool pool;
    if (Result.next()) {
        pool.Pool = Result.value(QStringLiteral("pool")).toLongLong();
        pool.Allocated = Result.value(QStringLiteral("allocated")).toLongLong();
    }
    return pool;
}

// With a pool of 100 and 80 allocated, 20 passes and 21 does not.
bool ChargeAllowed(const TSmsPool& Pool, qint64 Quantity) {
    return Pool.Pool >= Pool.Allocated + Quantity;
}

TSqlText AddDeptSmsSql(const QString& DeptId, int Quantity) {
    return {QStringLiteral("UPDATE T_Dept SET SmsNum = COALESCE(SmsNum, 0) + ? WHERE DeptID = ?"),
            {Quantity, DeptId}};
}

TSqlText AddOperatorSmsSql(const QString& OperId, int Quantity) {
    return {
        QStringLiteral("UPDATE t_operator SET SmsNum = COALESCE(SmsNum, 0) + ? WHERE OperID = ?"),
        {Quantity, OperId}};
}

TSqlText DeleteDeptChargeSql(const QVariant& Pid) {
    return {QStringLiteral("DELETE FROM T_SmsManage_Dept WHERE PID = ?"), {Pid}};
}

TSqlText DeleteOperatorChargeSql(const QVariant& Pid) {
    return {QStringLiteral("DELETE FROM T_SmsManage_Operator WHERE PID = ?"), {Pid}};
}

// A failed conversion still sets the quantity to 0, so go by the result. " 12 " gives 12; "12.5"
// or a number beyond int fails.
bool ParseQuantity(const QString& Text, int* Quantity, QString* Error) {
    bool ok = false;
    *Quantity = Text.trimmed().toInt(&ok);
    if (!ok)
        *Error = QStringLiteral("“") + Text.trimmed() + QStringLiteral("”不是有效的整数！");
    return ok;
}
