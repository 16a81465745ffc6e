#include "backoffice/fDeptSms.h"

#include "backoffice/fdmMain.h"
#include "backoffice/uSmsCharge.h"

TfrmDeptSms::TfrmDeptSms(const QString& DeptId, std::function<void()> OnPoolChanged,
                         QWidget* Parent)
    : TSmsChargeForm(QStringLiteral("部门短信充值"),
                     dmMain->NewDataSet("adqSmsManage_Dept", nullptr), QStringLiteral("IDeptID"),
                     QStringLiteral("充值部门"), DeptId, std::move(OnPoolChanged), Parent)
    , ADeptid(DeptId) {
    Start();
}

TSqlText TfrmDeptSms::ListSql() const {
    return DeptChargesSql(ADeptid);
}

TSqlText TfrmDeptSms::BalanceSql(int Quantity) const {
    return AddDeptSmsSql(ADeptid, Quantity);
}

TSqlText TfrmDeptSms::DeleteSql(const QVariant& Pid) const {
    return DeleteDeptChargeSql(Pid);
}
