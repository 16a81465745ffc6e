/*
 * Builds a modal tick list from a copy of the contacts handed in and gives back the ticked ones.
 * The constructor makes one tree row per entry of FRows, Checked reads the ticks back by position,
 * and ShowPhoneMesUserList connects both to the compose window. The tree and FRows must keep the
 * same order, because the row index is the only link between them.
 */
#include "phone/ufrmPhoneMesUserList.h"

#include "link/uKestAppClient.h"
#include "phone/ufrmSendPhoneMes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmPhoneMesUserList::TfrmPhoneMesUserList(const QList<TPhonePickRow>& Rows, int OwnUserType,
                                           QWidget* Parent)
    : QDialog(Parent)
    , FRows(Rows) {
    setObjectName(QStringLiteral("frmPhoneMesUserList"));
    setWindowTitle(QStringLiteral("用户列表"));
    auto* layout = new QVBoxLayout(this);
    ListViewUser = new QTreeWidget(this);
    ListViewUser->setObjectName(QStringLiteral("ListViewUser"));
    ListViewUser->setAccessibleName(QStringLiteral("用户列表"));
    ListViewUser->setHeaderLabels(
        {QStringLiteral("用户昵称"), QStringLiteral("用户ID"), QStringLiteral("手机号码")});
    ListViewUser->setColumnWidth(0, 140);
    ListViewUser->setColumnWidth(1, 90);
    ListViewUser->setColumnWidth(2, 105);
    ListViewUser->setRootIsDecorated(false);
    for (const TPhonePickRow& row : FRows) {
        // The cell may show a masked number such as 1380*******; the full one stays in FRows,
        // which Checked reads.
        auto* item = new QTreeWidgetItem(
            ListViewUser, {row.NickName, row.UserId, ShownPhoneNum(row.PhoneNum, OwnUserType)});
        item->setCheckState(0, Qt::Unchecked);
    }
    layout->addWidget(ListViewUser, 1);

    auto* buttons = new QHBoxLayout;
    CbSelectAll = new QCheckBox(QStringLiteral("全选"), this);
    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnCancle = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(CbSelectAll);
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancle);
    layout->addLayout(buttons);
    // The new state is copied to every row, but ticking or clearing a single row does not change
    // CbSelectAll.
    connect(CbSelectAll, &QCheckBox::toggled, this, [this](bool All) {
        for (int i = 0; i < ListViewUser->topLevelItemCount(); ++i)
            ListViewUser->topLevelItem(i)->setCheckState(0, All ? Qt::Checked : Qt::Unchecked);
    });
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
    resize(400, 420);
}

QList<TPhonePickRow> TfrmPhoneMesUserList::Checked() const {
    QList<TPhonePickRow> out;
    for (int i = 0; i < ListViewUser->topLevelItemCount(); ++i)
        if (ListViewUser->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << FRows.at(i);
    return out;
}

// exec blocks until the dialog is closed, and cancelling adds nothing. Form.AddItem still applies
// its own checks, so two ticked contacts sharing one number yield one recipient.
void ShowPhoneMesUserList(TfrmSendPhoneMes& Form) {
    TfrmPhoneMesUserList dialog(PhonePickRows(Form.Client(), Form.Recipients()),
                                Form.Client().MeInfo.UserType, &Form);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const TPhonePickRow& row : dialog.Checked())
        Form.AddItem(row.NickName, row.PhoneNum);
}
