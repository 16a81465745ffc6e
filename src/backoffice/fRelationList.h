#pragma once

// What the expert list and the user list share: the accounts of one department, each ticked
// when it is related to the account the list is for, captioned with its subscription; "  保存"
// replaces that account's relations by the ticked rows.

#include "backoffice/fTickList.h"
#include "backoffice/uSqlDialect.h"
#include "backoffice/uUserRel.h"

class TRelationList : public TTickListDialog {
    Q_OBJECT
public:
    TRelationList(const QString& Caption, const QString& OperId, const QString& DeptId,
                  QWidget* Parent);

    // The account the list is for, and its department.
    const QString OperId;
    const QString DeptId;
    // The rows as last read from the database.
    QList<TRelationRow> Rows;

    // Reads the rows again; ticks that were not saved are lost.
    void Rebuild();

protected:
    bool Save() override;
    virtual TSqlText ListSql() const = 0;
    virtual QList<TSqlText> SaveSql(const QStringList& TickedIds) const = 0;
};
