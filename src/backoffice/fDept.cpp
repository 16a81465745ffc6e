#include "backoffice/fDept.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fDeptSms.h"
#include "backoffice/fOption.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "platform/uMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDept::TfrmDept(QWidget* Parent)
    : QDialog(Parent)
    , FDepts(dmMain->NewDepts(this)) {
    InstallMessageHandler();
    setWindowTitle(QStringLiteral("部门管理"));
    resize(860, 600);
    grdDept = new TDBGrid(this);
    grdDept->setObjectName(QStringLiteral("grdDept"));
    grdDept->SetDataSet(&Depts());
    grdDept->SetColumns({{QStringLiteral("DeptID"), QStringLiteral("部门编码"), 80},
                         {QStringLiteral("DeptName"), QStringLiteral("部门名称"), 160},
                         {QStringLiteral("SmsNum"), QStringLiteral("短信余额"), 80},
                         {QStringLiteral("ChatRoomNums"), QStringLiteral("互动区数量"), 90},
                         {QStringLiteral("ChatManNums"), QStringLiteral("互动区人员数量"), 110},
                         {QStringLiteral("Notes"), QStringLiteral("备注"), 200}});
    connect(grdDept, &TDBGrid::TitleClicked, grdDept, &TDBGrid::SortBy);
    pmDept = new QMenu(this);
    miSms = pmDept->addAction(QStringLiteral("短信充值"), this, &TfrmDept::ChargeSms);
    grdDept->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdDept, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { pmDept->popup(grdDept->viewport()->mapToGlobal(At)); });
    edCount = MakeCountBox(this, QStringLiteral("记录条数"));

    plDept = new QWidget(this);
    TFieldGrid g(plDept, &Depts(), 3);
    edDeptID = g.Edit("部门编码", "DeptID");
    edDeptID->setMaxLength(4);
    edDeptName = g.Edit("部门名称", "DeptName", 2);
    for (TDBEdit* required : {edDeptID, edDeptName}) {
        required->setProperty("Tag", 1);
        required->setToolTip(required->accessibleName());
    }
    g.Number("互动区数量", "ChatRoomNums");
    g.Number("互动区人员数量", "ChatManNums");
    g.NewRow();
    edNotes = g.Memo("备注", "Notes", 3);
    edModules = new TDBEdit(plDept);
    edModules->Bind(&Depts(), QStringLiteral("DeptEnumModule"));
    edModules->hide();

    const QList<QPushButton*> buttons = MakeEditButtons(this, Buttons);
    btnRights = CaptionButton("  权限", this);
    Buttons.Grid = grdDept;
    Buttons.Panel = plDept;
    Buttons.Rights = btnRights;
    connect(Buttons.Add, &QPushButton::clicked, this, &TfrmDept::AddDept);
    connect(Buttons.Edit, &QPushButton::clicked, this, &TfrmDept::EditDept);
    connect(Buttons.Delete, &QPushButton::clicked, this, &TfrmDept::DeleteDept);
    connect(Buttons.Save, &QPushButton::clicked, this, &TfrmDept::SaveDept);
    connect(btnRights, &QPushButton::clicked, this, &TfrmDept::EditRights);

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("记录条数"), this));
    top->addWidget(edCount);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdDept, 1);
    layout->addWidget(plDept);
    layout->addLayout(ButtonRow(buttons + QList<QPushButton*>{btnRights}));
    RefreshList();
    Buttons.Apply(TEditMode::Browsing);
}

void TfrmDept::RefreshList(const QVariant& DeptId) {
    TDataSet& depts = Depts();
    OpenDataSet(this, depts);
    // The row is looked up after reopening, because a row number found earlier need not fit the
    // new rows. An invalid DeptId leaves the current record where opening put it.
    if (DeptId.isValid())
        depts.SetRecNo(depts.Locate(QStringLiteral("DeptID"), DeptId));
    edCount->setText(QString::number(depts.RecordCount()));
}

void TfrmDept::AddDept() {
    if (!Buttons.Press(TEditMode::Adding, Depts()))
        return;
    // Comes after Press, since only then is there a new record whose buffer can take the default.
    Depts().SetFieldValue(QStringLiteral("DeptEnumModule"), QStringLiteral("0"));
    edDeptID->setFocus();
}

void TfrmDept::EditDept() {
    if (Buttons.Press(TEditMode::Editing, Depts()))
        edDeptName->setFocus();
}

// With no current row it ends before asking. A refused question or a failed statement leaves the
// list as it was; only a completed delete reopens it.
void TfrmDept::DeleteDept() {
    TDataSet& depts = Depts();
    if (depts.RecNo() < 0 || !ShowMessageBox(this, QStringLiteral("您正在删除一条记录!"),
                                             QStringLiteral("删除"), TMsgIcon::Question))
        return;
    if (!ExecStatement(this, {QStringLiteral("DELETE FROM T_Dept WHERE DeptID = ?"),
                              {depts.Value(depts.RecNo(), QStringLiteral("DeptID"))}}))
        return;
    RefreshList();
}

void TfrmDept::SaveDept() {
    if (!CheckRequiredFields(plDept))
        return;
    TDataSet& depts = Depts();
    // A failed Post returns before Apply, so the buttons and the panel stay in adding or editing
    // mode with the window open.
    if (!depts.Post())
        return ShowDatabaseError(this, depts.LastError());
    Buttons.Apply(TEditMode::Browsing);
    // LastKey is read before the list is reopened and makes the saved department the current row
    // again, for a new department as well as an edited one.
    RefreshList(depts.LastKey());
}

// An empty result means nothing was chosen and the field is left alone. A chosen list goes only
// into the record buffer and reaches the table when SaveDept posts it.
void TfrmDept::EditRights() {
    if (const auto list = ChooseModules(TOptionMode::Dept, QString(),
                                        Depts().FieldText(QStringLiteral("DeptEnumModule")), this))
        Depts().SetFieldValue(QStringLiteral("DeptEnumModule"), *list);
}

void TfrmDept::ChargeSms() {
    TDataSet& depts = Depts();
    if (depts.RecNo() < 0)
        return;
    // Copied into a local and captured by value, so the callback can find the same department
    // again after each reopening has replaced the rows.
    const QVariant dept = depts.Value(depts.RecNo(), QStringLiteral("DeptID"));
    TfrmDeptSms form(
        dept.toString(), [this, dept] { RefreshList(dept); }, this);
    form.exec();
}

// The inner block destroys the form before the connection is closed, because its destructor still
// cancels on the department dataset.
void ShowDeptForm(QWidget* Parent) {
    {
        TfrmDept form(Parent);
        form.exec();
    }
    dmMain->Close();
}
