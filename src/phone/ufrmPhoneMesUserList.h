#pragma once

// "用户列表": the contact picker of the phone-message compose window. It lists the contacts
// that are not yet recipients (never the super administrators), each with a tick box; "确定"
// adds the ticked ones to the compose window.

#include "phone/uPhoneMesRules.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class TfrmSendPhoneMes;

class TfrmPhoneMesUserList : public QDialog {
    Q_OBJECT
public:
    TfrmPhoneMesUserList(const QList<TPhonePickRow>& Rows, int OwnUserType,
                         QWidget* Parent = nullptr);

    // The ticked rows, in list order.
    QList<TPhonePickRow> Checked() const;

    QTreeWidget* ListViewUser;
    QCheckBox* CbSelectAll;
    QPushButton* BtnOk;
    QPushButton* BtnCancle;

private:
    QList<TPhonePickRow> FRows;
};

// Shows the picker modally for the compose window and adds what was ticked.
void ShowPhoneMesUserList(TfrmSendPhoneMes& Form);
