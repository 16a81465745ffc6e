/*
 * Lists the chosen customers and, after a confirmation, gives them all the same new owner. Each
 * customer's number travels inside its tree item, so Confirm works from the list alone and needs
 * no second lookup by name. The updates run one by one, in list order.
 */
#include "backoffice/fUpdateCust.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uCustomerSql.h"
#include "platform/uMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmUpdateCust::TfrmUpdateCust(const QList<QPair<QString, QVariant>>& Customers, TDataSet* Owners,
                               QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("更换客户所属人员"));
    resize(420, 440);
    lvCustomers = new QTreeWidget(this);
    lvCustomers->setRootIsDecorated(false);
    lvCustomers->setHeaderLabels({QStringLiteral("客户名称")});
    for (const auto& [name, no] : Customers) {
        auto* item = new QTreeWidgetItem(lvCustomers, {name});
        // The number is kept as a QVariant beside the visible name, so customers with equal names
        // remain distinct and the value reaches the SQL in its original type.
        item->setData(0, Qt::UserRole, no);
    }
    edBOperId = new TDBLookupCombo(this);
    edBOperId->setAccessibleName(QStringLiteral("所属人员"));
    edBOperId->SetLookup(Owners, {{QStringLiteral("operid"), QStringLiteral("编号")},
                                  {QStringLiteral("opername"), QStringLiteral("姓名")},
                                  {QStringLiteral("deptid"), QStringLiteral("通行证号")}});
    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &TfrmUpdateCust::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* owner = new QHBoxLayout;
    owner->addWidget(new QLabel(QStringLiteral("所属人员"), this));
    owner->addWidget(edBOperId, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvCustomers);
    layout->addLayout(owner);
    layout->addLayout(ButtonRow({ok, cancel}));
}

void TfrmUpdateCust::Confirm() {
    const QString owner = edBOperId->KeyValue();
    // Checked before the question, so the user is never asked to confirm a change without an
    // owner.
    if (owner.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("所属人员不能为空！"), QStringLiteral("提示"),
                       TMsgIcon::Information);
        return;
    }
    if (!ShowMessageBox(this, QStringLiteral("您确认更换吗？"), QStringLiteral("提示"),
                        TMsgIcon::Question))
        return;
    // The first failure ends the loop. With three customers and a failure on the second, the first
    // has had its update and the third is not tried.
    for (int i = 0; i < lvCustomers->topLevelItemCount(); ++i)
        if (!ExecStatement(this, ReassignCustomerSql(
                                     lvCustomers->topLevelItem(i)->data(0, Qt::UserRole), owner)))
            break;
    // Reached after a failed update too, so an accepted result means that the user confirmed, not
    // that every customer was changed.
    accept();
}
