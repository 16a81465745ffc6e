#pragma once

// The customer window ("客户管理"): the customers the user may see, searched by its controls,
// with the totals bar and row colours, and from it the customer editor, follow-ups, the
// follow-up report, reassignment, deletion, the login log and the login chart. One instance at
// most, a top-level window of its own; the back-office connection stays open while it exists.

#include "backoffice/uCustomerSql.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class TDBGrid;
class TDataSet;
class TDBLookupCombo;

class TfrmCustomer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCustomer(QWidget* Parent = nullptr);
    ~TfrmCustomer() override;

    // Search controls.
    TDBLookupCombo* edBOperId; // "人员"
    QLineEdit* edCustName;     // "客户"
    QComboBox* edCstate;
    QComboBox* edTradeMethod;
    QLineEdit* edGoods; // goods codes, read only; its tool tip shows the names
    QPushButton* btnGoods;
    QComboBox* edDateType;
    QDateEdit* dpStart;
    QDateEdit* dpEnd;
    QLineEdit* edm1;
    QComboBox* cmbbt;
    QLineEdit* edm2;
    QComboBox* ediftrade;
    QComboBox* edIfStock;
    QComboBox* edMarketType;
    TDBLookupCombo* wwDBLookupCombo1; // department
    // Commands.
    QPushButton* btnSearch;
    QPushButton* btnRefresh;
    QPushButton* btnAdd;
    QPushButton* btnTraceList;
    QPushButton* btnLoginChart;
    QPushButton* btnClear;
    TDBGrid* grdCustomer;
    QMenu* pmCustomer;
    QAction* miTrace;
    QAction* miUpdateCust;
    QAction* miLoginLog;
    QAction* miEdit;
    QAction* miDelete;
    // Totals bar.
    QLineEdit* edCount;
    QLineEdit* edMoneys;
    QLineEdit* edTrade;
    QLineEdit* edVornex;
    QLineEdit* edTrack;
    QLineEdit* edOpened;

    // Range selection with Shift: an anchor row is set (blSelect) at BookMark / OldNo.
    bool blSelect = false;
    int BookMark = -1;
    int OldNo = -1;
    int CurrNo = -1;

    TCustomerSearch SearchValues() const;
    void Search();
    // Reopens the list with the current list statement and updates the totals; makes the row
    // whose No is `No` current when given.
    void RefreshList(const QVariant& No = {});
    void ClearConditions();
    void AddCustomer();
    void EditCustomer(bool TracePage);
    void DeleteCustomers();
    void UpdateCustomers();
    void ShowCustomerLoginLog();
    void ShowTraceList();
    void ShowLoginChart();
    // A left-button release on `Row`, Shift held or not.
    void RangeSelect(int Row, bool Shift);

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* BuildSearchPanel();
    QWidget* BuildTotalsBar();
    void ShowTotals();

    std::unique_ptr<TCustomerQuery> FQuery;
    TDataSet* FCustomers;
    TDataSet* FOwners; // the owners a manager may choose
};

// The single instance while it is open.
extern TfrmCustomer* frmCustomer;
// Shows the customer window, building it the first time (the connection must be open).
void ShowCustomerForm();
