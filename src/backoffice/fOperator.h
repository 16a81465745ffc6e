#pragma once

// The account window ("用户管理"): the accounts the user may see, searched by account, nickname,
// phone and type, with the SMS balance of the current account's department; add, edit and
// delete accounts, their module permissions and relations, and from the row menu the password
// reset, login restriction, VIP and SMS credit. Modal; closing it closes the connection.

#include "backoffice/fEditButtons.h"
#include "backoffice/uOperatorSql.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TDBComboBox;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupCombo;
class TDataSet;

class TfrmOperator : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOperator(QWidget* Parent = nullptr);

    // Search panel.
    QLineEdit* edSOperId;    // "用户账号"
    QLineEdit* edSName;      // "用户昵称"
    QLineEdit* edSMobile;    // "用户手机"
    TDBLookupCombo* edSType; // "用户类别"
    QLineEdit* edCount;      // "记录条数"
    QLabel* lblSmsNum;       // "短信余额 … 条" of the current account's department
    TDBGrid* grdOperator;
    // Input panel.
    QWidget* plOperator;
    TDBEdit* edOperID;      // "账号"
    TDBEdit* edOperName;    // "昵称"
    TDBLookupCombo* edType; // "用户类别"
    TDBLookupCombo* edDept; // "单位名称" (super administrator)
    QLabel* lblDept;
    TDBEdit* edMobile;  // "手机号码"
    TDBEdit* edModules; // hidden: EnumModule
    // Commands.
    TEditButtons Buttons;
    QPushButton* btnRights;
    QPushButton* btnExperts; // "  关联专家"
    QPushButton* btnUsers;   // "  关联用户"
    QPushButton* btnSearch;
    QMenu* pmOperator;
    QAction* miDelete;
    QAction* miResetPwd;
    QAction* miRestrict;
    QAction* miAllow;
    QAction* miVipOn;
    QAction* miVipOff;
    QAction* miSms;
    QAction* miSmsLog;

    void Search();
    void AddAccount();
    void EditAccount();
    void DeleteAccount();
    void SaveAccount();
    void EditRights();
    void LinkExperts();
    void LinkUsers();
    void ResetPassword();
    void SetUseFlag(bool MayLogIn);
    void SetVip(bool Vip);
    void ChargeSms();
    void ShowChargeLog();
    // Reopens the list; makes the account `OperId` current when given.
    void RefreshList(const QVariant& OperId = {});

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* BuildSearchPanel();
    QWidget* BuildInputPanel();
    void ShowDeptSms();
    // The current account's id and a field of it as read; empty without a current account.
    QString CurrentId() const;
    QVariant Current(const QString& Field) const;
    // Whether the look-up finds a row; `Failed` after an error message.
    bool Found(const TSqlText& Statement, bool* Failed);

    TDataSet& Accounts() const { return *FAccounts; }

    std::unique_ptr<TOperatorQuery> FQuery;
    TDataSet* FTypes; // the user types the user may give
    TDataSet* FAccounts;
    TDataSet* FDepts;
};

void ShowOperatorForm(QWidget* Parent = nullptr);
