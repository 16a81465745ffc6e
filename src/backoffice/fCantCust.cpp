/*
 * Supplies the list and save statements for one expert's related users to the base class.
 */
#include "backoffice/fCantCust.h"

TfrmCantCust::TfrmCantCust(const QString& ExpertId, const QString& DeptId, QWidget* Parent)
    : TRelationList(QStringLiteral("关联用户"), ExpertId, DeptId, Parent) {
    // Called here because virtual calls from the base constructor would not reach the overrides
    // below.
    Rebuild();
}

TSqlText TfrmCantCust::ListSql() const {
    return UserListSql(OperId, DeptId);
}

QList<TSqlText> TfrmCantCust::SaveSql(const QStringList& TickedIds) const {
    return SaveUserListSql(OperId, TickedIds);
}
