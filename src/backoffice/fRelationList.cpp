/*
 * Fills a tick list from the query a subclass supplies and saves the ticked ids through the
 * subclass's statements.
 */
#include "backoffice/fRelationList.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"

TRelationList::TRelationList(const QString& Caption, const QString& OperId, const QString& DeptId,
                             QWidget* Parent)
    : TTickListDialog(Caption, Parent)
    , OperId(OperId)
    , DeptId(DeptId) {}

void TRelationList::Rebuild() {
    ClearRows();
    TDataSet& tmp = *dmMain->adqTmp;
    tmp.SetSql(ListSql());
    if (!OpenDataSet(this, tmp)) {
        // Rows is emptied along with the list, so a failed read leaves no rows from an earlier
        // one.
        Rows.clear();
        return;
    }
    Rows = ReadRelationRows(tmp);
    for (const TRelationRow& row : std::as_const(Rows))
        AddRow(row.Caption(), row.OperId, row.Related);
}

bool TRelationList::Save() {
    QString error;
    // SaveSql may give several statements; ExecAll stops at the first that fails.
    if (dmMain->ExecAll(SaveSql(TickedIds()), &error))
        return true;
    ShowDatabaseError(this, error);
    return false;
}
