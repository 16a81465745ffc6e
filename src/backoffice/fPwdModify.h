#pragma once

// The password window ("修改密码"): the logged-in user types the new password twice; "修 改"
// stores it (as the chat server's salted hash) and closes the back-office connection.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmPwdModify : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPwdModify(QWidget* Parent = nullptr);

    QLineEdit* edNewPwd;  // "新密码："
    QLineEdit* edConfirm; // "确  认："
    QPushButton* btnModify;
    QPushButton* btnCancel;

    void Modify();
};

// Opens the window modally (the connection must be open).
void ShowPwdModify(QWidget* Parent = nullptr);
