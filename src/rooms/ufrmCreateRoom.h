#pragma once

// The room form: name, password and description with the "确定" and "取消" flow. What "确定"
// sends belongs to the administrator form derived from it.

#include "rooms/uRoomAdmin.h"
#include "rooms/ufrmRoomDialog.h"

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKestAppClient;

class TfrmCreateRoom : public TfrmRoomDialog {
    Q_OBJECT
public:
    QLineEdit* EdtName;
    QLineEdit* EdtPwd;
    QPlainTextEdit* MmoMark;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    bool IsCancle = false;

    int RoomID() const { return FRoomID; }
    void SetRoomID(int Value) { FRoomID = Value; }
    QString CreateUser() const { return FCreateUser; }
    void SetCreateUser(const QString& Value) { FCreateUser = Value; }

    // Cancelling, by the button, the close box or Escape, marks the dialog cancelled.
    void reject() override;

protected:
    TfrmCreateRoom(TKestAppClient& Client, const QString& Caption, QWidget* Parent);

    // The typed values, untrimmed; the derived form adds its own fields.
    virtual TRoomFormValues Values() const;
    virtual QWidget* Field(TRoomField Which) const;
    virtual bool IsEdit() const = 0;
    // Sends the checked, trimmed values.
    virtual void Submit(const TRoomFormValues& Values) = 0;

    TKestAppClient& FClient;
    QFormLayout* FForm;

private:
    void BtnOkClick();

    int FRoomID = 0;
    QString FCreateUser;
};
