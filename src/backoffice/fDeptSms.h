#pragma once

// The department charge window ("部门短信充值"): the charges of one department; a saved
// charge, new or edited, adds its quantity to the department's pool.

#include "backoffice/fSmsChargeBase.h"

class TfrmDeptSms : public TSmsChargeForm {
    Q_OBJECT
public:
    // `OnPoolChanged` reopens the department list of the opening window.
    TfrmDeptSms(const QString& DeptId, std::function<void()> OnPoolChanged,
                QWidget* Parent = nullptr);

    QString ADeptid;

protected:
    TSqlText ListSql() const override;
    TSqlText BalanceSql(int Quantity) const override;
    TSqlText DeleteSql(const QVariant& Pid) const override;
};
