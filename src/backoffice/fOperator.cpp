#include "backoffice/fOperator.h"

#include "backoffice/fCantCust.h"
#include "backoffice/fDbControls.h"
#include "backoffice/fExpList.h"
#include "backoffice/fOperatorSms.h"
#include "backoffice/fOption.h"
#include "backoffice/fPublic.h"
#include "backoffice/fSmsChargeLog.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uAccountPassword.h"
#include "link/uLoginValues.h"
#include "link/uUserRights.h"
#include "platform/uMessageBox.h"
#include "shell/uPathInfo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QList<TGridColumn> TypeColumns{{QStringLiteral("TypeID"), QStringLiteral("编号")},
                                     {QStringLiteral("TypeName"), QStringLiteral("用户类别")}};

// The list is built on the first call and then reused. The titles are UTF-8 literals, so they need
// fromUtf8, while the field names are plain ASCII.
const QList<TGridColumn>& AccountColumns() {
    static const QList<TGridColumn> columns = [] {
        const std::pair<const char*, const char*> table[] = {
            {"OperID", "用户账号"},     {"OperName", "用户昵称"},  {"RegDate", "注册时间"},
            {"UseFlag", "登录标志"},    {"IBTeach", "VIP"},        {"SmsNum", "短信余额"},
            {"logintimes", "登录次数"}, {"LoginDate", "登录时间"}, {"OperSex", "性别"},
            {"Mobile1", "手机号码"},    {"UpOperID", "所属上级"},  {"IBOperID", "对应IB"},
            {"typename", "用户类别"},   {"deptname", "单位名称"},  {"Notes", "备注"}};
        QList<TGridColumn> list;
        for (const auto& [field, title] : table) {
            const QString name = QString::fromLatin1(field);
            // The two date columns get 150 as their third value and the others 0: "RegDate" gives
            // 150, "Mobile1" gives 0.
            const bool date =
                name == QLatin1String("RegDate") || name == QLatin1String("LoginDate");
            list.append({name, QString::fromUtf8(title), date ? 150 : 0});
        }
        return list;
    }();
    return columns;
}

} // namespace

TfrmOperator::TfrmOperator(QWidget* Parent)
    : QDialog(Parent)
    , FQuery(std::make_unique<TOperatorQuery>(TdmMain::UserValues(), dmMain->Dialect()))
    , FTypes(dmMain->NewDataSet("adtOperType", this))
    , FAccounts(dmMain->NewDataSet("adtTOperator", this))
    , FDepts(dmMain->NewDepts(this)) {
    setWindowTitle(QStringLiteral("用户管理"));
    resize(1180, 720);
    FTypes->SetSql(FQuery->TypesSql());
    for (TDataSet* list : {FTypes, FDepts})
        OpenDataSet(this, *list);

    grdOperator = new TDBGrid(this);
    grdOperator->setObjectName(QStringLiteral("grdOperator"));
    grdOperator->setAccessibleName(QStringLiteral("用户列表"));
    grdOperator->SetDataSet(&Accounts());
    grdOperator->SetColumns(AccountColumns());
    grdOperator->RowColor = [this](int Row) {
        const TDataSet& list = Accounts();
        return AccountRowColor(list.Value(Row, QStringLiteral("Type")),
                               list.Value(Row, QStringLiteral("hascust")));
    };
    connect(grdOperator, &TDBGrid::TitleClicked, grdOperator, &TDBGrid::SortBy);
    connect(&Accounts(), &TDataSet::RecordChanged, this, &TfrmOperator::ShowDeptSms);

    pmOperator = new QMenu(this);
    const auto item = [this](const char* Caption, auto Slot) {
        return pmOperator->addAction(QString::fromUtf8(Caption), this, Slot);
    };
    miDelete = item("删除", &TfrmOperator::DeleteAccount);
    miResetPwd = item("重置密码", &TfrmOperator::ResetPassword);
    miRestrict = item("限制登录", [this] { SetUseFlag(false); });
    miAllow = item("解除限制", [this] { SetUseFlag(true); });
    miVipOn = item("设为VIP", [this] { SetVip(true); });
    miVipOff = item("取消VIP", [this] { SetVip(false); });
    miSms = item("短信充值", &TfrmOperator::ChargeSms);
    miSmsLog = item("充值记录", &TfrmOperator::ShowChargeLog);
    grdOperator->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdOperator, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        if (CurrentId().isEmpty())
            return;
        pmOperator->popup(grdOperator->viewport()->mapToGlobal(At));
    });

    edCount = MakeCountBox(this, QStringLiteral("记录条数"));
    lblSmsNum = new QLabel(this);
    auto* top = new QHBoxLayout;
    top->addWidget(BuildSearchPanel(), 1);
    top->addWidget(new QLabel(QStringLiteral("记录条数"), this));
    top->addWidget(edCount);
    top->addSpacing(16);
    top->addWidget(lblSmsNum);

    const QList<QPushButton*> buttons = MakeEditButtons(this, Buttons);
    btnRights = CaptionButton("  权限", this);
    btnExperts = CaptionButton("  关联专家", this);
    btnUsers = CaptionButton("  关联用户", this);
    Buttons.Grid = grdOperator;
    Buttons.Panel = BuildInputPanel();
    Buttons.Rights = btnRights;
    Buttons.Search = btnSearch;
    Buttons.OnBrowse = [this] {
        btnExperts->setEnabled(false);
        btnUsers->setEnabled(false);
    };
    connect(Buttons.Add, &QPushButton::clicked, this, &TfrmOperator::AddAccount);
    connect(Buttons.Edit, &QPushButton::clicked, this, &TfrmOperator::EditAccount);
    connect(Buttons.Delete, &QPushButton::clicked, this, &TfrmOperator::DeleteAccount);
    connect(Buttons.Save, &QPushButton::clicked, this, &TfrmOperator::SaveAccount);
    connect(btnRights, &QPushButton::clicked, this, &TfrmOperator::EditRights);
    connect(btnExperts, &QPushButton::clicked, this, &TfrmOperator::LinkExperts);
    connect(btnUsers, &QPushButton::clicked, this, &TfrmOperator::LinkUsers);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdOperator, 1);
    layout->addWidget(plOperator);
    layout->addLayout(ButtonRow(buttons + QList<QPushButton*>{btnRights, btnExperts, btnUsers}));
    RefreshList();
    Buttons.Apply(TEditMode::Browsing);
}

