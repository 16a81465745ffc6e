#pragma once

// The account charge log ("短信充值记录"): every charge given to the accounts of the user's
// department, newest first. It has no commands.

#include <QDialog>

class TDBGrid;

class TfrmSmsChargeLog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSmsChargeLog(QWidget* Parent = nullptr);

    TDBGrid* grdLog;
};
