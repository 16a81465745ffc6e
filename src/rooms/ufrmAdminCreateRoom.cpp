/*
 * Extends the common room form with the creator's name and the department, and sends the values as
 * a new room or as an edit. A create dialog lives on the heap and is remembered in Pending(),
 * because it has to outlast its own exec() until DoCreateRoomResult brings the answer. An edit
 * dialog lives on the stack and takes no part in that.
 */
#include "rooms/ufrmAdminCreateRoom.h"

#include "link/uKestAppClient.h"
#include "link/uUserRights.h"
#include "platform/uMessageBox.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

// A QPointer turns null by itself when the dialog is destroyed, whether by its parent, by
// deleteLater or by a delete here, so Pending() never holds a dangling pointer.
QPointer<TfrmAdminCreateRoom>& Pending() {
    static QPointer<TfrmAdminCreateRoom> pending;
    return pending;
}

QLineEdit* AddAdminEdit(QWidget* Parent, const char* Name) {
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setMaxLength(16);
    return edit;
}

} // namespace

TfrmAdminCreateRoom::TfrmAdminCreateRoom(TKestAppClient& Client, bool IsEditing, QWidget* Parent)
    : TfrmCreateRoom(
          Client, IsEditing ? QStringLiteral("编辑互动区") : QStringLiteral("创建互动区"), Parent)
    , FIsEditing(IsEditing) {
    EdtCreateUserName = AddAdminEdit(this, "EdtCreateUserName");
    EdtDeptId = AddAdminEdit(this, "EdtDeptId");
    FForm->insertRow(2, QStringLiteral("专家用户名："), EdtCreateUserName);
    FForm->insertRow(3, QStringLiteral("部门ID："), EdtDeptId);
    // The two fields are created after the base form's, so by default they would come last in the
    // tab order; these calls put them between password and description, as they appear.
    setTabOrder(EdtPwd, EdtCreateUserName);
    setTabOrder(EdtCreateUserName, EdtDeptId);
    setTabOrder(EdtDeptId, MmoMark);
    resize(sizeHint());
}

TRoomFormValues TfrmAdminCreateRoom::Values() const {
    // The base class reads the common fields; only the two added here are filled in.
    TRoomFormValues values = TfrmCreateRoom::Values();
    values.CreateUserName = EdtCreateUserName->text();
    values.DeptId = EdtDeptId->text();
    return values;
}

QWidget* TfrmAdminCreateRoom::Field(TRoomField Which) const {
    switch (Which) {
    case TRoomField::CreateUserName:
        return EdtCreateUserName;
    case TRoomField::DeptId:
        return EdtDeptId;
    default:
        return TfrmCreateRoom::Field(Which);
    }
}

void TfrmAdminCreateRoom::Submit(const TRoomFormValues& Values) {
    // An edit sends the creator stored by SetCreateUser, not the text of the field, and no welcome
    // notice. A creation sends the typed creator and the notice.
    if (FIsEditing)
        FClient.EditRoom(RoomID(), Values.Name, Values.Pwd, Values.Mark, Values.DeptId,
                         CreateUser());
    else
        FClient.CreateRoom(Values.Name, Values.Pwd, Values.Mark, RoomWelcomeNotice(),
                           Values.CreateUserName, Values.DeptId);
}

void ShowAdminCreateRoom(TKestAppClient& Client, const QString& NickName, QWidget* Parent) {
    // At most one create dialog is pending; an older one still waiting is dropped, and deleting
    // null does nothing.
    delete Pending().data();
    auto* dialog = new TfrmAdminCreateRoom(Client, false, Parent);
    Pending() = dialog;
    // A cancelled create dialog is no longer pending and frees itself.
    QObject::connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
    dialog->EdtName->setText(NickName + QStringLiteral("的互动区"));
    // The description is the room's own: the administrator's name in it would greet the
    // expert's customers in the wrong name.
    if (Client.MeInfo.UserType == usertype::Service) {
        // Fixed to the own department, so this user type cannot type another one.
        dialog->EdtDeptId->setText(Client.MeInfo.Deptid);
        dialog->EdtDeptId->setReadOnly(true);
    }
    // After an accepted dialog exec() returns and the object stays hidden, still held by
    // Pending().
    dialog->exec();
}

void ShowAdminEditRoom(TKestAppClient& Client, const QString& RoomName, const QString& RoomPwd,
                       const QString& Mark, const QString& CreateUser, const QString& DeptId,
                       int RoomID, QWidget* Parent) {
    TfrmAdminCreateRoom dialog(Client, true, Parent);
    dialog.EdtName->setText(RoomName);
    dialog.EdtPwd->setText(RoomPwd);
    // Needed besides the visible field below, because Submit takes the creator from here.
    dialog.SetCreateUser(CreateUser);
    dialog.EdtCreateUserName->setText(CreateUser);
    dialog.EdtCreateUserName->setReadOnly(true);
    dialog.EdtDeptId->setText(DeptId);
    dialog.EdtDeptId->setReadOnly(true);
    dialog.MmoMark->setPlainText(Mark);
    dialog.SetRoomID(RoomID);
    dialog.exec();
}

void DoCreateRoomResult(const TRoomItem* RoomItem, const QString& ErrorInfo,
                        const QString& OwnUserID, QWidget* Parent) {
    TfrmAdminCreateRoom* pending = Pending();
    if (RoomItem) {
        // Other administrators' rooms leave the own dialog waiting for its own answer.
        if (!SameId(RoomItem->WorkUser, OwnUserID))
            return;
        // A dialog on screen is being filled in again, so it is not the one answered.
        if (pending && !pending->isVisible())
            delete pending;
        // The box belongs to Parent, since the pending dialog may just have been deleted.
        ShowMessageBox(
            Parent, QStringLiteral("创建直播间[") + RoomItem->RoomName + QStringLiteral("]成功！"),
            QStringLiteral("提示"), TMsgIcon::Information);
        return;
    }
    if (pending) {
        // exec() has already ended, so show() alone would not block the other windows; the
        // modality has to be set while the dialog is still hidden to take effect.
        pending->setWindowModality(Qt::ApplicationModal);
        pending->show();
        pending->raise();
        pending->activateWindow();
    }
    // With the reopened dialog as its parent the box appears above it and not behind it. Without
    // one, only the error is shown.
    ShowMessageBox(pending ? static_cast<QWidget*>(pending) : Parent, ErrorInfo,
                   QStringLiteral("错误"), TMsgIcon::Error);
}

TfrmAdminCreateRoom* PendingCreateRoom() {
    return Pending();
}
