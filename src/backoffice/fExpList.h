#pragma once

// The expert list ("专家列表") of a customer or adviser account: the experts of its
// department, ticked when related; the row menu subscribes the account to the selected
// expert's instructions by SMS or ends that subscription.

#include "backoffice/fRelationList.h"

class QMenu;

class TfrmExpList : public TRelationList {
    Q_OBJECT
public:
    TfrmExpList(const QString& CustId, const QString& DeptId, QWidget* Parent = nullptr);

    QMenu* pmList;
    QAction* miSubscribe;
    QAction* miUnsubscribe;

    // On the selected row; nothing without one.
    void SetSubscription(bool Subscribed);

protected:
    TSqlText ListSql() const override;
    QList<TSqlText> SaveSql(const QStringList& TickedIds) const override;
};
