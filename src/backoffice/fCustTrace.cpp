/*
 * Edits one follow-up through two controls bound to the dataset the caller has put into insert or
 * edit state. Confirm checks the input, adds the customer's number and posts; done then cancels
 * whatever is still pending, so the caller gets the dataset back without an open edit.
 */
#include "backoffice/fCustTrace.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fPublic.h"
#include "platform/uMessageBox.h"

#include <QFormLayout>
#include <QPushButton>

TfrmCustTrace::TfrmCustTrace(TDataSet& Trace, const QVariant& CustNo, QWidget* Parent)
    : QDialog(Parent)
    , FTrace(Trace)
    , FCustNo(CustNo) {
    setWindowTitle(QStringLiteral("跟进资料"));
    resize(520, 360);
    TDataSet& trace = FTrace;
    // Set before the date control is bound below. An existing follow-up keeps its own date.
    if (trace.State() == TDataSetState::Insert)
        trace.SetFieldValue(QStringLiteral("tracedate"),
                            QDateTime(QDate::currentDate(), QTime(0, 0)));
    edDate = new TDBDateEdit(this);
    edDate->setAccessibleName(QStringLiteral("跟进日期"));
    edDate->Bind(&trace, QStringLiteral("tracedate"));
    edContent = new TDBMemo(this);
    edContent->setAccessibleName(QStringLiteral("跟进内容"));
    edContent->Bind(&trace, QStringLiteral("tracecont"));
    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &TfrmCustTrace::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("跟进日期"), edDate);
    form->addRow(QStringLiteral("跟进内容"), edContent);
    form->addRow(ButtonRow({ok, cancel}));
}

void TfrmCustTrace::Confirm() {
    const auto refuse = [this](const QString& Text, QWidget* Control) {
        ShowMessageBox(this, Text, QStringLiteral("提示"), TMsgIcon::Information);
        Control->setFocus();
    };
    // A refusal returns before CustNo is set or anything is posted, and leaves the dialog open.
    if (edDate->IsNull())
        return refuse(QStringLiteral("跟进日期必须填写！"), edDate);
    if (edContent->toPlainText().trimmed().isEmpty())
        return refuse(QStringLiteral("跟进内容必须填写！"), edContent);
    TDataSet& trace = FTrace;
    // No control shows the customer's number, so it is set here; without it LoadTraces, which
    // selects by CustNo, would not find a new follow-up.
    trace.SetFieldValue(QStringLiteral("CustNo"), FCustNo);
    // After a failed post the dialog stays open with the text still in it.
    if (!trace.Post()) {
        ShowDatabaseError(this, trace.LastError());
        return;
    }
    accept();
}

// Runs for accept and reject alike; after a successful post the follow-up is already written.
void TfrmCustTrace::done(int Result) {
    FTrace.Cancel();
    QDialog::done(Result);
}
