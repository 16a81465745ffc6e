/*
 * Fills in what the shared relation list leaves open: the statements that load and save the ticks,
 * and a row menu that switches the SMS subscription. A switch is written to the database at once,
 * apart from SaveSql, and the list is then rebuilt.
 */
#include "backoffice/fExpList.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "platform/uMessageBox.h"

#include <QListWidget>
#include <QMenu>

TfrmExpList::TfrmExpList(const QString& CustId, const QString& DeptId, QWidget* Parent)
    : TRelationList(QStringLiteral("专家列表"), CustId, DeptId, Parent) {
    pmList = new QMenu(this);
    miSubscribe =
        pmList->addAction(QStringLiteral("订阅短信指令"), this, [this] { SetSubscription(true); });
    miUnsubscribe =
        pmList->addAction(QStringLiteral("取消短信指令"), this, [this] { SetSubscription(false); });
    lvList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { pmList->popup(lvList->viewport()->mapToGlobal(At)); });
    // Called here because a virtual call made in the base constructor would not reach this class's
    // ListSql.
    Rebuild();
}

TSqlText TfrmExpList::ListSql() const {
    return ExpertListSql(OperId, DeptId);
}

QList<TSqlText> TfrmExpList::SaveSql(const QStringList& TickedIds) const {
    return SaveExpertListSql(OperId, TickedIds);
}

void TfrmExpList::SetSubscription(bool Subscribed) {
    QListWidgetItem* item = lvList->currentItem();
    // A list can have a current item that is not selected, so both are checked.
    if (!item || !item->isSelected())
        return;
    // This holds for both menu actions: an unticked row can neither be subscribed nor
    // unsubscribed.
    if (item->checkState() != Qt::Checked) {
        ShowMessageBox(this, QStringLiteral("请选择关联后再订阅短信指令！"), QStringLiteral("提示"),
                       TMsgIcon::Information);
        return;
    }
    ExecStatement(this, SubscribeSql(OperId, item->data(Qt::UserRole).toString(), Subscribed));
    Rebuild();
}
