#pragma once

// The room password prompt, also used for the passwords of shared files.

#include "rooms/ufrmRoomDialog.h"

class QLineEdit;
class QPushButton;

class TfrmInputPwd : public TfrmRoomDialog {
    Q_OBJECT
public:
    explicit TfrmInputPwd(QWidget* Parent = nullptr);

    QLineEdit* EdtPwd;
    QPushButton* BtnOk;
    QPushButton* BtnCancle;
    bool Ok = false;

private:
    void BtnOkClick();
};

// Asks for a password: true when confirmed; Password is the text as typed (not trimmed). A blank
// password is refused in the dialog.
bool InputRoomPwd(QString& Password, QWidget* Parent = nullptr);
