#include "backoffice/fPwdModify.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uAccountPassword.h"
#include "backoffice/uOperatorSql.h"
#include "link/uLoginValues.h"
#include "platform/uMessageBox.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmPwdModify::TfrmPwdModify(QWidget* Parent)
    : QDialog(Parent) {
    InstallMessageHandler();
    setWindowTitle(TdmMain::UserValues().ProgramName + QStringLiteral("  修改密码"));
    resize(360, 150);
    const auto box = [this](const QString& Caption) {
        auto* edit = new QLineEdit(this);
        edit->setEchoMode(QLineEdit::Password);
        edit->setAccessibleName(Caption);
        return edit;
    };
    edNewPwd = box(QStringLiteral("新密码："));
    edConfirm = box(QStringLiteral("确  认："));
    btnModify = new QPushButton(QStringLiteral("修 改"), this);
    btnCancel = new QPushButton(QStringLiteral("取 消"), this);
    connect(btnModify, &QPushButton::clicked, this, &TfrmPwdModify::Modify);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    // The accessible name doubles as the row label, so the caption is written once in the box
    // calls.
    form->addRow(edNewPwd->accessibleName(), edNewPwd);
    form->addRow(edConfirm->accessibleName(), edConfirm);
    form->addRow(ButtonRow({btnModify, btnCancel}));
}

void TfrmPwdModify::Modify() {
    const QString error = PasswordChangeError(edNewPwd->text(), edConfirm->text());
    if (!error.isEmpty()) {
        ShowMessageBox(this, error, QStringLiteral("错误"), TMsgIcon::Warning);
        edNewPwd->setFocus();
        return;
    }
    int changed = 0;
    if (!ExecStatement(
            this, SetPasswordSql(TdmMain::UserValues().UserId, StoredPassword(edNewPwd->text())),
            &changed))
        return;
    if (changed == 0) {
        ShowDatabaseError(this, QStringLiteral("没有找到您的账号，密码没有修改！"));
        return;
    }
    ShowMessageBox(this, QStringLiteral("密码修改成功！"), QStringLiteral("提示"),
                   TMsgIcon::Information);
    dmMain->Close();
    accept();
}

void ShowPwdModify(QWidget* Parent) {
    TfrmPwdModify form(Parent);
    form.exec();
}
