#pragma once

// The subscriber list ("已订阅短信指令的客户") of the logged-in expert: the accounts subscribed
// to the expert's instructions by SMS; the caption ends with their number. Closing it closes the
// back-office connection.

#include <QDialog>

class QListWidget;

class TfrmExpertSms : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExpertSms(QWidget* Parent = nullptr);
    ~TfrmExpertSms() override;

    QListWidget* lvCustomers;
};

// Opens the window modally (the connection must be open).
void ShowExpertSms(QWidget* Parent = nullptr);