QWidget* TfrmOperator::BuildSearchPanel() {
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    const auto box = [panel, row](const QString& Caption) {
        auto* edit = new QLineEdit(panel);
        edit->setAccessibleName(Caption);
        edit->setMaximumWidth(120);
        row->addWidget(new QLabel(Caption, panel));
        row->addWidget(edit);
        return edit;
    };
    edSOperId = box(QStringLiteral("用户账号"));
    edSName = box(QStringLiteral("用户昵称"));
    edSMobile = box(QStringLiteral("用户手机"));
    edSType = new TDBLookupCombo(panel);
    edSType->setAccessibleName(QStringLiteral("用户类别"));
    edSType->SetLookup(FTypes, TypeColumns);
    edSType->SetDisplayColumn(1);
    edSType->setCurrentIndex(-1);
    edSType->setMinimumWidth(110);
    row->addWidget(new QLabel(QStringLiteral("用户类别"), panel));
    row->addWidget(edSType);
    btnSearch = CaptionButton("  查询", panel);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmOperator::Search);
    row->addWidget(btnSearch);
    row->addStretch();
    return panel;
}

QWidget* TfrmOperator::BuildInputPanel() {
    plOperator = new QWidget(this);
    TDataSet* accounts = &Accounts();
    TFieldGrid g(plOperator, accounts, 4);
    edOperID = g.Edit("账号", "OperID");
    edOperID->setMaxLength(6);
    edOperID->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9.]*")), edOperID));
    edOperID->setAttribute(Qt::WA_InputMethodEnabled, false);
    edOperID->installEventFilter(this);
    edOperName = g.Edit("昵称", "OperName");
    edType = g.Lookup("用户类别", "Type", FTypes, TypeColumns);
    edType->SetDisplayColumn(1);
    const std::pair<QWidget*, const char*> required[] = {
        {edOperID, "帐号"}, {edOperName, "姓名"}, {edType, "用户类别"}};
    for (const auto& [control, hint] : required) {
        control->setProperty("Tag", 1);
        control->setToolTip(QString::fromUtf8(hint));
    }
    g.Edit("备注", "Notes");
    g.Combo("性别", "OperSex");
    edMobile = g.Edit("手机号码", "Mobile1");
    edMobile->setMaxLength(20);
    g.Edit("上级", "UpOperID")->setMaxLength(6);
    g.Edit("对应IB", "IBOperID")->setMaxLength(6);
    g.Date("VIP开始日期", "VipSDate");
    g.Date("VIP结束日期", "VipEDate");
    edDept = g.Lookup("单位名称", "DeptID", FDepts, DeptLookupColumns());
    edDept->SetDisplayColumn(1);
    lblDept = g.LastLabel();
    const bool super = TdmMain::UserValues().IsSuperAdmin;
    edDept->setVisible(super);
    lblDept->setVisible(super);
    edModules = new TDBEdit(plOperator);
    edModules->Bind(accounts, QStringLiteral("EnumModule"));
    edModules->hide();
    return plOperator;
}

