/*
 * Fills the tick list from the subclass's ListSql, one line per account ticked by Related, and on
 * save hands just the ticked ids to SaveSql.
 */
#include "backoffice/fRelationList.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"

#include <QSqlQuery>

TRelationList::TRelationList(const QString& Caption, const QString& OperId, const QString& DeptId,
                             QWidget* Parent)
    : TTickListDialog(Caption, Parent)
    , OperId(OperId)
    , DeptId(DeptId) {}

void TRelationList::Rebuild() {
    ClearRows();
    QSqlQuery list(static_cast<QSqlResult*>(nullptr));
    if (!OpenQuery(this, list, ListSql())) {
        // The visible rows are already gone, so Rows is emptied too and both agree after a failed
        // query.
        Rows.clear();
        return;
    }
    Rows = ReadRelationRows(list);
    for (const TRelationRow& row : std::as_const(Rows))
        AddRow(row.Caption(), row.OperId, row.Related);
}

bool TRelationList::Save() {
    return ExecStatements(this, SaveSql(TickedIds()));
}
