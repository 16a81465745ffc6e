#pragma once

// The customer editor ("客户信息") over the customer dataset, which the customer window has put
// into insert or edit state: page "基本资料" with every field of the record, page "跟进资料" with
// the customer's follow-ups (hidden for a new record). "确定" checks and posts the record; "取消"
// and any other way of closing discard what was not posted.

#include <QDialog>
#include <QVariant>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TDBComboBox;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupCombo;
class TDBMemo;
class TDBRadioGroup;
class TDataSet;

class TfrmCustAdd : public QDialog {
    Q_OBJECT
public:
    // `OnSaved` gets the saved record's No after a successful post; `TracePage` opens on the
    // follow-ups.
    TfrmCustAdd(TDataSet& Customer, bool TracePage, std::function<void(const QVariant& No)> OnSaved,
                QWidget* Parent = nullptr);

    QTabWidget* pcCust;
    TDBLookupCombo* edOperID;  // "CTA账号"
    TDBLookupCombo* edBOperID; // "所属人员"
    TDBEdit* edCustName;       // "姓名"
    TDBEdit* edCorp;           // "企业名称"
    TDBDateEdit* edRegDate;    // "注册日期"
    QLineEdit* edGoods;        // goods names
    QPushButton* btnGoods;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    // Follow-up page.
    QLabel* lblTraceTitle;
    QPushButton* btnTraceAdd;
    QLineEdit* edTraceCount; // "跟进次数"
    TDBGrid* grdTrace;
    QAction* miTraceEdit;
    QAction* miTraceDelete;
    // Follow-ups were added, changed or deleted while the editor was open.
    bool TracesChanged = false;

    void Save();
    void AddTrace();
    void EditTrace();
    void DeleteTrace();
    void done(int Result) override;

private:
    QWidget* BuildBasePage();
    QWidget* BuildTracePage();
    void LoadTraces();
    void EditTraceIn(bool Append);

    TDataSet& FCustomer; // being appended to or edited
    std::function<void(const QVariant&)> FOnSaved;
    TDataSet* FAccounts; // the accounts without a customer record
    TDataSet* FOwners;   // the owners a manager may choose
    TDataSet* FTraces;   // the customer's follow-ups
    QVariant FNo;
    bool FHasTrace = false;
};
