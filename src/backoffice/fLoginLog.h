#pragma once

// The login log of one account ("客户上下线日志"): its stays online, newest first, with their
// number; "查询" narrows them to the days from "开始" to "截止", both included.

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;
class TDBGrid;

class TfrmLoginLog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoginLog(const QString& Id, QWidget* Parent = nullptr);

    QString vId;
    TDBGrid* grdLog;
    QLineEdit* edCount; // "上线总数"
    QDateEdit* dpStart;
    QDateEdit* dpEnd;
    QPushButton* btnSearch;

    // Every stay of the account, or only those of the chosen days.
    void ShowLog(bool ChosenDays);
};

// Shows the login log of `Id` modally (opening the back-office connection first).
void ShowLoginLog(const QString& Id, QWidget* Parent = nullptr);
