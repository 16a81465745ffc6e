/*
 * Runs the statement it is given once, in the constructor, and shows the follow-ups in a grid with
 * their count below. The grid's dataset also serves the double-click: the current row's date and
 * content are passed as plain text to a second, read-only dialog. That dialog needs no database
 * access of its own.
 */
#include "backoffice/fTraceList.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTraceList::TfrmTraceList(const TSqlText& Statement, QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("跟进报告"));
    resize(960, 600);
    TDataSet& report = *dmMain->NewDataSet("adqTraceList", this);
    report.SetSql(Statement);
    grdTrace = new TDBGrid(this);
    grdTrace->SetDataSet(&report);
    // The field names must match the columns that the caller's statement returns. The content
    // column has width 0 because the last section stretches to fill the grid.
    grdTrace->SetColumns({{QStringLiteral("opername"), QStringLiteral("跟进人"), 90},
                          {QStringLiteral("custname"), QStringLiteral("客户"), 200},
                          {QStringLiteral("markettype"), QStringLiteral("市场分类"), 70},
                          {QStringLiteral("mobile1"), QStringLiteral("手机号"), 200},
                          {QStringLiteral("tracedate"), QStringLiteral("跟进日期"), 140},
                          {QStringLiteral("tracecont"), QStringLiteral("跟进内容"), 0}});
    grdTrace->horizontalHeader()->setStretchLastSection(true);
    // Follow-up texts can be long, so rows wrap instead of showing a single cut-off line.
    grdTrace->SetWrapRows(true);
    edCount = MakeCountBox(this, QStringLiteral("跟进次数合计"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("跟进次数合计"), this));
    bar->addWidget(edCount);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdTrace);
    layout->addLayout(bar);
    connect(grdTrace, &QAbstractItemView::doubleClicked, this, &TfrmTraceList::ShowDetail);
    OpenDataSet(this, report);
    // The total is taken after the open because it counts the loaded records; it is not a separate
    // query and does not change later.
    edCount->setText(QString::number(report.RecordCount()));
}

void TfrmTraceList::ShowDetail() {
    TDataSet& report = *grdTrace->DataSet();
    const int row = report.RecNo();
    // Without a current record, as in an empty report, there is nothing to show.
    if (row < 0)
        return;
    // The dialog can live on the stack because exec returns only after it is closed.
    TfrmTraceDetail detail(report.Text(row, QStringLiteral("tracedate")),
                           report.Text(row, QStringLiteral("tracecont")), this);
    detail.exec();
}

TfrmTraceDetail::TfrmTraceDetail(const QString& Date, const QString& Content, QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("跟进内容"));
    resize(480, 360);
    edDate = new QLineEdit(Date, this);
    // Read-only rather than disabled, so the text can still be selected and copied.
    edDate->setReadOnly(true);
    edDate->setAccessibleName(QStringLiteral("跟进日期"));
    edContent = new QPlainTextEdit(Content, this);
    edContent->setReadOnly(true);
    edContent->setAccessibleName(QStringLiteral("跟进内容"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("跟进日期"), edDate);
    form->addRow(QStringLiteral("跟进内容"), edContent);
    form->addRow(close);
}