// Returning true swallows a refused key, so it never reaches the edit and the beep is the only
// effect. Everything else goes on to the dialog.
bool TfrmOperator::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == edOperID && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (!AccountIdKeyAccepted(key->key(), key->modifiers(), key->text())) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

QString TfrmOperator::CurrentId() const {
    return Current(QStringLiteral("OperID")).toString();
}

// Reads the row as loaded, not the values being edited. During an edit CurrentId therefore still
// gives the stored id, even when another one has been typed.
QVariant TfrmOperator::Current(const QString& Field) const {
    const TDataSet& list = Accounts();
    return list.RecNo() < 0 ? QVariant() : list.Value(list.RecNo(), Field);
}

void TfrmOperator::ShowDeptSms() {
    TDataSet& depts = *FDepts;
    const int row = depts.Active() ? depts.Locate(QStringLiteral("DeptID"),
                                                  Current(QStringLiteral("DeptID")).toString())
                                   : -1;
    const QString sms = row < 0 ? QStringLiteral("0") : depts.Text(row, QStringLiteral("SmsNum"));
    lblSmsNum->setText(QStringLiteral("短信余额 ") + sms + QStringLiteral(" 条"));
}

// FQuery keeps the criteria of the last search, so a reload after a save or a deletion shows the
// same selection. Without an OperId the variant is invalid and no account is looked for.
void TfrmOperator::RefreshList(const QVariant& OperId) {
    TDataSet& list = Accounts();
    list.SetSql(FQuery->ListSql());
    OpenDataSet(this, list);
    if (OperId.isValid())
        list.SetRecNo(list.Locate(QStringLiteral("OperID"), OperId));
    edCount->setText(QString::number(list.RecordCount()));
    // Called directly so that the label is right even if reopening did not signal a change of
    // record.
    ShowDeptSms();
}

void TfrmOperator::Search() {
    TOperatorSearch s;
    s.OperId = edSOperId->text();
    s.NickName = edSName->text();
    s.Mobile = edSMobile->text();
    s.Type = edSType->KeyValue();
    FQuery->Search(s);
    RefreshList();
}

// When Press refuses, no field is touched. The defaults are written after it, because they belong
// to the new record.
void TfrmOperator::AddAccount() {
    TDataSet& list = Accounts();
    if (!Buttons.Press(TEditMode::Adding, list))
        return;
    const TLoginValues& user = TdmMain::UserValues();
    // The department box is hidden from these users, so the new account takes the department of
    // the user who adds it.
    if (!user.IsSuperAdmin)
        list.SetFieldValue(QStringLiteral("DeptID"), user.Deptid);
    list.SetFieldValue(QStringLiteral("OperSex"), 1);
    // "0" is the module list with nothing ticked; EditRights can replace it before saving.
    list.SetFieldValue(QStringLiteral("EnumModule"), QStringLiteral("0"));
    edOperID->setFocus();
}

void TfrmOperator::EditAccount() {
    TDataSet& list = Accounts();
    if (!Buttons.Press(TEditMode::Editing, list))
        return;
    const int type = list.FieldValue(QStringLiteral("Type")).toInt();
    btnExperts->setEnabled(type == usertype::Customer || type == usertype::Adviser);
    btnUsers->setEnabled(type == usertype::Expert);
    edOperID->setEnabled(TdmMain::UserValues().IsSuperAdmin);
    edOperName->setFocus();
}

bool TfrmOperator::Found(const TSqlText& Statement, bool* Failed) {
    QSqlQuery found(static_cast<QSqlResult*>(nullptr));
    *Failed = !OpenQuery(this, found, Statement);
    return !*Failed && found.next();
}

