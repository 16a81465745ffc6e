#include "backoffice/fLoginLog.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uDbQuery.h"
#include "backoffice/uLoginLogSql.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLoginLog::TfrmLoginLog(const QString& Id, QWidget* Parent)
    : QDialog(Parent)
    , vId(Id) {
    setWindowTitle(QStringLiteral("客户上下线日志"));
    resize(720, 480);
    grdLog = new TDBGrid(this);
    grdLog->SetDataSet(dmMain->NewDataSet("adqTLogin_Log", this));
    grdLog->SetColumns({{QStringLiteral("operid"), QStringLiteral("CTA账号"), 80},
                        {QStringLiteral("opername"), QStringLiteral("昵称"), 110},
                        {QStringLiteral("OnLineTimes"), QStringLiteral("停留分钟"), 70},
                        {QStringLiteral("UpLoginDate"), QStringLiteral("上线时间"), 170},
                        {QStringLiteral("DownLoginDate"), QStringLiteral("下线时间"), 170}});
    edCount = MakeCountBox(this, QStringLiteral("上线总数"));
    dpStart = MakeDatePicker(this, QStringLiteral("开始"));
    dpEnd = MakeDatePicker(this, QStringLiteral("截止"));
    btnSearch = new QPushButton(QStringLiteral("查询"), this);
    btnSearch->setToolTip(QStringLiteral("查询"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("上线总数"), this));
    bar->addWidget(edCount);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("开始"), this));
    bar->addWidget(dpStart);
    bar->addWidget(new QLabel(QStringLiteral("截止"), this));
    bar->addWidget(dpEnd);
    bar->addWidget(btnSearch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdLog);
    layout->addLayout(bar);
    connect(btnSearch, &QPushButton::clicked, this, [this] { ShowLog(true); });
    ShowLog(false);
}

void TfrmLoginLog::ShowLog(bool ChosenDays) {
    std::optional<QPair<QDate, QDate>> days;
    if (ChosenDays)
        days = QPair<QDate, QDate>{dpStart->date(), dpEnd->date()};
    TDataSet& log = *grdLog->DataSet();
    log.SetSql(LoginLogSql(vId, days));
    QString error;
    const QVariant count = ScalarSql(dmMain->adcVXdb(), LoginLogCountSql(vId, days), &error);
    if (!log.Open() || !count.isValid()) {
        ShowDatabaseError(this, log.LastError().isEmpty() ? error : log.LastError());
        return;
    }
    edCount->setText(count.toString());
}

void ShowLoginLog(const QString& Id, QWidget* Parent) {
    // Without a connection no dialog is built, since its constructor queries at once.
    if (!ConnectDatabase(Parent))
        return;
    TfrmLoginLog form(Id, Parent);
    form.exec();
}
