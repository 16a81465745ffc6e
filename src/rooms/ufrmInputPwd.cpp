#include "rooms/ufrmInputPwd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmInputPwd::TfrmInputPwd(QWidget* Parent)
    : TfrmRoomDialog(QStringLiteral("输入密码"), Parent) {
    auto* content = new QHBoxLayout;
    content->addWidget(new QLabel(QStringLiteral("密码："), this));
    EdtPwd = new QLineEdit(this);
    EdtPwd->setObjectName(QStringLiteral("EdtPwd"));
    EdtPwd->setEchoMode(QLineEdit::Password);
    EdtPwd->setMinimumWidth(200);
    content->addWidget(EdtPwd);
    BtnOk = AddButton("BtnOk", QStringLiteral("确定"));
    BtnCancle = AddButton("BtnCancle", QStringLiteral("取消"));
    Finish(content);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmInputPwd::BtnOkClick);
    connect(EdtPwd, &QLineEdit::returnPressed, this, &TfrmInputPwd::BtnOkClick);
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInputPwd::BtnOkClick() {
    if (EdtPwd->text().trimmed().isEmpty())
        return Refuse(EdtPwd, QStringLiteral("请输入密码！"));
    Ok = true;
    accept();
}

bool InputRoomPwd(QString& Password, QWidget* Parent) {
    TfrmInputPwd dialog(Parent);
    dialog.exec();
    Password = dialog.EdtPwd->text();
    return dialog.Ok;
}
