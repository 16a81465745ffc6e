#include "backoffice/fOperatorSms.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uSmsCharge.h"
#include "link/uLoginValues.h"
#include "platform/uMessageBox.h"

#include <QSqlQuery>

TfrmOperatorSms::TfrmOperatorSms(const QString& OperId, std::function<void()> OnCreditChanged,
                                 QWidget* Parent)
    : TSmsChargeForm(QStringLiteral("用户短信充值"),
                     dmMain->NewDataSet("adqSmsManage_Operator", nullptr),
                     QStringLiteral("IOperID"), QStringLiteral("充值用户"), OperId,
                     std::move(OnCreditChanged), Parent)
    , AOperid(OperId) {
    Start();
}

bool TfrmOperatorSms::Allowed(int Quantity) {
    QSqlQuery pool(static_cast<QSqlResult*>(nullptr));
    if (!OpenQuery(this, pool, AccountPoolSql(AOperid)))
        return false;
    if (ChargeAllowed(ReadPool(pool), Quantity))
        return true;
    ShowMessageBox(this, QStringLiteral("可用余额不足，请尽快充值！"), QStringLiteral("提示"),
                   TMsgIcon::Information);
    return false;
}

TSqlText TfrmOperatorSms::ListSql() const {
    return OperatorChargesSql(AOperid);
}

TSqlText TfrmOperatorSms::BalanceSql(int Quantity) const {
    return AddOperatorSmsSql(AOperid, Quantity);
}

TSqlText TfrmOperatorSms::DeleteSql(const QVariant& Pid) const {
    return DeleteOperatorChargeSql(Pid);
}

bool TfrmOperatorSms::MayChange() const {
    return TdmMain::UserValues().IsSuperAdmin;
}
