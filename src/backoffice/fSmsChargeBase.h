#pragma once

// What the two SMS charge windows share: the charges of one department or one account (newest
// first), the input panel ("充值数量", "备注") and the four editing buttons. Saving checks the
// quantity, asks the window whether the charge is allowed, posts it, adds it to the balance and
// reopens the charges.

#include "backoffice/fEditButtons.h"
#include "backoffice/uPublicFuns.h"
#include "shell/uSqlDialect.h"

#include <QDialog>
#include <functional>

class TDataSet;
class TDBEdit;
class TDBGrid;

// The columns of a charge grid; `OwnerField` is the department's or the account's.
QList<TGridColumn> ChargeColumns(const QString& OwnerField, const QString& OwnerTitle);

class TSmsChargeForm : public QDialog {
    Q_OBJECT
public:
    // `OwnerField` of every charge is `Owner`; `OnBalanceChanged` runs after a balance grew. The
    // form owns `Charges`.
    TSmsChargeForm(const QString& Caption, TDataSet* Charges, const QString& OwnerField,
                   const QString& OwnerTitle, const QString& Owner,
                   std::function<void()> OnBalanceChanged, QWidget* Parent);

    TDBGrid* grdCharge;
    QWidget* plInput;
    TDBEdit* edNums;   // "充值数量"
    TDBEdit* edRemark; // "备注"
    TEditButtons Buttons;

    void AddCharge();
    void EditCharge();
    void DeleteCharge();
    void SaveCharge();

protected:
    // Whether a charge of `Quantity` may be saved (after its message when not).
    virtual bool Allowed(int Quantity);
    virtual TSqlText ListSql() const = 0;
    virtual TSqlText BalanceSql(int Quantity) const = 0;
    virtual TSqlText DeleteSql(const QVariant& Pid) const = 0;
    // Edit and delete in browsing.
    virtual bool MayChange() const { return true; }
    // Opens the charges and shows browsing; called once the window is built.
    void Start();
    const QString& Owner() const { return FOwner; }

private:
    void Reopen();

    TDataSet* FCharges;
    QString FOwnerField;
    QString FOwner;
    std::function<void()> FOnBalanceChanged;
};