void TfrmOperator::SaveAccount() {
    if (!CheckRequiredFields(plOperator))
        return;
    TDataSet& list = Accounts();
    const bool adding = Buttons.Mode == TEditMode::Adding;
    const QString id = list.FieldText(QStringLiteral("OperID")).trimmed();
    const auto refuse = [this](const QString& Text, QWidget* Control) {
        ShowMessageBox(this, Text, QStringLiteral("提示"), TMsgIcon::Information);
        Control->setFocus();
    };
    // An account without a password could never log in: a new one gets the reset password.
    const QString password = adding ? ResetPasswordSetting(PathInfo().ConfigFile()) : QString();
    if (adding && password.isEmpty())
        return refuse(NoResetPasswordMessage(QStringLiteral("新增账号")), edOperID);
    bool failed = false;
    if (adding && Found(AccountExistsSql(id), &failed))
        return refuse(QStringLiteral("该用户账号已被注册过，请重新设置一个新的用户账号！"),
                      edOperID);
    if (failed)
        return;
    const QString mobile = list.FieldText(QStringLiteral("Mobile1")).trimmed();
    if (!mobile.isEmpty() && Found(PhoneTakenSql(mobile, adding ? id : CurrentId()), &failed))
        return refuse(QStringLiteral("用户手机号码不允许重复，请重新输入！"), edMobile);
    if (failed)
        return;
    list.SetFieldText(QStringLiteral("OperID"), id);
    list.SetFieldText(QStringLiteral("Mobile1"), mobile);
    if (adding)
        list.SetFieldValue(QStringLiteral("Password"), StoredPassword(password));
    if (!list.Post())
        return ShowDatabaseError(this, list.LastError());
    Buttons.Apply(TEditMode::Browsing);
    RefreshList(list.LastKey());
    if (adding)
        ShowMessageBox(this, NewAccountPasswordMessage(password), QStringLiteral("提示"),
                       TMsgIcon::Information);
}

void TfrmOperator::DeleteAccount() {
    const QString id = CurrentId();
    if (id.isEmpty() || !ShowMessageBox(this, QStringLiteral("您正在删除一条记录!"),
                                        QStringLiteral("删除"), TMsgIcon::Question))
        return;
    if (!ExecStatements(this, DeleteAccountSql(id)))
        return;
    RefreshList();
}

void TfrmOperator::EditRights() {
    TDataSet& list = Accounts();
    // The test is whether a list came back, not what it holds: "0" with nothing ticked is stored,
    // while leaving the window keeps the old list. The new list goes into the record being edited
    // and reaches the database with SaveAccount.
    if (const auto modules =
            ChooseModules(TOptionMode::Operator, list.FieldText(QStringLiteral("DeptID")),
                          list.FieldText(QStringLiteral("EnumModule")), this))
        list.SetFieldValue(QStringLiteral("EnumModule"), *modules);
}

// Passes the id and department as loaded, not as typed in the input panel.
void TfrmOperator::LinkExperts() {
    TfrmExpList form(CurrentId(), Current(QStringLiteral("DeptID")).toString(), this);
    form.exec();
}

void TfrmOperator::LinkUsers() {
    TfrmCantCust form(CurrentId(), Current(QStringLiteral("DeptID")).toString(), this);
    form.exec();
}

void TfrmOperator::ResetPassword() {
    const QString password = ResetPasswordSetting(PathInfo().ConfigFile());
    if (password.isEmpty()) {
        ShowMessageBox(this, NoResetPasswordMessage(QStringLiteral("重置")), QStringLiteral("提示"),
                       TMsgIcon::Information);
        return;
    }
    if (ExecStatement(this, SetPasswordSql(CurrentId(), StoredPassword(password))))
        ShowMessageBox(this, ResetPasswordMessage(password), QStringLiteral("提示"),
                       TMsgIcon::Information);
}

// The id is taken before the reload, which may move the current record, and is then used to find
// the same account again.
void TfrmOperator::SetUseFlag(bool MayLogIn) {
    const QString id = CurrentId();
    if (!ExecStatement(this, SetUseFlagSql(id, MayLogIn)))
        return;
    RefreshList(id);
    ShowMessageBox(this,
                   MayLogIn ? QStringLiteral("该账户登录限制已被解除！")
                            : QStringLiteral("该账户已被限制登录！"),
                   QStringLiteral("提示"), TMsgIcon::Information);
}

void TfrmOperator::SetVip(bool Vip) {
    const QString id = CurrentId();
    if (ExecStatement(this, SetVipSql(id, Vip)))
        RefreshList(id);
}

// The id is captured by value, so each reload returns to the account the charge window was opened
// for.
void TfrmOperator::ChargeSms() {
    const QString id = CurrentId();
    TfrmOperatorSms form(
        id, [this, id] { RefreshList(id); }, this);
    form.exec();
}

void TfrmOperator::ShowChargeLog() {
    TfrmSmsChargeLog form(this);
    form.exec();
}

void ShowOperatorForm(QWidget* Parent) {
    {
        // The inner block destroys the form first: its destructor still cancels edits on the data
        // set, which has to happen before the connection closes.
        TfrmOperator form(Parent);
        form.exec();
    }
    dmMain->Close();
}
