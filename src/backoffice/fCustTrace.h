#pragma once

// The follow-up editor ("跟进资料") over the follow-up dataset: a new follow-up (dated today) or
// the current one. "确认" needs a date and a content and posts it for the customer; "取消" and
// any other way of closing discard.

#include <QDialog>
#include <QVariant>

class TDBDateEdit;
class TDBMemo;
class TDataSet;

class TfrmCustTrace : public QDialog {
    Q_OBJECT
public:
    // `Trace`, the follow-up dataset, is being appended to or edited.
    TfrmCustTrace(TDataSet& Trace, const QVariant& CustNo, QWidget* Parent = nullptr);

    TDBDateEdit* edDate;
    TDBMemo* edContent;

    void Confirm();
    void done(int Result) override;

private:
    TDataSet& FTrace;
    QVariant FCustNo;
};
