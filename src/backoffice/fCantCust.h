#pragma once

// The user list ("关联用户") of an expert account: the customers and advisers of its
// department, ticked when related.

#include "backoffice/fRelationList.h"

class TfrmCantCust : public TRelationList {
    Q_OBJECT
public:
    TfrmCantCust(const QString& ExpertId, const QString& DeptId, QWidget* Parent = nullptr);

protected:
    TSqlText ListSql() const override;
    QList<TSqlText> SaveSql(const QStringList& TickedIds) const override;
};
