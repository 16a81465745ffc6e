/*
 * Builds the shared part of the room form and runs its confirm step. BtnOkClick collects Values,
 * has CheckRoomForm judge them, and either refuses at the widget that Field names or passes the
 * trimmed values to Submit and closes. Values, Field, IsEdit and Submit are virtual, so a derived
 * form can add inputs and decide what is sent.
 */
#include "rooms/ufrmCreateRoom.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int RedText = 0x0000FF;

QLineEdit* AddEdit(QWidget* Parent, const char* Name, int MaxLength) {
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setMaxLength(MaxLength);
    edit->setMinimumWidth(240);
    return edit;
}

} // namespace

TfrmCreateRoom::TfrmCreateRoom(TKestAppClient& Client, const QString& Caption, QWidget* Parent)
    : TfrmRoomDialog(Caption, Parent)
    , FClient(Client) {
    FForm = new QFormLayout;
    EdtName = AddEdit(this, "EdtName", 30);
    EdtPwd = AddEdit(this, "EdtPwd", 16);
    EdtPwd->setEchoMode(QLineEdit::Password);
    MmoMark = AddMemo("MmoMark", 200, RedText);
    MmoMark->setFixedHeight(90);
    FForm->addRow(QStringLiteral("互动区名称："), EdtName);
    FForm->addRow(QStringLiteral("互动区密码："), EdtPwd);
    FForm->addRow(QStringLiteral("互动区描述："), MmoMark);
    BtnOk = AddButton("BtnOk", QStringLiteral("确定"));
    BtnCancel = AddButton("BtnCancel", QStringLiteral("取消"));
    Finish(FForm);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmCreateRoom::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmCreateRoom::reject);
}

TRoomFormValues TfrmCreateRoom::Values() const {
    TRoomFormValues values;
    values.Name = EdtName->text();
    values.Pwd = EdtPwd->text();
    values.Mark = MmoMark->toPlainText();
    return values;
}

// Whatever is not the description falls back to the name edit; a derived form with further inputs
// has to override this to point at them.
QWidget* TfrmCreateRoom::Field(TRoomField Which) const {
    return Which == TRoomField::Mark ? static_cast<QWidget*>(MmoMark) : EdtName;
}

void TfrmCreateRoom::BtnOkClick() {
    TRoomFormValues values = Values();
    const TRoomCheck check = CheckRoomForm(values, IsEdit());
    if (!check.Ok())
        return Refuse(Field(check.Field), check.Message);
    // The check has seen the text as typed; trimming comes after it and covers the password too,
    // so " ab " is sent as "ab".
    for (QString* text :
         {&values.Name, &values.Pwd, &values.CreateUserName, &values.DeptId, &values.Mark})
        *text = text->trimmed();
    Submit(values);
    accept();
}

// The flag is set before the base call, so it already holds when the dialog's finishing signals
// run.
void TfrmCreateRoom::reject() {
    IsCancle = true;
    TfrmRoomDialog::reject();
}
