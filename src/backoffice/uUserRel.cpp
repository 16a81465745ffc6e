/*
 * Builds the statements that list, replace and subscribe relations between experts and their
 * customers, and turns result rows into captions. Both directions share one list builder and one
 * replace builder; the public functions only choose which t_userrel column holds the given account
 * and which the others. ReadRelationRows finds values by the column aliases set in
 * RelationListSql, so the two must change together.
 */
#include "backoffice/uUserRel.h"

#include "backoffice/uDataSet.h"
#include "link/uUserRights.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// The accounts of `Types` in the department and their relation: `Mine` is the column of the
// given account in t_userrel, `Theirs` the column of the listed accounts.
TSqlText RelationListSql(const char* Mine, const char* Theirs, const QString& Id,
                         const QString& DeptId, const QList<int>& Types) {
    // Column names are put into the text, while the ids stay bound values. This fragment carries
    // one "?" and is used twice in the statement below.
    const QString match = QStringLiteral("FROM t_userrel r WHERE r.%1 = o.OperID AND r.%2 = ?")
                              .arg(QLatin1String(Theirs), QLatin1String(Mine));
    // The values follow the order of the marks: the id for each use of the fragment, then the
    // types, then the department. For a user list that is expert, expert, Customer, Adviser,
    // department. Types must not be empty, or the IN list would have no marks.
    QVariantList values{Id, Id};
    QStringList marks;
    for (int type : Types) {
        values.append(type);
        marks.append(QStringLiteral("?"));
    }
    values.append(DeptId);
    // MAX makes the inner query give exactly one value: null when there is no relation, which the
    // caption reads as not subscribed.
    return {QStringLiteral("SELECT o.OperID AS operid, o.OperName AS opername,"
                           " CASE WHEN EXISTS (SELECT 1 %1) THEN 1 ELSE 0 END AS related,"
                           " (SELECT MAX(r.GetSms) %1) AS getsms"
                           " FROM t_operator o WHERE o.Type IN (%2) AND o.DeptID = ?"
                           " ORDER BY o.OperID")
                .arg(match, marks.join(QStringLiteral(", "))),
            values};
}

// The statements must run in the order given, since a delete after the inserts would remove the
// new rows. With no others, only the delete is left and the account ends up without relations.
QList<TSqlText> ReplaceSql(const char* Column, const QString& Id, const QStringList& Others,
                           bool OthersAreExperts) {
    QList<TSqlText> statements{
        {QStringLiteral("DELETE FROM t_userrel WHERE %1 = ?").arg(QLatin1String(Column)), {Id}}};
    for (const QString& other : Others)
        statements.append(
            {QStringLiteral("INSERT INTO t_userrel (expertid, custid, GetSms) VALUES (?, ?, 0)"),
             OthersAreExperts ? QVariantList{other, Id} : QVariantList{Id, other}});
    return statements;
}

} // namespace

QString AccountCaption(const QString& OperName, const QString& OperId) {
    return OperName + QStringLiteral("（") + OperId + QStringLiteral("）");
}

QString TRelationRow::Caption() const {
    const bool subscribed = Related && !GetSms.isNull() && GetSms.toInt() != 0;
    return AccountCaption(OperName, OperId) + (subscribed ? QStringLiteral("【已经订阅短信指令】")
                                                          : QStringLiteral("【没有订阅短信指令】"));
}

TSqlText ExpertListSql(const QString& CustId, const QString& DeptId) {
    return RelationListSql("custid", "expertid", CustId, DeptId, {usertype::Expert});
}

TSqlText UserListSql(const QString& ExpertId, const QString& DeptId) {
    return RelationListSql("expertid", "custid", ExpertId, DeptId,
                           {usertype::Customer, usertype::Adviser});
}

QList<TRelationRow> ReadRelationRows(QSqlQuery& Result) {
    QList<TRelationRow> rows;
    while (Result.next())
        rows.append({Result.value(QStringLiteral("operid")).toString(),
                     Result.value(QStringLiteral("opername")).toString(),
                     Result.value(QStringLiteral("related")).toInt() == 1,
                     Result.value(QStringLiteral("getsms"))});
    return rows;
}

QList<TSqlText> SaveExpertListSql(const QString& CustId, const QStringList& ExpertIds) {
    return ReplaceSql("custid", CustId, ExpertIds, true);
}

QList<TSqlText> SaveUserListSql(const QString& ExpertId, const QStringList& CustIds) {
    return ReplaceSql("expertid", ExpertId, CustIds, false);
}

// Changes an existing relation only; for a pair without one, the update touches no row.
TSqlText SubscribeSql(const QString& CustId, const QString& ExpertId, bool Subscribed) {
    return {QStringLiteral("UPDATE t_userrel SET GetSms = ? WHERE custid = ? AND expertid = ?"),
            {Subscribed ? 1 : 0, CustId, ExpertId}};
}

// EXISTS lists an account once even if several relation rows match.
TSqlText SubscribersSql(const QString& ExpertId) {
    return {QStringLiteral("SELECT o.OperID AS operid, o.OperName AS opername FROM t_operator o"
                           " WHERE EXISTS (SELECT 1 FROM t_userrel r WHERE r.custid = o.OperID"
                           " AND r.expertid = ? AND r.GetSms = 1) ORDER BY o.OperID"),
            {ExpertId}};
}

QString SubscribersCaption(int Count) {
    return QStringLiteral("已订阅短信指令的客户  共：") + QString::number(Count) +
           QStringLiteral("个");
}
