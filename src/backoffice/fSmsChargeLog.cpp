/*
 * Shows the account charges selected by the login values in a grid with the charge windows'
 * columns, read once while the window is built.
 */
#include "backoffice/fSmsChargeLog.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fPublic.h"
#include "backoffice/fSmsChargeBase.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uSmsCharge.h"

#include <QHeaderView>
#include <QVBoxLayout>

TfrmSmsChargeLog::TfrmSmsChargeLog(QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("短信充值记录"));
    resize(680, 460);
    // The window owns the dataset, so the pointer given to the grid lasts beyond this constructor.
    TDataSet& log = *dmMain->NewDataSet("adqSmsManage_Operator", this);
    grdLog = new TDBGrid(this);
    grdLog->SetDataSet(&log);
    grdLog->SetColumns(ChargeColumns(QStringLiteral("IOperID"), QStringLiteral("充值用户")));
    grdLog->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdLog);
    log.SetSql(ChargeLogSql(TdmMain::UserValues()));
    OpenDataSet(this, log);
}
