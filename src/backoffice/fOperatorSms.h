#pragma once

// The account charge window ("用户短信充值"): the charges of one account. A charge, new or
// edited, is saved only while the pool of the account's department covers what its accounts
// were given plus this quantity; it adds the quantity to the account's credit. Only the super
// administrator may edit or delete charges.

#include "backoffice/fSmsChargeBase.h"

class TfrmOperatorSms : public TSmsChargeForm {
    Q_OBJECT
public:
    // `OnCreditChanged` reopens the account list of the opening window.
    TfrmOperatorSms(const QString& OperId, std::function<void()> OnCreditChanged,
                    QWidget* Parent = nullptr);

    QString AOperid;

protected:
    bool Allowed(int Quantity) override;
    TSqlText ListSql() const override;
    TSqlText BalanceSql(int Quantity) const override;
    TSqlText DeleteSql(const QVariant& Pid) const override;
    bool MayChange() const override;
};
