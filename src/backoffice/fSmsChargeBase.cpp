/*
 * Drives a charge window over a single dataset: the buttons switch between browsing, adding and
 * editing, while the panel's edits are bound to the dataset's fields. The SQL comes from the
 * subclass through virtual methods, and the base decides when each statement runs. A save first
 * posts the charge and then runs a separate statement for the balance. Deleting and saving both
 * end by reading the list again.
 */
#include "backoffice/fSmsChargeBase.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uSmsCharge.h"
#include "platform/uMessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

QList<TGridColumn> ChargeColumns(const QString& OwnerField, const QString& OwnerTitle) {
    // The remark column can have width 0 because the grids using these columns stretch their last
    // section over the space left.
    return {{QStringLiteral("IDate"), QStringLiteral("充值时间"), 160},
            {OwnerField, OwnerTitle, 90},
            {QStringLiteral("INums"), QStringLiteral("充值数量"), 90},
            {QStringLiteral("IRemark"), QStringLiteral("备注"), 0}};
}

TSmsChargeForm::TSmsChargeForm(const QString& Caption, TDataSet* Charges, const QString& OwnerField,
                               const QString& OwnerTitle, const QString& Owner,
                               std::function<void()> OnBalanceChanged, QWidget* Parent)
    : QDialog(Parent)
    , FCharges(Charges)
    , FOwnerField(OwnerField)
    , FOwner(Owner)
    , FOnBalanceChanged(std::move(OnBalanceChanged)) {
    // Reparenting ties the dataset's life to the form, whatever owner it was created with.
    Charges->setParent(this);
    setWindowTitle(Caption);
    resize(680, 460);
    grdCharge = new TDBGrid(this);
    grdCharge->SetDataSet(Charges);
    grdCharge->SetColumns(ChargeColumns(OwnerField, OwnerTitle));
    grdCharge->horizontalHeader()->setStretchLastSection(true);
    plInput = new QWidget(this);
    TFieldGrid g(plInput, Charges, 2);
    edNums = g.Edit("充值数量", "INums");
    edRemark = g.Edit("备注", "IRemark");
    Buttons.Grid = grdCharge;
    Buttons.Panel = plInput;
    const QList<QPushButton*> buttons = MakeEditButtons(this, Buttons);
    connect(Buttons.Add, &QPushButton::clicked, this, &TSmsChargeForm::AddCharge);
    connect(Buttons.Edit, &QPushButton::clicked, this, &TSmsChargeForm::EditCharge);
    connect(Buttons.Delete, &QPushButton::clicked, this, &TSmsChargeForm::DeleteCharge);
    connect(Buttons.Save, &QPushButton::clicked, this, &TSmsChargeForm::SaveCharge);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdCharge, 1);
    layout->addWidget(plInput);
    layout->addLayout(ButtonRow(buttons));
}

// Kept out of the constructor because Reopen calls the pure virtual ListSql, which cannot reach
// the subclass while the base is still being built. A subclass calls it once its own members are
// ready.
void TSmsChargeForm::Start() {
    // The hook must be in place before the first Apply below. It asks MayChange on every run and
    // just disables buttons, so enabling them is left to Apply.
    Buttons.OnBrowse = [this] {
        if (!MayChange()) {
            Buttons.Edit->setEnabled(false);
            Buttons.Delete->setEnabled(false);
        }
    };
    Reopen();
    Buttons.Apply(TEditMode::Browsing);
}

void TSmsChargeForm::Reopen() {
    FCharges->SetSql(ListSql());
    OpenDataSet(this, *FCharges);
}

bool TSmsChargeForm::Allowed(int) {
    return true;
}

void TSmsChargeForm::AddCharge() {
    if (!Buttons.Press(TEditMode::Adding, *FCharges))
        return;
    // Owner and time are set here because the panel has no fields for them; they go in after Press
    // has succeeded, when there is a new record to take them.
    FCharges->SetFieldValue(FOwnerField, FOwner);
    FCharges->SetFieldValue(QStringLiteral("IDate"), QDateTime::currentDateTime());
    edNums->setFocus();
}

void TSmsChargeForm::EditCharge() {
    if (Buttons.Press(TEditMode::Editing, *FCharges))
        edNums->setFocus();
}

void TSmsChargeForm::DeleteCharge() {
    const int row = FCharges->RecNo();
    if (row < 0 || !ShowMessageBox(this, QStringLiteral("您正在删除一条记录!"),
                                   QStringLiteral("删除"), TMsgIcon::Question))
        return;
    // The PID is read from the row noted before the question was asked. The list is read again
    // even if the statement fails.
    ExecStatement(this, DeleteSql(FCharges->Value(row, QStringLiteral("PID"))));
    Reopen();
}

void TSmsChargeForm::SaveCharge() {
    if (edNums->text().trimmed().isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请输入充值数量！"), QStringLiteral("提示"),
                       TMsgIcon::Information);
        edNums->setFocus();
        return;
    }
    // Parsing and the Allowed check come before the dataset is touched, so a refused quantity
    // leaves the window in its editing mode with the input intact.
    int quantity = 0;
    QString error;
    if (!ParseQuantity(edNums->text(), &quantity, &error))
        return ShowDatabaseError(this, error);
    if (!Allowed(quantity))
        return;
    // The parsed number is written back, so the posted charge and BalanceSql use the same
    // quantity.
    FCharges->SetFieldValue(QStringLiteral("INums"), quantity);
    if (!FCharges->Post())
        return ShowDatabaseError(this, FCharges->LastError());
    Buttons.Apply(TEditMode::Browsing);
    // The callback needs both a successful balance statement and a function to call. The list is
    // read again in either case, since the charge is already posted.
    if (ExecStatement(this, BalanceSql(quantity)) && FOnBalanceChanged)
        FOnBalanceChanged();
    Reopen();
}
