#include "backoffice/fExpert.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fExpAdd.h"
#include "backoffice/fExpInfo.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uDbQuery.h"
#include "backoffice/uExpertPhoto.h"
#include "link/uLoginValues.h"
#include "platform/uMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExpert* frmExpert = nullptr;

TfrmExpert::TfrmExpert(QWidget* Parent)
    : QWidget(Parent)
    , FExperts(dmMain->NewDataSet("adqExpert", this)) {
    frmExpert = this;
    setWindowTitle(TdmMain::UserValues().ProgramName + QStringLiteral("专家管理"));
    resize(980, 640);
    edNickName = new QLineEdit(this);
    edNickName->setAccessibleName(QStringLiteral("专家昵称"));
    edNickName->setToolTip(QStringLiteral("请输入专家昵称"));
    edNickName->setPlaceholderText(edNickName->toolTip());
    edTradeMethod = new QComboBox(this);
    edTradeMethod->addItems(CodeText(TCodeKind::TradeMethod).Texts());
    edTradeMethod->setCurrentIndex(-1);
    edTradeMethod->setPlaceholderText(QStringLiteral("交易手法"));
    edTradeMethod->setAccessibleName(QStringLiteral("交易手法"));
    const TGoodsBox goods = MakeGoodsBox(this);
    edGoods = goods.Edit;
    btnGoods = goods.Button;
    edDept = MakeDeptSelector(this);
    btnSearch = new QPushButton(QStringLiteral("查询"), this);
    btnAdd = new QPushButton(QStringLiteral("新增"), this);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmExpert::Search);
    connect(edNickName, &QLineEdit::returnPressed, this, &TfrmExpert::Search);
    connect(btnGoods, &QPushButton::clicked, this, [this] { PickSearchGoods(edGoods, this); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmExpert::AddExpert);

    grdExpert = new TDBGrid(this);
    grdExpert->setObjectName(QStringLiteral("grdExpert"));
    grdExpert->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdExpert->SetDataSet(&Experts());
    grdExpert->SetColumns({{QStringLiteral("opername"), QStringLiteral("专家昵称"), 120},
                           {QStringLiteral("ExpName"), QStringLiteral("专家姓名"), 120},
                           {QStringLiteral("Age"), QStringLiteral("年龄"), 60},
                           {QStringLiteral("Sex"), QStringLiteral("性别"), 60},
                           {QStringLiteral("TradeMethod"), QStringLiteral("交易手法"), 80},
                           {QStringLiteral("ExpCard"), QStringLiteral("从业资格证"), 160}});
    connect(grdExpert, &QAbstractItemView::doubleClicked, this, &TfrmExpert::ShowExpertInfo);
    pmExpert = new QMenu(this);
    miEdit = pmExpert->addAction(QStringLiteral("修改"), this, &TfrmExpert::EditExpert);
    miDelete = pmExpert->addAction(QStringLiteral("删除"), this, &TfrmExpert::DeleteExperts);
    grdExpert->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdExpert, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        if (Experts().RecNo() >= 0)
            pmExpert->popup(grdExpert->viewport()->mapToGlobal(At));
    });
    edCount = MakeCountBox(this, QStringLiteral("专家总数"));

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("专家昵称"), this));
    search->addWidget(edNickName);
    search->addWidget(new QLabel(QStringLiteral("交易手法"), this));
    search->addWidget(edTradeMethod);
    search->addWidget(new QLabel(QStringLiteral("交易品种"), this));
    search->addLayout(goods.Row);
    search->addWidget(edDept);
    search->addWidget(btnSearch);
    search->addWidget(btnAdd);
    search->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("专家总数"), this));
    bottom->addWidget(edCount);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(grdExpert, 1);
    layout->addLayout(bottom);
}

TfrmExpert::~TfrmExpert() {
    if (frmExpert == this)
        frmExpert = nullptr;
    dmMain->Release(this);
    dmMain->Close();
}

void TfrmExpert::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (FQuery)
        return;
    const TLoginValues& user = TdmMain::UserValues();
    TDataSet* depts = dmMain->NewDepts(this);
    OpenDataSet(this, *depts);
    FQuery = std::make_unique<TExpertQuery>(user, dmMain->Dialect());
    RefreshList();
    if (user.IsSuperAdmin) {
        edDept->SetLookup(depts, DeptLookupColumns());
        edDept->setVisible(true);
    }
    edNickName->setFocus();
}

void TfrmExpert::Search() {
    TExpertSearch s;
    s.NickName = edNickName->text();
    s.TradeMethod = edTradeMethod->currentIndex();
    s.Goods = edGoods->text();
    // isVisible is also false while the window itself is hidden, so a search started then carries
    // no department.
    s.DeptId = edDept->isVisible() ? edDept->KeyValue() : QString();
    FQuery->Search(s);
    RefreshList();
}

// Repeats the last search, because the conditions live in FQuery and not in the edit boxes: text
// typed without pressing "查询" has no effect here.
void TfrmExpert::RefreshList(const QVariant& No) {
    TDataSet& list = Experts();
    list.SetSql(FQuery->ListSql());
    OpenDataSet(this, list);
    // The default `No` is an invalid QVariant, which skips the lookup; a list that failed to open
    // is not searched either.
    if (No.isValid() && list.Active())
        list.SetRecNo(list.Locate(QStringLiteral("No"), No));
    edCount->setText(QString::number(list.RecordCount()));
}

void TfrmExpert::AddExpert() {
    if (!Experts().Append())
        return;
    TfrmExpAdd editor(
        Experts(), [this](const QVariant& No) { RefreshList(No); }, this);
    editor.exec();
}

void TfrmExpert::EditExpert() {
    if (!Experts().Edit())
        return;
    TfrmExpAdd editor(
        Experts(), [this](const QVariant& No) { RefreshList(No); }, this);
    editor.exec();
}

void TfrmExpert::ShowExpertInfo() {
    if (Experts().RecNo() < 0)
        return;
    TfrmExpInfo view(Experts(), this);
    view.exec();
}

void TfrmExpert::DeleteExperts() {
    TDataSet& list = Experts();
    const QList<int> rows = grdExpert->SelectedRows();
    if (rows.isEmpty() ||
        !ShowMessageBox(
            this,
            QStringLiteral("您正在删除") + QString::number(rows.size()) +
                QStringLiteral("条专家记录，该专家的所有跟进信息也将被删除，确认要删除吗？"),
            QStringLiteral("删除"), TMsgIcon::Question))
        return;
    QList<TExpertFilesRow> records;
    for (const int row : rows)
        records.append({list.Value(row, QStringLiteral("No")),
                        list.Text(row, QStringLiteral("Photo")),
                        list.Text(row, QStringLiteral("operid"))});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = TExpertFiles(ExpertFtpAccount(TdmMain::UserValues()))
                              .Delete(records, [](const QVariant& No) {
                                  QString error;
                                  ExecSql(dmMain->adcVXdb(), DeleteExpertSql(No), &error);
                                  return error;
                              });
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        ShowDatabaseError(this, error);
    RefreshList();
}

void ShowExpertForm() {
    ShowSingleWindow(
        frmExpert, [] { return new TfrmExpert; }, false);
}
