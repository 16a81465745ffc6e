#pragma once

// Expert–customer relations (t_userrel) and instruction subscriptions: the rows the expert list
// and the user list offer, their captions, replacing an account's relations, subscribing on one
// relation, and the subscribers of an expert.

#include "shell/uSqlDialect.h"

#include <QList>
#include <QString>
#include <QVariant>

class QSqlQuery;

// OperName（OperId）
QString AccountCaption(const QString& OperName, const QString& OperId);

// A row of a relation list: the other account, whether the relation exists, its GetSms.
struct TRelationRow {
    QString OperId;
    QString OperName;
    bool Related = false;
    QVariant GetSms;

    // OperName（OperId） and whether the relation carries a subscription.
    QString Caption() const;
};

// Experts of department `DeptId` with their relation to the account `CustId`.
TSqlText ExpertListSql(const QString& CustId, const QString& DeptId);
// Customers and advisers of department `DeptId` with their relation to the expert `ExpertId`.
TSqlText UserListSql(const QString& ExpertId, const QString& DeptId);
// Columns operid, opername, related, getsms.
QList<TRelationRow> ReadRelationRows(QSqlQuery& Result);

// Every relation of the account (or of the expert) goes; one relation per id given comes back,
// without subscription.
QList<TSqlText> SaveExpertListSql(const QString& CustId, const QStringList& ExpertIds);
QList<TSqlText> SaveUserListSql(const QString& ExpertId, const QStringList& CustIds);
TSqlText SubscribeSql(const QString& CustId, const QString& ExpertId, bool Subscribed);

// Accounts subscribed to the expert's instructions: columns operid, opername.
TSqlText SubscribersSql(const QString& ExpertId);
// The subscriber window's caption for `Count` rows.
QString SubscribersCaption(int Count);
