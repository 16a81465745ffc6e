#pragma once

// Reassigning customers to another owner ("更换客户所属人员"): the chosen customers by name and
// the owner candidates; "确认" sets the owner of each, one update per customer.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QVariant>

class QTreeWidget;
class TDBLookupCombo;
class TDataSet;

class TfrmUpdateCust : public QDialog {
    Q_OBJECT
public:
    // Customers as (name, No); `Owners` holds the owner candidates.
    TfrmUpdateCust(const QList<QPair<QString, QVariant>>& Customers, TDataSet* Owners,
                   QWidget* Parent = nullptr);

    QTreeWidget* lvCustomers;
    TDBLookupCombo* edBOperId; // "所属人员"

    void Confirm();
};
